/*
 * Answers questions about an imported workbook document from the attributes its blocks carry:
 * which auxiliary bodies belong to a block, and which sheet a table shows. Attributes of an
 * unexpected class are internal errors, because they mean that the document was not built as
 * expected.
 */
#include "xlsx/xlsxdocumentinfo.h"

#include "general/storage.h"
#include "xlsx/xlsxattributes.h"

#include <text/body.h>
#include <text/table.h>

#include <korv/exception.h>

namespace OXml
{
// Replaces the contents of the array and keeps the block's own order. The drawing mark is tested
// first, so a body with both attributes is added once; a body with neither is left out.
void CXlsxDocumentInfo::GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const
{
    if (!block)
        KORV_INTERNAL_ERROR();
    bodies.RemoveAll();
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = block->GetAuxBody(i);
        if (!body)
            KORV_INTERNAL_ERROR();
        if (Korv::IObject* mark = body->GetAttribute(worksheetDrawingMarkName))
        {
            if (!dynamic_cast<Quillex::CMarkAttribute*>(mark))
                KORV_INTERNAL_ERROR();
            bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
        }
        else if (body->GetAttribute(commentPropertiesName))
            bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
    }
}

Korv::CUnicodeString CXlsxDocumentInfo::GetSheetName(Text::IBlock* table) const
{
    // A null table fails here as well, since dynamic_cast of a null pointer gives null.
    if (!dynamic_cast<Text::ITable*>(table))
        KORV_INTERNAL_ERROR();
    auto* name = dynamic_cast<Quillex::CObjectStorage<Korv::CUnicodeString>*>(table->GetAttribute(worksheetNameAttributeName));
    if (!name)
        KORV_INTERNAL_ERROR();
    return name->value;
}

void RegisterXlsxDocumentInfo()
{
    Korv::RegisterClass<CXlsxDocumentInfo>(xlsxInfoClassName);
}

void UnregisterXlsxDocumentInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CXlsxDocumentInfo));
}
} // namespace OXml
