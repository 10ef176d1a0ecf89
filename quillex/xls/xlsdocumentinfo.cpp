/*
 * Answers questions about an imported workbook's document from what the import left on its blocks:
 * which aux bodies belong to a block, and which sheet name a table carries. The class is
 * registered under a name of its own and unregistered by its type.
 */
#include "xls/xlsdocumentinfo.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "xls/xlsattributes.h"

#include <text/body.h>
#include <text/table.h>

#include <korv/exception.h>

namespace Xls
{
void CDocumentInfo::GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const
{
    if (!block)
        KORV_INTERNAL_ERROR();
    // The caller's array is emptied first, so a block with nothing beside it gives an empty
    // result.
    bodies.RemoveAll();
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = block->GetAuxBody(i);
        if (body->GetAttribute(textBoxAttributeName) || body->GetAttribute(drawingAttributeName))
            bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
    }
    // Series texts are told by the prefix of their name, not by an attribute, and land behind the
    // text boxes and drawings.
    Korv::CArray<Korv::CUnicodeString> names;
    Quillex::GetAuxStringNamesIn(block, names);
    const Korv::CUnicodeString prefix = seriesTextPrefix;
    for (int i = 0; i < names.GetSize(); ++i)
        if (names[i].Left(prefix.Length()) == prefix)
            if (Text::IAuxBody* body = Quillex::FindAuxStringIn(block, names[i]))
                bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
}

Korv::CUnicodeString CDocumentInfo::GetSheetName(Text::IBlock* table) const
{
    if (!dynamic_cast<Text::ITable*>(table))
        KORV_INTERNAL_ERROR();
    auto* name = dynamic_cast<Quillex::CObjectStorage<Korv::CUnicodeString>*>(table->GetAttribute(sheetNameAttributeName));
    if (!name)
        KORV_INTERNAL_ERROR();
    return name->value;
}

void RegisterDocumentInfo()
{
    Korv::RegisterClass<CDocumentInfo>(documentInfoClassName);
}

void UnregisterDocumentInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CDocumentInfo));
}
} // namespace Xls
