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
#include <optional>
#include <string>
#include <unordered_map>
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
    // A caller of a shared handler table names its reader by its place in the object that made
    // the table; the parser's owner is such an object at `offset` bytes from it.
    virtual bool IsSameAt(const IHandlerCaller* probe, std::uintptr_t offset) const = 0;
    virtual const void* ReaderAddress() const = 0;
    virtual void MarkShared() = 0;
};

template <class T> class CHandlerCaller : public IHandlerCaller
{
public:
    using THandler = void (T::*)(const CHandlerKey&, CParser&);
    CHandlerCaller(T* reader, THandler handler) : m_reader(reader), m_handler(handler) {}
    inline void Call(const CHandlerKey& event, CParser& parser) override;
    bool IsSame(const IHandlerCaller* other) const override { return IsSameAt(other, 0); }
    bool IsSameAt(const IHandlerCaller* probe, std::uintptr_t offset) const override
    {
        const auto* o = dynamic_cast<const CHandlerCaller<T>*>(probe);
        return o && o->m_reader == GetReader(offset) && o->m_handler == m_handler;
    }
    const void* ReaderAddress() const override { return m_reader; }
    void MarkShared() override { m_shared = true; }
    T* GetReader(std::uintptr_t offset) const
    {
        return m_shared ? reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(m_reader) + offset) : m_reader;
    }

private:
    T* m_reader;
    THandler m_handler;
    bool m_shared = false;
};

// The handler table of one kind of owner (the importer), registered once in a process by a first
// owner and shared by every later one. Its callers are bound to the places of their readers in
// that first owner; each parser calls them on the readers of its own owner.
class CSharedHandlerTable
{
public:
    using TCallers = Korv::CArray<Korv::CPtr<IHandlerCaller>>;
    Korv::CHashMap<CHandlerKey, TCallers, CHandlerKeyHash> handlers;
    std::uintptr_t owner = 0;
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
        if (m_registering)
            return;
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
        if (const TCallers* callers = FindCallers(key))
            for (const Korv::CPtr<IHandlerCaller>& c : *callers)
                if (auto* typed = dynamic_cast<CHandlerCaller<T>*>(c.Get()))
                    return typed->GetReader(m_sharedOffset);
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
    bool HasHandler(const CHandlerKey& key) const { return FindCallers(key) != nullptr; }

    // A parser whose handlers its owner registered in the shared table: the owner's registration
    // calls until EndSharedRegistration only have their other effects, the table having them.
    // Without a table, the parser registers its handlers as a parser of its own does.
    CParser(const CSharedHandlerTable* shared, const void* owner);
    void EndSharedRegistration() { m_registering = false; }
    // The table registered so far, to be shared by owners like the given one; null when a
    // handler's reader lies outside that owner's bytes, or listeners or takeovers are in place.
    std::unique_ptr<CSharedHandlerTable> ShareHandlers(const void* owner, std::size_t ownerSize);
    std::uintptr_t SharedOffset() const { return m_sharedOffset; }
    bool HasSharedTable() const { return m_shared != nullptr; }

    void OverrideHandlers(const CHandlerKey& key);
    void RestoreHandlers(const CHandlerKey& key);

    void Parse(Korv::CBaseFile* file, IProgressCallback* progress);
    // Every text token is its own text event unless a larger limit is given: text in a multi-byte
    // code page needs its bytes together. A fragment ends with its input.
    void ParseFragment(Korv::CBaseFile* file, int textTokenLimit = 1);
    // Changes with every change of the handler table.
    unsigned HandlerTableVersion() const { return m_tableVersion; }
    // Whether a font's code page was read (from "\fcharset" or "\cpg"); inputs do not clear them.
    bool HasFontCodePages() const { return !m_fontCodePages.IsEmpty(); }
    void Dispatch(const CHandlerKey& event);
    void SkipGroup();
    // Skips the rest of the current group as SkipGroup does and gives its bytes, for a reader that
    // reads them alone.
    Korv::CString SkipGroupSource();

    int GetPosition() const;
    void CopySource(int start, int end, Korv::CString& buffer);
    void ReadBinaryData(Korv::CString& buffer);

    int GetDepth() const { return m_depth; }
    int GetCurrentFont() const { return m_font.Current(); }
    int GetFallbackCount() const { return m_fallbackCount.Current(); }
    // The code page that text bytes read now are decoded with.
    int GetTextCodePage() const { return TextCodePage(); }
    // The code page of \ansi, \mac, \pc or \ansicpg (the system's ANSI page until one is read).
    int GetDocumentCodePage() const { return m_documentCodePage; }
    // While set, text bytes are decoded with this page whatever the font says (the info group is
    // written in the document's code page); kept across inputs, cleared by an empty value.
    void SetFixedTextCodePage(std::optional<int> codePage) { m_fixedCodePage = codePage; }

private:
    using TCallers = Korv::CArray<Korv::CPtr<IHandlerCaller>>;

    CHandlerKey CheckedKey(const CHandlerKey& key) const;
    void AddCaller(const CHandlerKey& key, Korv::CPtr<IHandlerCaller> caller);
    // The callers of a key: the parser's own entry, which may say none, else the shared one.
    const TCallers* FindCallers(const CHandlerKey& key) const;
    // The parser's own entry of a key, made from the shared one when it has none yet.
    TCallers& OwnCallers(const CHandlerKey& key);
    void SetCallers(const CHandlerKey& key, TCallers callers);
    void RegisterOwnHandlers();
    void RemoveCaller(const CHandlerKey& key, const IHandlerCaller& probe);
    void RemoveListenerCaller(const IHandlerCaller& probe);
    bool HasOnlyOwnHandlers(const CHandlerKey& key) const;
    bool IsRegistered(const CHandlerKey& key, const IHandlerCaller* caller) const;

    CLexer& Lexer() const;
    void SetInput(Korv::CBaseFile* file);
    void TokenLoop(IProgressCallback* progress);
    void ReportProgress(IProgressCallback* progress) const;
    void DispatchControl(const CToken& token);
    // The key that an event's handlers are registered under.
    static CHandlerKey KeyOf(const CHandlerKey& event);
    // Gives the event to a snapshot of the callers, leaving out those removed on the way.
    void CallHandlers(const TCallers& callers, const CHandlerKey& event);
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
    // Keys whose callers changed from the shared table's, and every key without one.
    Korv::CHashMap<CHandlerKey, TCallers, CHandlerKeyHash> m_handlers;
    const CSharedHandlerTable* m_shared = nullptr;
    std::uintptr_t m_sharedOffset = 0;
    bool m_registering = false;
    TCallers m_listeners;
    unsigned m_tableVersion = 0; // changes with every change of the handler table
    // The table's version when every skipped destination last had its handler: a parser that
    // reads many inputs looks them up again only after a change.
    std::optional<unsigned> m_skipHandlersVersion;
    bool m_fragment = false; // the input's end ends the parse
    Korv::CHashMap<CHandlerKey, std::vector<TCallers>, CHandlerKeyHash> m_overrides;
    int m_depth = 0;
    CStackedPropertyReader m_font;
    CStackedPropertyReader m_fallbackCount;
    Korv::CHashMap<int, int> m_fontCodePages;
    int m_defaultFont = 0;
    int m_documentCodePage = 0;
    std::optional<int> m_fixedCodePage;
    bool m_inFontTable = false;
    // The control token being dispatched, for the handlers that read what follows it.
    Korv::CString m_controlText;
    std::int32_t m_controlParameter = 0;
    bool m_controlHasParameter = false;
    int m_textTokenLimit = documentTextTokenLimit;
    // The key and callers of each control word met, as of a version of the handler table.
    struct CCachedWord
    {
        CHandlerKey key;
        unsigned version;
        const TCallers* callers;
    };
    static constexpr std::size_t maxCachedWords = 4096;
    std::unordered_map<std::string, CCachedWord> m_wordCache;
};

template <class T> void CHandlerCaller<T>::Call(const CHandlerKey& event, CParser& parser)
{
    (GetReader(parser.SharedOffset())->*m_handler)(event, parser);
}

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
