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
    m_values.Add(defaultValue);
}

void CStackedPropertyReader::RegisterHandlers(CParser& parser, const Korv::CUnicodeString& resetWord)
{
    parser.AddHandler(CHandlerKey(ET_ControlWord, m_keyword), this, &CStackedPropertyReader::OnKeyword);
    if (!resetWord.IsEmpty())
        parser.AddHandler(CHandlerKey(ET_ControlWord, resetWord), this, &CStackedPropertyReader::OnReset);
    parser.AddHandler(CHandlerKey(ET_GroupStart), this, &CStackedPropertyReader::OnGroupStart);
    parser.AddHandler(CHandlerKey(ET_GroupEnd), this, &CStackedPropertyReader::OnGroupEnd);
}

void CStackedPropertyReader::Reset(int value)
{
    m_values.RemoveAll();
    m_values.Add(value);
}

void CStackedPropertyReader::OnKeyword(const CHandlerKey& event, CParser&)
{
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
    m_target = target;
    m_borderName = borderName;
}

CBorderProperty* CBorderReader::TargetBorder() const
{
    // A reset may have taken the border away since it was opened: its words then go nowhere.
    if (!m_target || !m_target->Has(m_borderName))
        return nullptr;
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
    return parser.FindReader<CBorderReader>(CHandlerKey::Word(u"brsp"));
}
} // namespace Rtf
