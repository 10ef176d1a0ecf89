/*
 * Turns the parser's field events into calls on the tree generator, which holds the open fields,
 * so nothing is kept here between events. The field word begins a field, the result word separates
 * code from result, and the lock and privacy words set flags on whichever field is current. A
 * group-end handler, added as the field opens, closes it.
 */
#include "rtf/rtffieldreader.h"

#include "rtf/rtfformatreader.h"
#include "rtf/rtfparser.h"
#include "rtf/rtfstorage.h"
#include "word/texttreegenerator.h"

#include <quillex/errors.h>

#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

namespace Rtf
{
void CFieldsReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"field"), this, &CFieldsReader::OnField);
    // Claimed, so that the starred code group is read rather than skipped.
    parser.AddHandler(CHandlerKey::Word(u"fldinst"), this, &CFieldsReader::OnFieldCode);
    parser.AddHandler(CHandlerKey::Word(u"fldrslt"), this, &CFieldsReader::OnFieldResult);
    parser.AddHandler(CHandlerKey::Word(u"fldlock"), this, &CFieldsReader::OnFieldLock);
    parser.AddHandler(CHandlerKey::Word(u"fldpriv"), this, &CFieldsReader::OnFieldPrivate);
}

void CFieldsReader::OnField(const CHandlerKey&, CParser& parser)
{
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CFieldsReader::OnFieldEnd);
    Korv::CPtr<CRtfFieldStorage> field(new CRtfFieldStorage(NextStorageId(), m_formats.CharacterSet()));
    m_generator.BeginField(field.Get());
}

void CFieldsReader::OnFieldCode(const CHandlerKey&, CParser&) {}

void CFieldsReader::OnFieldResult(const CHandlerKey&, CParser&)
{
    m_generator.SeparateField();
}

void CFieldsReader::OnFieldLock(const CHandlerKey&, CParser&)
{
    // Without a current field the word is passed over.
    if (Quillex::CFieldStorage* field = m_generator.GetCurrentField())
        field->locked = true;
}

void CFieldsReader::OnFieldPrivate(const CHandlerKey&, CParser&)
{
    if (Quillex::CFieldStorage* field = m_generator.GetCurrentField())
        field->privateResult = true;
}

void CFieldsReader::OnFieldEnd(const CHandlerKey&, CParser& parser)
{
    // A null start must not get past the check, because the comparison further down dereferences
    // it.
    Text::ITextPosition* start = m_generator.GetCurrentFieldStart();
    // Another structure may have ended the field already.
    if (!start)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    Quillex::CBlockOffset offset;
    m_generator.GetCurrentOffset(offset);
    if (offset.GetParagraph())
    {
        // The comparison comes before the field is closed, so that the character dispatched for an
        // empty result still arrives while the field is open. It travels as an ordinary text
        // event.
        Korv::CPtr<Text::ITextPosition> end = offset.CreatePosition();
        // A field with an empty result covers one object character.
        if (start->IsEqual(end.Get()))
            parser.Dispatch(CHandlerKey(ET_Text, Text::objectReplacementText));
    }
    if (m_generator.IsInFieldCode())
        m_generator.EndNestedField();
    else
        m_generator.EndField();
}
} // namespace Rtf
