/*
 * Turns RTF property words into stored values: numbers that follow the groups, border records and
 * table row definitions. The word lists must be filled before the readers register, since handlers
 * are added from them. While parsing, the table reader collects row and cell sets; a border word
 * puts a fresh border into one of them and points the shared border reader at it, so the border
 * words that follow land there. A row end is dispatched as its own event while the sets are in
 * place. Nested row properties push the outer row on a stack, and the nested row's end brings it
 * back.
 */
#include "rtf/rtfbasereaders.h"

#include "rtf/rtfparser.h"

#include <quillex/errors.h>

namespace Rtf
{
namespace
{
constexpr const char16_t* borderStyleWords[] = {
    u"brdrs",        u"brdrth",       u"brdrsh",       u"brdrdb",       u"brdrdot",        u"brdrdash",
    u"brdrhair",     u"brdrinset",    u"brdrdashsm",   u"brdrdashd",    u"brdrdashdd",     u"brdroutset",
    u"brdrtriple",   u"brdrtnthsg",   u"brdrthtnsg",   u"brdrtnthtnsg", u"brdrtnthmg",     u"brdrthtnmg",
    u"brdrtnthtnmg", u"brdrtnthlg",   u"brdrthtnlg",   u"brdrtnthtnlg", u"brdrwavy",       u"brdrwavydb",
    u"brdrdashdotstr", u"brdremboss", u"brdrengrave",  u"brdrframe",    u"brdrnil",        u"brdrnone",
    u"brdrtbl"};

Korv::CArray<Korv::CUnicodeString>& BorderStyleWords()
{
    static Korv::CArray<Korv::CUnicodeString> words;
    return words;
}
} // namespace

const Korv::CArray<Korv::CUnicodeString>& GetBorderStyleWords()
{
    return BorderStyleWords();
}

void AddBorderStyleWords()
{
    // Must run before a CBorderReader registers, which adds one handler per word in the list at
    // that time. A second call without RemoveBorderStyleWords between would list the words twice.
    for (const char16_t* w : borderStyleWords)
        BorderStyleWords().Add(w);
}

void RemoveBorderStyleWords()
{
    BorderStyleWords().RemoveAll();
}

CStackedPropertyReader::CStackedPropertyReader(const Korv::CUnicodeString& keyword, int defaultValue)
    : m_keyword(keyword), m_defaultValue(defaultValue)
{
    // The bottom entry stands for the text outside any group, so Last() has a value from the
    // start.
    m_values.Add(defaultValue);
}

// The value follows RTF groups: "{" copies the current value and "}" drops the copy. With itap at
// 2, "{\itap3 ...}" works with 3 inside and is back at 2 after the brace.
void CStackedPropertyReader::RegisterHandlers(CParser& parser, const Korv::CUnicodeString& resetWord)
{
    parser.AddHandler(CHandlerKey(ET_ControlWord, m_keyword), this, &CStackedPropertyReader::OnKeyword);
    if (!resetWord.IsEmpty())
        parser.AddHandler(CHandlerKey(ET_ControlWord, resetWord), this, &CStackedPropertyReader::OnReset);
    parser.AddHandler(CHandlerKey(ET_GroupStart), this, &CStackedPropertyReader::OnGroupStart);
    parser.AddHandler(CHandlerKey(ET_GroupEnd), this, &CStackedPropertyReader::OnGroupEnd);
}

// Drops the saved values of open groups too, so it belongs where no group is open; a later group
// end would otherwise find a single entry and fail.
void CStackedPropertyReader::Reset(int value)
{
    m_values.RemoveAll();
    m_values.Add(value);
}

void CStackedPropertyReader::OnKeyword(const CHandlerKey& event, CParser&)
{
    // A word without a number is kept as -1. That is why "\intbl" alone counts as set in
    // OnEndNestedRow, where 0 is the value for not set.
    m_values.Last() = event.hasParameter ? event.parameter : -1;
}

void CStackedPropertyReader::OnReset(const CHandlerKey&, CParser&)
{
    m_values.Last() = m_defaultValue;
}

void CStackedPropertyReader::OnGroupStart(const CHandlerKey&, CParser&)
{
    m_values.Add(m_values.Last());
}

void CStackedPropertyReader::OnGroupEnd(const CHandlerKey&, CParser&)
{
    // The bottom entry has to stay, so a "}" with no matching "{" is reported as a corrupt file.
    if (m_values.GetSize() < 2)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    m_values.Pop();
}

void CBorderReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"brsp"), this, &CBorderReader::OnSpace);
    parser.AddHandler(CHandlerKey::Word(u"brdrcf"), this, &CBorderReader::OnColour);
    parser.AddHandler(CHandlerKey::Word(u"brdrw"), this, &CBorderReader::OnWidth);
    for (const Korv::CUnicodeString& word : GetBorderStyleWords())
        parser.AddHandler(CHandlerKey(ET_ControlWord, word), this, &CBorderReader::OnStyle);
}

void CBorderReader::SetTarget(CPropertySet* target, const Korv::CUnicodeString& borderName)
{
    // Keeps a plain pointer to a set owned by the caller, which must clear the target before it
    // destroys or moves that set.
    m_target = target;
    m_borderName = borderName;
}

CBorderProperty* CBorderReader::TargetBorder() const
{
    // A reset may have taken the border away since it was opened: its words then go nowhere.
    if (!m_target || !m_target->Has(m_borderName))
        return nullptr;
    // Looked up by name each time rather than kept as a pointer, since the value may have been
    // replaced by one that is no border.
    CValue& value = m_target->Get(m_borderName);
    if (value.GetType() != VT_Border || !value.HasBorderRecord())
        return nullptr;
    return &value.GetBorder();
}

namespace
{
std::int32_t ParameterOf(const CHandlerKey& event)
{
    return event.hasParameter ? event.parameter : -1;
}
} // namespace

void CBorderReader::OnSpace(const CHandlerKey& event, CParser&)
{
    if (CBorderProperty* b = TargetBorder())
        b->space = ParameterOf(event);
}

void CBorderReader::OnColour(const CHandlerKey& event, CParser&)
{
    if (CBorderProperty* b = TargetBorder())
        b->colour = ParameterOf(event);
}

void CBorderReader::OnWidth(const CHandlerKey& event, CParser&)
{
    if (CBorderProperty* b = TargetBorder())
        b->width = ParameterOf(event);
}

void CBorderReader::OnStyle(const CHandlerKey& event, CParser&)
{
    if (CBorderProperty* b = TargetBorder())
        b->style = event.keyword;
}

CBorderReader* FindBorderReader(const CParser& parser)
{
    // Finds the border reader as the one that handles "brsp", so the result depends on its
    // handlers having been registered.
    return parser.FindReader<CBorderReader>(CHandlerKey::Word(u"brsp"));
}

// ---- tables

namespace
{
// The lists sort words by how CTableReader stores them: value words with their number, flag words
// by being present, border words as a border record.
constexpr const char16_t* rowValueWords[] = {
    u"ts",          u"irow",         u"irowband",      u"trgaph",      u"trauth",         u"trdate",
    u"trautofit",   u"trleft",       u"trrh",          u"trpaddb",     u"trpaddl",        u"trpaddr",
    u"trpaddt",     u"trpaddfb",     u"trpaddfl",      u"trpaddfr",    u"trpaddft",       u"trspdl",
    u"trspdt",      u"trspdb",       u"trspdr",        u"trspdfl",     u"trspdft",        u"trspdfb",
    u"trspdfr",     u"trwWidth",     u"trftsWidth",    u"trwWidthB",   u"trftsWidthB",    u"trwWidthA",
    u"trftsWidthA", u"tblind",       u"tblindtype",    u"trcbpat",     u"trcfpat",        u"trpat",
    u"trshdng",     u"tdfrmtxtLeft", u"tdfrmtxtRight", u"tdfrmtxtTop", u"tdfrmtxtBottom", u"tposnegx",
    u"tposnegy",    u"tposx",        u"tposy"};
constexpr const char16_t* rowFlagWords[] = {
    u"lastrow",      u"tbllkborder",  u"tbllkshading", u"tbllkfont",    u"tbllkcolor",     u"tbllkbestfit",
    u"tbllkhdrrows", u"tbllklastrow", u"tbllkhdrcols", u"tbllklastcol", u"tbllknorowband", u"tbllknocolband",
    u"taprtl",       u"trhdr",        u"trkeep",       u"trkeepfollow", u"trqc",           u"trql",
    u"trqr",         u"trbgbdiag",    u"trbgcross",    u"trbgdcross",   u"trbgdkbdiag",    u"trbgdkcross",
    u"trbgdkdcross", u"trbgdkfdiag",  u"trbgdkhor",    u"trbgdkvert",   u"trbgfdiag",      u"trbghoriz",
    u"trbgvert",     u"tabsnoovrlp",  u"tphcol",       u"tphmrg",       u"tphpg",          u"tposxc",
    u"tposxi",       u"tposxl",       u"tposxo",       u"tposxr",       u"tposyb",         u"tposyc",
    u"tposyil",      u"tposyin",      u"tposyout",     u"tposyt",       u"tpvmrg",         u"tpvpara",
    u"tpvpg",        u"rtlrow",       u"ltrrow"};
constexpr const char16_t* rowBorderWords[] = {u"trbrdrt", u"trbrdrl", u"trbrdrb",
                                              u"trbrdrr", u"trbrdrh", u"trbrdrv"};
constexpr const char16_t* cellValueWords[] = {
    u"clpadl",    u"clpadt",     u"clpadb",     u"clpadr",     u"clpadfl",   u"clpadft",
    u"clpadfb",   u"clpadfr",    u"clwWidth",   u"clftsWidth", u"clinsauth", u"clinsdttm",
    u"cldelauth", u"cldeldttm",  u"clmrgdauth", u"clmrgddttm", u"clshdng",   u"clshdngraw",
    u"clcfpat",   u"clcfpatraw", u"clcbpat",    u"clcbpatraw"};
constexpr const char16_t* cellFlagWords[] = {
    u"clmgf",        u"clmrg",           u"clvmgf",      u"clvmrg",         u"clFitText",   u"clNoWrap",
    u"clhidemark",   u"clins",           u"cldel",       u"clmrgd",         u"clmrgdr",     u"clsplit",
    u"clsplitr",     u"clshdrawnil",     u"clbghoriz",   u"rawclbghoriz",   u"clbgvert",    u"rawclbgvert",
    u"clbgfdiag",    u"rawclbgfdiag",    u"clbgbdiag",   u"rawclbgbdiag",   u"clbgcross",   u"rawclbgcross",
    u"clbgdcross",   u"rawclbgdcross",   u"clbgdkhor",   u"rawclbgdkhor",   u"clbgdkvert",  u"rawclbgdkvert",
    u"clbgdkfdiag",  u"rawclbgdkfdiag",  u"clbgdkbdiag", u"rawclbgdkbdiag", u"clbgdkcross", u"rawclbgdkcross",
    u"clbgdkdcross", u"rawclbgdkdcross", u"clvertalt",   u"clvertalc",      u"clvertalb",   u"cltxlrtb",
    u"cltxtbrl",     u"cltxbtlr",        u"cltxlrtbv",   u"cltxtbrlv"};
constexpr const char16_t* cellBorderWords[] = {u"clbrdrb", u"clbrdrt", u"clbrdrl",
                                               u"clbrdrr", u"cldglu",  u"cldgll"};

Korv::CArray<Korv::CUnicodeString>* TableWords()
{
    static Korv::CArray<Korv::CUnicodeString> lists[twListCount];
    return lists;
}

template <std::size_t N> void FillWords(TTableWordList list, const char16_t* const (&words)[N])
{
    for (const char16_t* w : words)
        TableWords()[list].Add(w);
}
} // namespace

const Korv::CArray<Korv::CUnicodeString>& GetTableWords(TTableWordList list)
{
    return TableWords()[list];
}

void AddTableWords()
{
    FillWords(twRowValue, rowValueWords);
    FillWords(twRowFlag, rowFlagWords);
    FillWords(twRowBorder, rowBorderWords);
    FillWords(twCellValue, cellValueWords);
    FillWords(twCellFlag, cellFlagWords);
    FillWords(twCellBorder, cellBorderWords);
}

void RemoveTableWords()
{
    for (int i = 0; i < twListCount; ++i)
        TableWords()[i].RemoveAll();
}

CTableReader::CTableReader() : m_tableDepth(u"itap", 1), m_inTable(u"intbl", 0) {}

CTableReader::~CTableReader() = default;

void CTableReader::RegisterHandlers(CParser& parser)
{
    // Border words need the shared border reader, so it has to be registered first.
    if (!FindBorderReader(parser))
        KORV_INTERNAL_ERROR();
    // A "\pard" puts both back to their defaults: depth 1, and not in a table.
    m_tableDepth.RegisterHandlers(parser, u"pard");
    m_inTable.RegisterHandlers(parser, u"pard");
    parser.AddHandler(CHandlerKey::Word(u"trowd"), this, &CTableReader::OnStartRow);
    parser.AddHandler(CHandlerKey::Word(u"cellx"), this, &CTableReader::OnEndCellDefinition);
    parser.AddHandler(CHandlerKey::Word(u"row"), this, &CTableReader::OnEndRow);
    parser.AddHandler(CHandlerKey::Word(u"nestrow"), this, &CTableReader::OnEndNestedRow);
    parser.AddHandler(CHandlerKey::Word(u"nesttableprops"), this, &CTableReader::OnStartNestedRowProperties);
    parser.AddHandler(CHandlerKey::Word(u"nonesttables"), this, &CTableReader::OnSkipGroup);
    using THandler = void (CTableReader::*)(const CHandlerKey&, CParser&);
    // Indexed by TTableWordList, so the order here must match the enum's.
    const THandler handlers[twListCount] = {&CTableReader::OnRowValue,  &CTableReader::OnRowFlag,
                                            &CTableReader::OnRowBorder, &CTableReader::OnCellValue,
                                            &CTableReader::OnCellFlag,  &CTableReader::OnCellBorder};
    for (int list = 0; list < twListCount; ++list)
        for (const Korv::CUnicodeString& word : GetTableWords(static_cast<TTableWordList>(list)))
            parser.AddHandler(CHandlerKey(ET_ControlWord, word), this, handlers[list]);
}

void CTableReader::ClearRow(CParser& parser)
{
    m_outerRowRestored = false;
    m_rowProperties.RemoveAll();
    // The border reader may point into one of the cell sets, so it lets go before they are
    // destroyed on the next line.
    FindBorderReader(parser)->ClearTarget();
    m_cellProperties.RemoveAll();
}

CPropertySet& CTableReader::LastCell()
{
    // A cell word with no open definition, such as one before the first "\trowd", has no set to go
    // to and means a corrupt file.
    if (m_cellProperties.GetSize() == 0)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    return *m_cellProperties.Last();
}

void CTableReader::OnStartRow(const CHandlerKey&, CParser& parser)
{
    ClearRow(parser);
    // A set is open for the first cell right away, because a cell's words come before the "\cellx"
    // that ends it.
    m_cellProperties.Add(std::make_unique<CPropertySet>());
}

void CTableReader::OnStartNestedRowProperties(const CHandlerKey&, CParser& parser)
{
    // Must come before the moves, which take the sets the border reader may point into.
    FindBorderReader(parser)->ClearTarget();
    auto saved = std::make_unique<CRowDefinition>();
    saved->row = std::move(m_rowProperties);
    saved->cells = std::move(m_cellProperties);
    m_outerRows.push_back(std::move(saved));
    ClearRow(parser);
}

void CTableReader::OnEndCellDefinition(const CHandlerKey& event, CParser&)
{
    LastCell().Set(event.keyword, CValue(ParameterOf(event)));
    // Opens a set for the next cell, so there is one more set than there are finished cells:
    // "\trowd\cellx1000\cellx2000" leaves three, the last without a cellx. The sets are held by
    // pointer, so growing the array does not move them under the border reader.
    m_cellProperties.Add(std::make_unique<CPropertySet>());
}

void CTableReader::OnEndRow(const CHandlerKey&, CParser& parser)
{
    m_outerRowRestored = false;
    if (!m_cellProperties.IsEmpty())
    {
        // Handlers of this event run while the row and cell sets are still filled. This method
        // leaves the sets as they are, so a following row without "\trowd" can use them again.
        parser.Dispatch(CHandlerKey(ET_RowEnd));
        return;
    }
    // A row without a definition, as LibreOffice writes one in a note, has cells of the default
    // width; the cell words after it still need a "\trowd".
    m_cellProperties.Add(std::make_unique<CPropertySet>());
    parser.Dispatch(CHandlerKey(ET_RowEnd));
    m_cellProperties.RemoveAll();
}

void CTableReader::OnEndNestedRow(const CHandlerKey& event, CParser& parser)
{
    if (m_inTable.Current() == 0 || m_tableDepth.Current() <= 0)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    // Some writers end a nested row with empty nested row properties: its cells are still there,
    // and the row end gives them widths of their own.
    if (m_cellProperties.GetSize() == 0)
    {
        // The row end goes out directly rather than through OnEndRow, which would add a cell set
        // for the missing definition.
        m_outerRowRestored = false;
        parser.Dispatch(CHandlerKey(ET_RowEnd));
    }
    else
        OnEndRow(event, parser);
    // A nested row may end without nested properties having been given; then there is no outer row
    // to bring back.
    if (m_outerRows.empty())
        return;
    FindBorderReader(parser)->ClearTarget();
    m_rowProperties = std::move(m_outerRows.back()->row);
    m_cellProperties = std::move(m_outerRows.back()->cells);
    m_outerRows.pop_back();
    // Set after the row end, which clears the mark; "\trowd" and further nested properties clear
    // it as well through ClearRow.
    m_outerRowRestored = true;
}

void CTableReader::OnSkipGroup(const CHandlerKey&, CParser& parser)
{
    parser.SkipGroup();
}

void CTableReader::OnRowValue(const CHandlerKey& event, CParser&)
{
    m_rowProperties.Set(event.keyword, CValue(ParameterOf(event)));
}

namespace
{
// "\word0" takes an on/off word away; the word alone or with any other number sets it.
void SetOrRemoveFlag(CPropertySet& set, const CHandlerKey& event)
{
    // A missing number reads as -1 and so sets the word: "\trkeep" puts it in, "\trkeep0" takes it
    // out. The value stored is empty; being in the set is what counts.
    if (ParameterOf(event) != 0)
        set.Set(event.keyword, CValue());
    else
        set.Remove(event.keyword);
}
} // namespace

void CTableReader::OnRowFlag(const CHandlerKey& event, CParser&)
{
    SetOrRemoveFlag(m_rowProperties, event);
}

void CTableReader::StartBorder(CPropertySet& target, const CHandlerKey& event, CParser& parser)
{
    // Starts from a default border in place of one already stored under this word, so nothing of
    // the earlier one remains. After "\clbrdrt\brdrs\brdrw10" the cell's clbrdrt border has style
    // brdrs and width 10.
    target.Set(event.keyword, CValue(CBorderProperty{}));
    if (target.Get(event.keyword).GetType() != VT_Border)
        KORV_INTERNAL_ERROR();
    FindBorderReader(parser)->SetTarget(&target, event.keyword);
}

void CTableReader::OnRowBorder(const CHandlerKey& event, CParser& parser)
{
    StartBorder(m_rowProperties, event, parser);
}

void CTableReader::OnCellValue(const CHandlerKey& event, CParser&)
{
    LastCell().Set(event.keyword, CValue(ParameterOf(event)));
}

void CTableReader::OnCellFlag(const CHandlerKey& event, CParser&)
{
    SetOrRemoveFlag(LastCell(), event);
}

void CTableReader::OnCellBorder(const CHandlerKey& event, CParser& parser)
{
    StartBorder(LastCell(), event, parser);
}
} // namespace Rtf
