/*
 * Turns the tokens of an RTF input into events and hands them to registered handlers. TokenLoop
 * tracks the group depth, lets ReadText gather and decode runs of text, and sends control words
 * through a cache of handler lookups. A handler may skip a group, read on or change the handler
 * table during an event, so m_tableVersion has to grow with each change for cached lookups and
 * running dispatches to notice it. A table can be shared between parsers, each keeping its own
 * changes apart. AddParserTables has to run before text is read.
 */
#include "rtf/rtfparser.h"

#include <quillex/errors.h>
#include <quillex/progress.h>

#include <glyphery/codepages.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace Rtf
{
namespace
{
struct CNamedCharacter
{
    const char* word;
    char16_t unit;
};
// Each word stands for one UTF-16 unit; the word ~ gives a no-break space. The unit 0x2027 given
// for the word - is dropped again by ReplaceLineBreaks.
constexpr CNamedCharacter namedCharacters[] = {
    {"emdash", 0x2014}, {"endash", 0x2013},   {"emspace", 0x2003},   {"enspace", 0x2002}, {"qmspace", 0x2005},
    {"bullet", 0x2022}, {"lquote", 0x2018},   {"rquote", 0x2019},    {"ldblquote", 0x201C},
    {"rdblquote", 0x201D}, {"~", 0x00A0},     {"-", 0x2027},         {"_", 0x2011},       {"zwj", 0x200D},
    {"zwnj", 0x200C}};

// Character sets 1 and 255 take the system's pages, so the table is filled at start-up.
struct CCharacterSetRow
{
    int charset;
    int codePage; // 0: the system's page of the type below
    TCodePageType systemType;
    const char16_t* suffix;
};
constexpr CCharacterSetRow characterSetRows[] = {
    {0, 1252, cptWindows, u""},     {1, 0, cptWindows, u""},         {2, 42, cptWindows, u""},
    {77, 10000, cptWindows, u""},   {128, 932, cptWindows, u""},     {129, 949, cptWindows, u""},
    {130, 1361, cptWindows, u""},   {134, 936, cptWindows, u""},     {136, 950, cptWindows, u""},
    {161, 1253, cptWindows, u"Greek"}, {162, 1254, cptWindows, u"Tur"}, {163, 1258, cptWindows, u"Vietnamese"},
    {177, 1255, cptWindows, u"Hebrew"}, {178, 1256, cptWindows, u"Arabic"}, {186, 1257, cptWindows, u"Baltic"},
    {204, 1251, cptWindows, u"CYR"}, {222, 874, cptWindows, u"Thai"},  {238, 1250, cptWindows, u"CE"},
    {254, 437, cptWindows, u""},    {255, 0, cptMSDOS, u""}};

// The 15 destinations that are skipped while no reader takes them.
constexpr const char16_t* skippedDestinations[] = {
    u"colortbl", u"stylesheet", u"info",    u"footnote", u"nonshppict", u"pict",    u"private", u"header",
    u"footer",   u"headerl",    u"headerr", u"headerf",  u"footerl",    u"footerr", u"footerf"};

// The symbol page of symbol fonts: what the system maps a byte to.
constexpr int symbolCodePage = 42;

// A static inside a function is made at first use, so the table does not depend on the order in
// which source files are initialised.
Korv::CHashMap<Korv::CString, char16_t>& NamedCharacters()
{
    static Korv::CHashMap<Korv::CString, char16_t> table;
    return table;
}

Korv::CArray<CCharacterSet>& CharacterSets()
{
    static Korv::CArray<CCharacterSet> table;
    return table;
}

// Widens an ASCII word byte by byte. A single byte of 0x80 or more sends the whole word through
// the system's ANSI page instead.
Korv::CUnicodeString WordOf(const Korv::CString& bytes)
{
    std::u16string word;
    word.reserve(static_cast<size_t>(bytes.Length()));
    for (unsigned char b : bytes.Std())
    {
        if (b >= 0x80)
            return bytes.CreateUnicodeString(Korv::CP_ACP);
        word += static_cast<char16_t>(b);
    }
    return Korv::CUnicodeString(std::move(word));
}

bool Is(const Korv::CString& text, const char* word)
{
    return text.Std() == word;
}
} // namespace

// Must run once before parsing. Without the named characters, ReadText would push such a word back
// unread and OnTextWord would get the same word again without end. A second run without
// RemoveParserTables in between would append the character set rows twice.
void AddParserTables()
{
    for (const CNamedCharacter& c : namedCharacters)
        NamedCharacters().SetAt(Korv::CString(c.word), c.unit);
    for (const CCharacterSetRow& row : characterSetRows)
    {
        // Charset 161 keeps its 1253, while charset 1 gets whatever Windows page the system
        // reports at this moment.
        int codePage = row.codePage != 0 ? row.codePage
                                         : static_cast<int>(CodePages::GetSystemCodePageId(row.systemType));
        CharacterSets().Add(CCharacterSet{row.charset, codePage, row.suffix});
    }
}

void RemoveParserTables()
{
    NamedCharacters().RemoveAll();
    CharacterSets().RemoveAll();
}

const Korv::CArray<CCharacterSet>& GetCharacterSets()
{
    return CharacterSets();
}

// Charset 204 gives 1251. An unknown charset gives -1, which DecodeWithCodePage answers with the
// system's ANSI page.
int CodePageOfCharset(int charset)
{
    for (const CCharacterSet& row : CharacterSets())
        if (row.charset == charset)
            return row.codePage;
    return -1;
}

namespace
{
// Whether a code page of one byte per character gives every ASCII byte as itself, as all but a
// few do; asked of the code page's own decoder once per thread and page in a row.
bool KeepsAscii(int codePage)
{
    // One answer is remembered per thread, which suits text that stays in one page over many
    // calls. The start value -1 cannot match a request, since the caller asks for positive pages
    // only.
    thread_local int lastPage = -1;
    thread_local bool keeps = false;
    if (codePage != lastPage)
    {
        // A page with more than one byte per character stays at false and goes to the full
        // decoder.
        keeps = false;
        if (CodePages::GetMaxMultiByteLength(static_cast<unsigned>(codePage)) == 1)
        {
            std::string ascii(128, '\0');
            for (int b = 0; b < 128; ++b)
                ascii[static_cast<size_t>(b)] = static_cast<char>(b);
            // The 128 ASCII bytes are decoded in one go. A page that changes, drops or adds a
            // character fails the comparison.
            const std::u16string decoded = Korv::CString(std::move(ascii)).CreateUnicodeString(codePage).Std();
            keeps = decoded.size() == 128;
            for (size_t b = 0; keeps && b < decoded.size(); ++b)
                keeps = decoded[b] == static_cast<char16_t>(b);
        }
        lastPage = codePage;
    }
    return keeps;
}

// The bytes widened to code units when they are all ASCII; false, leaving `text` alone, otherwise.
bool WidenAscii(const std::string& bytes, std::u16string& text)
{
    for (unsigned char b : bytes)
        if (b >= 0x80)
            return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}
} // namespace

// Symbol bytes are mapped by a formula and a valid page uses the ASCII short cut or its own
// decoder. The system's ANSI page is the last resort, for an invalid page or a decoder that gives
// nothing.
Korv::CUnicodeString DecodeWithCodePage(const Korv::CString& bytes, int codePage)
{
    if (bytes.IsEmpty())
        return {};
    if (codePage == symbolCodePage)
    {
        std::u16string text;
        // Printable bytes move into the private use area, so 0x41 becomes 0xF041; control bytes
        // such as a tab at 0x09 stay as they are.
        for (unsigned char b : bytes.Std())
            text += static_cast<char16_t>(b >= 0x20 ? 0xF000 + b : b);
        return Korv::CUnicodeString(std::move(text));
    }
    if (codePage > 0 && CodePages::IsValidId(static_cast<unsigned>(codePage)))
    {
        // Most text is ASCII in a page that keeps it: it needs no table.
        if (std::u16string ascii; KeepsAscii(codePage) && WidenAscii(bytes.Std(), ascii))
            return Korv::CUnicodeString(std::move(ascii));
        Korv::CUnicodeString text = bytes.CreateUnicodeString(codePage);
        // There were bytes to decode, so an empty result counts as a failure and the last resort
        // below is tried.
        if (!text.IsEmpty())
            return text;
    }
    return bytes.CreateUnicodeString(Korv::CP_ACP);
}

// Font -1 means that none is chosen yet, and one fallback character follows a Unicode character
// until the file says otherwise.
CParser::CParser() : m_font(u"f", -1), m_fallbackCount(u"uc", 1)
{
    RegisterOwnHandlers();
}

// Uses a handler table that was built for another owner object. The offset is the distance between
// the two owners: a reader 0x40 bytes into the first is expected 0x40 bytes into this one, so both
// need the same layout. The unsigned difference may wrap round, and adding it still leads to the
// right address.
CParser::CParser(const CSharedHandlerTable* shared, const void* owner)
    : m_shared(shared), m_sharedOffset(shared ? reinterpret_cast<std::uintptr_t>(owner) - shared->owner : 0),
      m_registering(shared != nullptr), m_font(u"f", -1), m_fallbackCount(u"uc", 1)
{
    RegisterOwnHandlers();
}

void CParser::RegisterOwnHandlers()
{
    // Words that yield text share one handler, which lets ReadText collect them together with the
    // plain bytes around them.
    for (const CNamedCharacter& c : namedCharacters)
        AddHandler(CHandlerKey(ET_ControlWord, Korv::CUnicodeString::FromAscii(c.word)), this, &CParser::OnTextWord);
    for (const char16_t* word : {u"'", u"u", u"tab", u"\\", u"{", u"}", u"line"})
        AddHandler(CHandlerKey::Word(word), this, &CParser::OnTextWord);

    AddHandler(CHandlerKey::Word(u"*"), this, &CParser::OnIgnorable);
    AddHandler(CHandlerKey::Word(u"ansi"), this, &CParser::OnAnsi);
    AddHandler(CHandlerKey::Word(u"mac"), this, &CParser::OnMac);
    AddHandler(CHandlerKey::Word(u"pc"), this, &CParser::OnPc);
    AddHandler(CHandlerKey::Word(u"ansicpg"), this, &CParser::OnAnsiCodePage);
    AddHandler(CHandlerKey::Word(u"par"), this, &CParser::OnParagraphEnd);
    // A backslash in front of a line feed ends the paragraph just as par does.
    AddHandler(CHandlerKey::Word(u"\n"), this, &CParser::OnParagraphEnd);
    m_font.RegisterHandlers(*this, u"plain");
    m_fallbackCount.RegisterHandlers(*this, {});
    AddHandler(CHandlerKey::Word(u"deff"), this, &CParser::OnDefaultFont);
    AddHandler(CHandlerKey::Word(u"cpg"), this, &CParser::OnFontCodePage);
    AddHandler(CHandlerKey::Word(u"fcharset"), this, &CParser::OnFontCharset);
    AddHandler(CHandlerKey::Word(u"fonttbl"), this, &CParser::OnFontTable);
}

CParser::~CParser() = default;

// ---- handler table

CHandlerKey CParser::CheckedKey(const CHandlerKey& key) const
{
    // A key must not carry the data of an event. Dispatch looks up text by its kind alone and
    // words without their parameter, so a handler under a fuller key would not be found.
    if (key.kind == ET_Text && !key.keyword.IsEmpty())
        KORV_INTERNAL_ERROR();
    if (key.kind != ET_GroupEndAtDepth && key.parameter != -1)
        KORV_INTERNAL_ERROR();
    if (key.kind == ET_GroupEndAtDepth && !key.keyword.IsEmpty())
        KORV_INTERNAL_ERROR();
    // The default stands for the end of the group now open. At depth 3 the key gets 2, because
    // TokenLoop lowers the depth before it dispatches the end.
    if (key.kind == ET_GroupEndAtDepth && key.parameter == -1)
        return CHandlerKey(ET_GroupEndAtDepth, {}, m_depth - 1, false);
    return key;
}

// An entry of the parser itself hides the shared one. If that entry is empty, the shared handlers
// of this key count as removed and the shared table is not asked.
const CParser::TCallers* CParser::FindCallers(const CHandlerKey& key) const
{
    if (const TCallers* own = m_handlers.FindValue(key))
        return own->IsEmpty() ? nullptr : own;
    return m_shared ? m_shared->handlers.FindValue(key) : nullptr;
}

// Copies on the first change: the shared list goes into the parser's own table and is altered
// there, so other parsers on the shared table do not see the change.
CParser::TCallers& CParser::OwnCallers(const CHandlerKey& key)
{
    if (TCallers* own = m_handlers.FindValue(key))
        return *own;
    const TCallers* shared = m_shared ? m_shared->handlers.FindValue(key) : nullptr;
    return m_handlers.SetAt(key, shared ? *shared : TCallers());
}

void CParser::SetCallers(const CHandlerKey& key, TCallers callers)
{
    // An empty entry stands for none where the shared table has callers.
    if (callers.IsEmpty() && !(m_shared && m_shared->handlers.Contains(key)))
        m_handlers.RemoveKey(key);
    else
        m_handlers.SetAt(key, std::move(callers));
}

void CParser::AddCaller(const CHandlerKey& key, Korv::CPtr<IHandlerCaller> caller)
{
    // DispatchControl and CallHandlers compare this number to learn that a kept pointer or
    // snapshot may be out of date.
    ++m_tableVersion;
    OwnCallers(key).Add(std::move(caller));
}

void CParser::RemoveCaller(const CHandlerKey& key, const IHandlerCaller& probe)
{
    if (const TCallers* found = FindCallers(key))
        for (int i = 0; i < found->GetSize(); ++i)
            if ((*found)[i]->IsSameAt(&probe, m_sharedOffset))
            {
                ++m_tableVersion;
                // A copy is changed, because SetCallers may remove or replace the very entry that
                // OwnCallers refers to.
                TCallers callers = OwnCallers(key);
                callers.RemoveAt(i);
                SetCallers(key, std::move(callers));
                return;
            }
    // A handler that another destination's takeover put aside: two takeovers in one group are
    // unwinding out of order, which only a damaged file brings about.
    if (const std::vector<TCallers>* saved = m_overrides.FindValue(key))
        for (const TCallers& callers : *saved)
            for (const Korv::CPtr<IHandlerCaller>& c : callers)
                if (c->IsSameAt(&probe, m_sharedOffset))
                    Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    // The handler is neither in place nor put aside, so the caller removes something it did not
    // add.
    KORV_INTERNAL_ERROR();
}

// Gives the handler table away for parsers whose owners have the same layout. It returns null and
// changes nothing if the parser already uses a shared table, has a listener or an open takeover,
// or holds a handler whose reader lies outside the owner. The caller has to keep the result alive
// as long as this parser, which goes on using it through a plain pointer.
std::unique_ptr<CSharedHandlerTable> CParser::ShareHandlers(const void* owner, std::size_t ownerSize)
{
    if (m_shared || !m_listeners.IsEmpty() || !m_overrides.IsEmpty())
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(owner);
    for (const auto& [key, callers] : m_handlers)
        for (const Korv::CPtr<IHandlerCaller>& c : callers)
        {
            const auto at = reinterpret_cast<std::uintptr_t>(c->ReaderAddress());
            // The end is exclusive: an owner at 0x1000 with size 0x100 covers 0x1000 to 0x10FF. A
            // reader elsewhere could not be reached by an offset from the owner.
            if (at < begin || at >= begin + ownerSize)
                return nullptr;
        }
    auto table = std::make_unique<CSharedHandlerTable>();
    table->owner = begin;
    // Marking waits until all handlers have passed the test, so a refusal leaves none of them
    // marked.
    for (const auto& [key, callers] : m_handlers)
        for (const Korv::CPtr<IHandlerCaller>& c : callers)
            c->MarkShared();
    table->handlers = std::move(m_handlers);
    m_handlers = {};
    ++m_tableVersion;
    // This parser goes on with the table it gave away, at its own place.
    m_shared = table.get();
    m_sharedOffset = 0;
    return table;
}

// The table version stays as it is, since listeners are not part of the handler table and Dispatch
// walks over a copy of their list.
void CParser::RemoveListenerCaller(const IHandlerCaller& probe)
{
    for (int i = 0; i < m_listeners.GetSize(); ++i)
        if (m_listeners[i]->IsSame(&probe))
        {
            m_listeners.RemoveAt(i);
            return;
        }
    KORV_INTERNAL_ERROR();
}

// Compares the objects' addresses and not what they call. A handler that was removed and added
// again as a new object is therefore not the one in the snapshot.
bool CParser::IsRegistered(const CHandlerKey& key, const IHandlerCaller* caller) const
{
    if (const TCallers* callers = FindCallers(key))
        for (const Korv::CPtr<IHandlerCaller>& c : *callers)
            if (c.Get() == caller)
                return true;
    return false;
}

// A key without handlers also gives true. The font table code asks this to learn whether another
// reader takes the fonts.
bool CParser::HasOnlyOwnHandlers(const CHandlerKey& key) const
{
    const TCallers* callers = FindCallers(key);
    if (!callers)
        return true;
    for (const Korv::CPtr<IHandlerCaller>& c : *callers)
        if (!dynamic_cast<CHandlerCaller<CParser>*>(c.Get()))
            return false;
    return true;
}

// Puts the handlers of a key aside and leaves it empty, so that one destination can have the
// events to itself. Each call needs a RestoreHandlers later, and a key that the parser handles
// itself cannot be taken over.
void CParser::OverrideHandlers(const CHandlerKey& key)
{
    if (FindReader<CParser>(key))
        KORV_INTERNAL_ERROR();
    // Takeovers nest with the groups that hold them; more are piled up by a damaged file.
    std::vector<TCallers>& stack = m_overrides[key];
    if (stack.size() >= static_cast<size_t>(maxGroupDepth))
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    ++m_tableVersion;
    // The list is pushed even if it is empty, so that each restore finds its counterpart. It is
    // copied before SetCallers clears the entry it comes from.
    TCallers saved;
    if (const TCallers* callers = FindCallers(key))
        saved = *callers;
    SetCallers(key, {});
    stack.push_back(std::move(saved));
}

void CParser::RestoreHandlers(const CHandlerKey& key)
{
    std::vector<TCallers>* saved = m_overrides.FindValue(key);
    if (!saved || saved->empty())
        KORV_INTERNAL_ERROR();
    // A handler of a later takeover still in place: the takeovers unwind out of order.
    if (FindCallers(key))
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    ++m_tableVersion;
    // Moved out first, since pop_back destroys the saved list and RemoveKey the whole stack.
    TCallers callers = std::move(saved->back());
    saved->pop_back();
    // An empty stack left behind would make ShareHandlers believe that a takeover is still open.
    if (saved->empty())
        m_overrides.RemoveKey(key);
    SetCallers(key, std::move(callers));
}

// ---- input

CLexer& CParser::Lexer() const
{
    // Before the first input there is nothing to read.
    KORV_ASSERT(m_lexer);
    return *m_lexer;
}

// Starts a new input with a fresh lexer, font, depth and document code page. Registered handlers
// and the font code pages gathered so far stay, so one parser can read several inputs in turn.
void CParser::SetInput(Korv::CBaseFile* file)
{
    m_lexer.reset();
    m_lexer = std::make_unique<CLexer>(file);
    m_font.Reset(-1);
    m_fallbackCount.Reset(1);
    m_defaultFont = 0;
    m_documentCodePage = static_cast<int>(CodePages::GetSystemCodePageId(cptWindows));
    m_depth = 0;
    // The skipping handlers fill in only where no reader has registered, so readers have to
    // register before the input is set. While the table is unchanged since the last input the
    // search is left out.
    if (m_skipHandlersVersion != m_tableVersion)
    {
        for (const char16_t* word : skippedDestinations)
        {
            CHandlerKey key = CHandlerKey::Word(word);
            if (!HasHandler(key))
                AddHandler(key, this, &CParser::OnSkipDestination);
        }
        if (!HasHandler(CHandlerKey::Word(u"bin")))
            AddHandler(CHandlerKey::Word(u"bin"), this, &CParser::OnBinary);
        // Taken after the additions above, which raise the version themselves.
        m_skipHandlersVersion = m_tableVersion;
    }
    m_inFontTable = false;
}

// The first two tokens must be an opening brace and the word rtf. They are read here and
// dispatched like others, and TokenLoop then carries on inside that group.
void CParser::Parse(Korv::CBaseFile* file, IProgressCallback* progress)
{
    SetInput(file);
    m_textTokenLimit = documentTextTokenLimit;
    m_fragment = false;
    if (Lexer().GetNextToken().type != TT_GroupStart)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    Dispatch(CHandlerKey(ET_GroupStart));
    const CToken& second = Lexer().GetNextToken();
    if (second.type != TT_Control || !Is(second.text, "rtf"))
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    DispatchControl(second);
    TokenLoop(progress);
}

// Reads a piece of RTF that needs no outer braces and no rtf word. An end of input in the middle
// of a token or group is a normal end here; other file errors go on to the caller.
void CParser::ParseFragment(Korv::CBaseFile* file, int textTokenLimit)
{
    SetInput(file);
    // With a limit of 0 ReadText would take nothing, and TokenLoop would meet the same text again
    // without end.
    m_textTokenLimit = std::max(textTokenLimit, 1);
    m_fragment = true;
    try
    {
        TokenLoop(nullptr);
    }
    catch (const Korv::CFileException& e)
    {
        if (e.Kind() != Korv::CFileException::endOfFile)
            throw;
    }
}

void CParser::TokenLoop(IProgressCallback* progress)
{
    // The outer group counts as open: Parse has read its brace, and a fragment is treated as if it
    // stood inside one. A surplus closing brace therefore ends a fragment.
    m_depth = 1;
    do
    {
        // A fragment ends with its input. The end is looked for, not met by a read: the exception
        // of that read cost more than a small fragment's parse.
        if (m_fragment && Lexer().AtEnd())
            return;
        const CToken& token = Lexer().GetNextToken();
        switch (token.type)
        {
        case TT_Text:
            // ReadText wants the run from its first byte, so the token just taken goes back.
            Lexer().PushBack();
            ReadText();
            break;
        case TT_Control:
            DispatchControl(token);
            break;
        case TT_GroupStart:
            if (m_depth >= maxGroupDepth)
                Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
            ++m_depth;
            Dispatch(CHandlerKey(ET_GroupStart));
            break;
        case TT_GroupEnd:
        {
            // Lowered before the dispatch, so that the event carries the depth outside the closing
            // group, which is what CheckedKey stored for its handlers.
            --m_depth;
            CHandlerKey atDepth(ET_GroupEndAtDepth, {}, m_depth, false);
            Dispatch(atDepth);
            // These handlers serve once. If they stayed, they would run again at the end of the
            // next group at the same depth.
            if (FindCallers(atDepth))
            {
                SetCallers(atDepth, {});
                ++m_tableVersion;
            }
            // Comes second, so handlers tied to this one group run before those that react to the
            // end of a group at any depth.
            Dispatch(CHandlerKey(ET_GroupEnd));
            break;
        }
        default:
            KORV_INTERNAL_ERROR();
        }
        ReportProgress(progress);
    } while (m_depth > 0);
    // The closing brace of the outer group is given back where the lexer allows it, which leaves
    // the position in front of it.
    if (Lexer().CanPushBack())
        Lexer().PushBack();
}

void CParser::ReportProgress(IProgressCallback* progress) const
{
    if (!progress)
        return;
    const std::int64_t length = Lexer().GetLength();
    if (length > 0)
        QlxUtils::CProgressStage(progress).Report(Lexer().GetPosition(), length);
}

void CParser::DispatchControl(const CToken& token)
{
    // Kept for ReadBinaryData, which a handler calls without having the token.
    m_controlText = token.text;
    m_controlParameter = token.parameter;
    m_controlHasParameter = token.hasParameter;
    // A file uses few words many times: each is looked up once while the handler table stays as
    // it is. A file of endless different words only refills the cache.
    auto found = m_wordCache.find(token.text.Std());
    if (found == m_wordCache.end())
    {
        if (m_wordCache.size() >= maxCachedWords)
            m_wordCache.clear();
        CHandlerKey key(ET_ControlWord, WordOf(token.text));
        const TCallers* callers = FindCallers(key);
        found = m_wordCache.emplace(token.text.Std(), CCachedWord{std::move(key), m_tableVersion, callers}).first;
    }
    CCachedWord& word = found->second;
    // The value -1 fills in for a missing parameter; the flag tells it from a -1 written in the
    // file.
    CHandlerKey event(ET_ControlWord, word.key.keyword, token.hasParameter ? token.parameter : -1,
                      token.hasParameter);
    if (!m_listeners.IsEmpty())
    {
        // The listeners may change the table and read on, filling the cache: the entry is not
        // used after them.
        Dispatch(event);
        return;
    }
    // The cached pointer leads into the handler table and holds only for the version in which it
    // was looked up.
    if (word.version != m_tableVersion)
    {
        word.callers = FindCallers(word.key);
        word.version = m_tableVersion;
    }
    if (word.callers)
        CallHandlers(*word.callers, event);
}

// Reduces an event to the key of its handlers: fs with the parameter 24 is looked up as plain fs,
// and a text without its characters.
CHandlerKey CParser::KeyOf(const CHandlerKey& event)
{
    if (event.kind == ET_Text)
        return CHandlerKey(ET_Text, {}, event.parameter, event.hasParameter);
    if (event.kind == ET_ControlWord)
        return CHandlerKey(ET_ControlWord, event.keyword);
    return event;
}

void CParser::Dispatch(const CHandlerKey& event)
{
    if (event.kind == ET_ControlWord && !m_listeners.IsEmpty())
    {
        // Listeners hear a control word before its handlers, and also when it has none. The copy
        // allows a listener to remove itself during the call.
        TCallers listeners = m_listeners;
        for (const Korv::CPtr<IHandlerCaller>& l : listeners)
            l->Call(event, *this);
    }
    // Handlers are keyed by word without parameter, and text by its kind alone. The key is built
    // only when the event differs from it, so a text is not copied for the lookup.
    const bool isKey = event.kind == ET_ControlWord ? event.parameter == -1 && !event.hasParameter
                                                    : event.kind != ET_Text || event.keyword.IsEmpty();
    CHandlerKey built;
    if (!isKey)
        built = KeyOf(event);
    if (const TCallers* callers = FindCallers(isKey ? event : built))
        CallHandlers(*callers, event);
}

void CParser::CallHandlers(const TCallers& callers, const CHandlerKey& event)
{
    // Handlers added while this event is handed out wait for the next one; removed ones are skipped.
    // Most keys have a handler or two: their snapshot needs no allocation.
    constexpr int inlineCount = 8;
    // Everything needed is taken from the list now. A handler may remove or replace the table
    // entry behind it, so the list is not touched once the calls begin.
    const int count = callers.GetSize();
    Korv::CPtr<IHandlerCaller> inlineSnapshot[inlineCount];
    std::vector<Korv::CPtr<IHandlerCaller>> spilled;
    Korv::CPtr<IHandlerCaller>* snapshot = inlineSnapshot;
    if (count > inlineCount)
    {
        spilled.assign(callers.begin(), callers.end());
        snapshot = spilled.data();
    }
    else
        for (int i = 0; i < count; ++i)
            inlineSnapshot[i] = callers[i];
    const unsigned version = m_tableVersion;
    std::optional<CHandlerKey> key; // made when the table has changed
    for (int i = 0; i < count; ++i)
    {
        // Only a change of the table since the snapshot can have removed a handler.
        if (version != m_tableVersion)
        {
            if (!key)
                key = KeyOf(event);
            if (!IsRegistered(*key, snapshot[i].Get()))
                continue;
        }
        snapshot[i]->Call(event, *this);
    }
}

// ---- skipping

void CParser::SkipGroup()
{
    // Counts braces from inside the group, and the one that brings the count below 0 is the
    // group's own: in a{b}c} the count goes 1, 0, -1. That brace is pushed back so that TokenLoop
    // still runs the end handlers. Binary data is jumped over by its length, because its bytes may
    // look like braces.
    int open = 0;
    for (;;)
    {
        const CToken& token = Lexer().GetNextToken();
        if (token.type == TT_GroupStart)
            ++open;
        else if (token.type == TT_GroupEnd && --open < 0)
        {
            Lexer().PushBack();
            return;
        }
        else if (token.type == TT_Control && Is(token.text, "bin"))
            Lexer().SkipBytes(token.hasParameter ? token.parameter : 0);
    }
}

Korv::CString CParser::SkipGroupSource()
{
    // The first pass only finds the end; CopySource then reads the same bytes again. The closing
    // brace is not among them.
    const int start = GetPosition();
    SkipGroup();
    Korv::CString source;
    CopySource(start, GetPosition(), source);
    return source;
}

void CParser::OnSkipDestination(const CHandlerKey&, CParser&)
{
    SkipGroup();
}

void CParser::OnBinary(const CHandlerKey& event, CParser&)
{
    // Without a length nothing is skipped, and reading goes on right behind the word.
    Lexer().SkipBytes(event.hasParameter ? event.parameter : 0);
}

void CParser::OnIgnorable(const CHandlerKey&, CParser&)
{
    // Looks one token ahead. A group whose word has no handler is skipped, unless listeners are
    // there, who may want to hear it. Otherwise the token goes back and the loop handles it as
    // usual.
    const CToken& next = Lexer().GetNextToken();
    if (next.type == TT_Control && !HasHandler(CHandlerKey(ET_ControlWord, WordOf(next.text))) &&
        m_listeners.IsEmpty())
    {
        SkipGroup();
        return;
    }
    Lexer().PushBack();
}

// ---- text

void CParser::OnTextWord(const CHandlerKey&, CParser&)
{
    // The word belongs to the text itself, so ReadText has to begin the run with it.
    Lexer().PushBack();
    ReadText();
}

int CParser::TextCodePage() const
{
    // A fixed page goes before all others. Inside the font table the document's page is used,
    // because the fonts are only being defined there. Elsewhere the current font decides, or the
    // default font if none is chosen, and a font without a page falls back to the document's.
    if (m_fixedCodePage)
        return *m_fixedCodePage;
    if (m_inFontTable)
        return m_documentCodePage;
    int font = m_font.Current();
    if (font == -1)
        font = m_defaultFont;
    const int* codePage = m_fontCodePages.FindValue(font);
    return codePage ? *codePage : m_documentCodePage;
}

Korv::CUnicodeString CParser::DecodeBytes(const Korv::CString& bytes) const
{
    return DecodeWithCodePage(bytes, TextCodePage());
}

void CParser::SkipFallback()
{
    // Drops the replacement characters that follow a Unicode character. With a count of 1, the
    // question mark after u8364 is dropped. A whole control word, or binary data with its word,
    // counts as one. A brace ends the skip early and is given back, so that the group depth stays
    // right.
    for (int i = 0, count = m_fallbackCount.Current(); i < count; ++i)
    {
        const CToken& token = Lexer().GetNextToken();
        if (token.type == TT_GroupStart || token.type == TT_GroupEnd)
        {
            Lexer().PushBack();
            return;
        }
        if (token.type == TT_Control && Is(token.text, "bin"))
            Lexer().SkipBytes(token.hasParameter ? token.parameter : 0);
    }
}

void CParser::ReadText()
{
    // Bytes wait here undecoded, because a character of several bytes may be spread over several
    // tokens. They are decoded when a Unicode character, a named character or the end of the run
    // comes.
    Korv::CString pending;
    Korv::CUnicodeString run;
    auto flush = [&] {
        run += DecodeBytes(pending);
        pending.Empty();
    };
    // The limit counts tokens, so a long text comes out as several text events, one after the
    // other.
    for (int count = 0; count < m_textTokenLimit; ++count)
    {
        // Each text byte is a token of its own; a run of them is taken at once.
        if (const int taken = Lexer().ReadTextBytes(pending, m_textTokenLimit - count))
        {
            // The loop adds the last one itself: 5 bytes taken at count 10 give 14 here and 15 at
            // the next turn.
            count += taken - 1;
            continue;
        }
        const CToken& token = Lexer().GetNextToken();
        if (token.type != TT_Control)
        {
            Lexer().PushBack();
            break;
        }
        const std::string& word = token.text.Std();
        if (word == "'")
        {
            // The parameter is the byte's value and joins the bytes around it; a zero byte is left
            // out.
            if (token.parameter != 0)
                pending += static_cast<char>(token.parameter);
        }
        else if (word == "tab")
            pending += '\t';
        else if (word == "\\" || word == "{" || word == "}")
            pending += word[0];
        else if (word == "line")
            pending += '\n';
        else if (word == "u")
        {
            // The mask turns a negative number into the unit it stands for, so -4051 becomes
            // 0xF02D. The value is read before SkipFallback takes further tokens from the lexer.
            auto unit = static_cast<char16_t>(token.hasParameter ? token.parameter & 0xFFFF : 0);
            SkipFallback();
            // Bytes from before the character have to be decoded first, or it would end up in
            // front of them.
            flush();
            if (unit != 0)
                run += unit;
        }
        else if (const char16_t* unit = NamedCharacters().FindValue(token.text))
        {
            char16_t ch = *unit;
            flush();
            run += ch;
        }
        else
        {
            // Any other word ends the run and is given back for the loop to dispatch.
            Lexer().PushBack();
            break;
        }
    }
    flush();
    // The event is sent even if the run is empty, as for a lone u0, so text handlers have to
    // accept empty text.
    Dispatch(CHandlerKey(ET_Text, std::move(run)));
}

// ---- code pages and the font table

void CParser::OnParagraphEnd(const CHandlerKey&, CParser&)
{
    Dispatch(CHandlerKey(ET_ParagraphEnd));
}

void CParser::OnAnsi(const CHandlerKey&, CParser&)
{
    m_documentCodePage = Korv::CP_ACP;
}

void CParser::OnMac(const CHandlerKey&, CParser&)
{
    m_documentCodePage = static_cast<int>(CodePages::GetSystemCodePageId(cptMacintosh));
}

void CParser::OnPc(const CHandlerKey&, CParser&)
{
    m_documentCodePage = 437;
}

void CParser::OnAnsiCodePage(const CHandlerKey& event, CParser&)
{
    // Without a number the page becomes -1, and text is then decoded with the system's ANSI page.
    m_documentCodePage = event.hasParameter ? event.parameter : -1;
}

void CParser::OnDefaultFont(const CHandlerKey& event, CParser&)
{
    m_defaultFont = event.hasParameter ? event.parameter : -1;
}

void CParser::OnFontCodePage(const CHandlerKey& event, CParser&)
{
    int font = m_font.Current();
    // A page already known for the font is kept, while fcharset overwrites it. Where a font has
    // both words, fcharset therefore wins in either order.
    if (!m_fontCodePages.Contains(font))
        m_fontCodePages.SetAt(font, event.hasParameter ? event.parameter : -1);
}

void CParser::OnFontCharset(const CHandlerKey& event, CParser&)
{
    // An unknown charset stores -1, so text in this font is decoded with the system's page and not
    // with the document's.
    m_fontCodePages.SetAt(m_font.Current(), event.hasParameter ? CodePageOfCharset(event.parameter) : -1);
}

void CParser::OnFontTable(const CHandlerKey&, CParser&)
{
    CHandlerKey key = CHandlerKey::Word(u"fonttbl");
    if (!FindReader<CParser>(key))
        KORV_INTERNAL_ERROR();
    // If no other reader takes the font table, the text handlers are put aside so that font names
    // do not reach them. OnFontTableEnd asks the same question before it restores them, so the
    // handlers of fonttbl must not change within the group.
    if (HasOnlyOwnHandlers(key))
        OverrideHandlers(CHandlerKey(ET_Text));
    AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CParser::OnFontTableEnd);
    m_inFontTable = true;
}

void CParser::OnFontTableEnd(const CHandlerKey&, CParser&)
{
    if (HasOnlyOwnHandlers(CHandlerKey::Word(u"fonttbl")))
        RestoreHandlers(CHandlerKey(ET_Text));
    m_inFontTable = false;
}

// ---- source bytes

int CParser::GetPosition() const
{
    return Lexer().GetPosition();
}

void CParser::CopySource(int start, int end, Korv::CString& buffer)
{
    // The end is exclusive: 10 and 15 give five bytes.
    if (end < start || start < 0)
        KORV_INTERNAL_ERROR();
    // The lexer returns to this place even if reading throws, so a handler can fetch earlier
    // source in the middle of a parse.
    int current = Lexer().GetPosition();
    Lexer().SetPosition(start);
    buffer.SetLength(end - start);
    try
    {
        Lexer().ReadBytes(buffer.Buffer(), end - start);
    }
    catch (...)
    {
        Lexer().SetPosition(current);
        throw;
    }
    Lexer().SetPosition(current);
}

void CParser::ReadBinaryData(Korv::CString& buffer)
{
    // Works only from a handling of bin, while the lexer stands right behind that word and its
    // length is still the last one noted by DispatchControl.
    if (!Is(m_controlText, "bin"))
        KORV_INTERNAL_ERROR();
    buffer.Empty();
    // A missing, zero or negative length leaves the buffer empty and the lexer where it is.
    if (!m_controlHasParameter || m_controlParameter <= 0)
        return;
    // A length beyond the input reads what is there; the next read then meets the end.
    auto count = static_cast<int>(std::min<std::int64_t>(m_controlParameter, Lexer().BytesRemaining()));
    buffer.SetLength(count);
    Lexer().ReadBytes(buffer.Buffer(), count);
}
// Puts the given line break in place of each line feed and drops each U+2027. With a break of two
// characters, a line feed between a and b gives four characters.
Korv::CUnicodeString ReplaceLineBreaks(const Korv::CUnicodeString& text, const Korv::CUnicodeString& lineBreak)
{
    // Most runs hold neither: they are kept whole.
    const std::u16string& units = text.Std();
    size_t first = 0;
    while (first < units.size() && units[first] != u'\n' && units[first] != u'\u2027')
        ++first;
    if (first == units.size())
        return text;
    Korv::CUnicodeString result;
    result.Reserve(text.Length());
    // The part before the first hit is copied in one piece, and the loop goes on from the hit
    // itself.
    result.Append(units.data(), static_cast<int>(first));
    for (int i = static_cast<int>(first); i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c == u'\n')
            result += lineBreak;
        else if (c != u'\u2027')
            result += c;
    }
    return result;
}
} // namespace Rtf
