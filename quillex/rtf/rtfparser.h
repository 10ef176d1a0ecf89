// The RTF parser: turns the lexer's tokens into events and hands them to the handlers that the
// readers register at run time, per control word, for text and for the end of a group.
#pragma once

#include "rtf/rtfbasereaders.h"
#include "rtf/rtflexer.h"

#include <quillex/progress.h>

#include <korv/containers.h>
#include <korv/object.h>
#include <korv/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Rtf
{
// Groups open at once before a file counts as damaged.
constexpr int maxGroupDepth = 1000;
// Properties that the format reader may hold in the copies it makes for open groups. A group copies
// the sets around it, so repeated words and deep nesting would otherwise multiply a small file
// into a huge allocation.
constexpr int maxCopiedProperties = 1 << 18;
// Tokens that one text event gathers at most while parsing a document.
constexpr int documentTextTokenLimit = 10000;

enum TEventType : std::int32_t
{
    ET_GroupStart = 0,
    ET_GroupEnd = 1,
    ET_ControlWord = 2,
    ET_Text = 3,
    ET_ParagraphEnd = 4,
    ET_GroupEndAtDepth = 5,
    ET_RowEnd = 6,
    ET_ObjectReady = 7
};

struct CHandlerKey
{
    CHandlerKey() = default;
    explicit CHandlerKey(TEventType k, Korv::CUnicodeString word = {}, std::int32_t p = -1, bool has = false)
        : kind(k), keyword(std::move(word)), parameter(p), hasParameter(has)
    {
    }
    static CHandlerKey Word(const char16_t* word) { return CHandlerKey(ET_ControlWord, word); }

    TEventType kind = ET_GroupStart;
    Korv::CUnicodeString keyword;
    std::int32_t parameter = -1;
    bool hasParameter = false;

    friend bool operator==(const CHandlerKey&, const CHandlerKey&) = default;
};

struct CHandlerKeyHash
{
    unsigned operator()(const CHandlerKey& key) const
    {
        return key.keyword.HashKey() ^ (static_cast<unsigned>(key.kind) << 8) ^
               static_cast<unsigned>(key.parameter);
    }
};

class CParser;

class IHandlerCaller : public virtual Korv::IObject
{
public:
    virtual void Call(const CHandlerKey& event, CParser& parser) = 0;
    virtual bool IsSame(const IHandlerCaller* other) const = 0;
};

template <class T> class CHandlerCaller : public IHandlerCaller
{
public:
    using THandler = void (T::*)(const CHandlerKey&, CParser&);
    CHandlerCaller(T* reader, THandler handler) : m_reader(reader), m_handler(handler) {}
    void Call(const CHandlerKey& event, CParser& parser) override { (m_reader->*m_handler)(event, parser); }
    bool IsSame(const IHandlerCaller* other) const override
    {
        const auto* o = dynamic_cast<const CHandlerCaller<T>*>(other);
        return o && o->m_reader == m_reader && o->m_handler == m_handler;
    }
    T* GetReader() const { return m_reader; }

private:
    T* m_reader;
    THandler m_handler;
};

class CParser
{
public:
    CParser();
    ~CParser();
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    template <class T> void AddHandler(const CHandlerKey& key, T* reader, void (T::*handler)(const CHandlerKey&, CParser&))
    {
        CHandlerKey checked = CheckedKey(key);
        AddCaller(checked, Korv::CPtr<IHandlerCaller>(new CHandlerCaller<T>(reader, handler)));
    }
    template <class T>
    void RemoveHandler(const CHandlerKey& key, T* reader, void (T::*handler)(const CHandlerKey&, CParser&))
    {
        CHandlerCaller<T> probe(reader, handler);
        RemoveCaller(key, probe);
    }
    template <class T> T* FindReader(const CHandlerKey& key) const
    {
        if (const TCallers* callers = m_handlers.FindValue(key))
            for (const Korv::CPtr<IHandlerCaller>& c : *callers)
                if (auto* typed = dynamic_cast<CHandlerCaller<T>*>(c.Get()))
                    return typed->GetReader();
        return nullptr;
    }
    template <class T> void AddListener(T* reader, void (T::*handler)(const CHandlerKey&, CParser&))
    {
        m_listeners.Add(Korv::CPtr<IHandlerCaller>(new CHandlerCaller<T>(reader, handler)));
    }
    template <class T> void RemoveListener(T* reader, void (T::*handler)(const CHandlerKey&, CParser&))
    {
        CHandlerCaller<T> probe(reader, handler);
        RemoveListenerCaller(probe);
    }
    bool HasHandler(const CHandlerKey& key) const { return m_handlers.Contains(key); }

    void OverrideHandlers(const CHandlerKey& key);
    void RestoreHandlers(const CHandlerKey& key);

    void Parse(Korv::CBaseFile* file, IProgressCallback* progress);
    void ParseFragment(Korv::CBaseFile* file);
    void Dispatch(const CHandlerKey& event);
    void SkipGroup();

    int GetPosition() const;
    void CopySource(int start, int end, Korv::CString& buffer);
    void ReadBinaryData(Korv::CString& buffer);

    int GetDepth() const { return m_depth; }
    int GetCurrentFont() const { return m_font.Current(); }
    int GetFallbackCount() const { return m_fallbackCount.Current(); }

private:
    using TCallers = Korv::CArray<Korv::CPtr<IHandlerCaller>>;

    CHandlerKey CheckedKey(const CHandlerKey& key) const;
    void AddCaller(const CHandlerKey& key, Korv::CPtr<IHandlerCaller> caller);
    void RemoveCaller(const CHandlerKey& key, const IHandlerCaller& probe);
    void RemoveListenerCaller(const IHandlerCaller& probe);
    bool HasOnlyOwnHandlers(const CHandlerKey& key) const;
    bool IsRegistered(const CHandlerKey& key, const IHandlerCaller* caller) const;

    CLexer& Lexer() const;
    void SetInput(Korv::CBaseFile* file);
    void TokenLoop(IProgressCallback* progress);
    void ReportProgress(IProgressCallback* progress) const;
    void DispatchControl(const CToken& token);
    void ReadText();
    void SkipFallback();
    Korv::CUnicodeString DecodeBytes(const Korv::CString& bytes) const;
    int TextCodePage() const;

    void OnTextWord(const CHandlerKey& event, CParser& parser);
    void OnParagraphEnd(const CHandlerKey& event, CParser& parser);
    void OnIgnorable(const CHandlerKey& event, CParser& parser);
    void OnAnsi(const CHandlerKey& event, CParser& parser);
    void OnMac(const CHandlerKey& event, CParser& parser);
    void OnPc(const CHandlerKey& event, CParser& parser);
    void OnAnsiCodePage(const CHandlerKey& event, CParser& parser);
    void OnDefaultFont(const CHandlerKey& event, CParser& parser);
    void OnFontCodePage(const CHandlerKey& event, CParser& parser);
    void OnFontCharset(const CHandlerKey& event, CParser& parser);
    void OnFontTable(const CHandlerKey& event, CParser& parser);
    void OnFontTableEnd(const CHandlerKey& event, CParser& parser);
    void OnSkipDestination(const CHandlerKey& event, CParser& parser);
    void OnBinary(const CHandlerKey& event, CParser& parser);

    std::unique_ptr<CLexer> m_lexer;
    Korv::CHashMap<CHandlerKey, TCallers, CHandlerKeyHash> m_handlers;
    TCallers m_listeners;
    unsigned m_tableVersion = 0; // changes with every change of the handler table
    Korv::CHashMap<CHandlerKey, std::vector<TCallers>, CHandlerKeyHash> m_overrides;
    int m_depth = 0;
    CStackedPropertyReader m_font;
    CStackedPropertyReader m_fallbackCount;
    Korv::CHashMap<int, int> m_fontCodePages;
    int m_defaultFont = 0;
    int m_documentCodePage = 0;
    bool m_inFontTable = false;
    // The control token being dispatched, for the handlers that read what follows it.
    Korv::CString m_controlText;
    std::int32_t m_controlParameter = 0;
    bool m_controlHasParameter = false;
    int m_textTokenLimit = documentTextTokenLimit;
};

// The character-set table: code page of a character set and the font-name suffix of its fonts.
struct CCharacterSet
{
    int charset;
    int codePage;
    Korv::CUnicodeString suffix;
};
const Korv::CArray<CCharacterSet>& GetCharacterSets();
// The code page of a character set, or -1 when the table has none.
int CodePageOfCharset(int charset);
// Bytes decoded with a code page; one the system does not know decodes as code page 0.
Korv::CUnicodeString DecodeWithCodePage(const Korv::CString& bytes, int codePage);

// Text as the model keeps it: each line break ("\line" gives U+000A) replaced, optional hyphens
// (U+2027) left out.
Korv::CUnicodeString ReplaceLineBreaks(const Korv::CUnicodeString& text, const Korv::CUnicodeString& lineBreak);

void AddParserTables();
void RemoveParserTables();
} // namespace Rtf
