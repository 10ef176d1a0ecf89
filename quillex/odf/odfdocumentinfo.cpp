/*
 * Finds the aux bodies that belong to a block or a text position, and reads a sheet's name. Each
 * lookup gathers integer ids from attributes kept on the model, then turns them into bodies by
 * searching the main body's aux list. An id whose body is gone drops out quietly, so a result can
 * be shorter than its id list, while a missing document or an attribute of the wrong type is an
 * internal error.
 */
#include "odf/odfdocumentinfo.h"

#include "general/storage.h"
#include "odf/elementdata.h"
#include "odf/importcontext.h"
#include "odf/odfnamespaces.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/exception.h>

namespace Odf
{
namespace
{
// The output is emptied first, so callers get no leftovers even when there are no ids. Order and
// repeated ids carry over, and each id costs a fresh scan of the aux list.
void ResolveIds(Text::ITextDocument* document, const Korv::CArray<int>& ids,
                Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies)
{
    bodies.RemoveAll();
    for (const int id : ids)
        if (Text::IAuxBody* aux = FindAuxBodyById(document, id))
            bodies.Add(Korv::CPtr<Text::IAuxBody>(aux));
}
} // namespace

Text::IAuxBody* FindAuxBodyById(Text::ITextDocument* document, int id)
{
    Text::IBody* body = document ? document->GetBody() : nullptr;
    if (!body)
        KORV_INTERNAL_ERROR();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        if (!aux)
            KORV_INTERNAL_ERROR();
        if (GetAuxId(aux) == id)
            return aux;
    }
    return nullptr;
}

void CDocumentInfo::GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const
{
    Text::ITextDocument* document = block ? block->GetDocument() : nullptr;
    if (!document)
        KORV_INTERNAL_ERROR();
    Korv::CArray<int> ids;
    // The main body is tested first because its ids are the master pages', held by the document
    // and not by the block.
    if (block == document->GetBody())
    {
        auto data = GetAttributeAs<CStylesExtraData>(document, stylesExtraDataAttributeName);
        if (!data)
            KORV_INTERNAL_ERROR();
        ids = data->MasterPageAuxIds;
    }
    else if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
    {
        // Climbs to the nearest enclosing table, so a cell of a nested table is looked up in its
        // own table.
        Text::IBlock* table = block->GetParent();
        while (table && !dynamic_cast<Text::ITable*>(table))
            table = table->GetParent();
        if (!table)
            KORV_INTERNAL_ERROR();
        // CoveredCells is keyed by column and row counted from the origin, so the cell's position
        // is shifted before the search. With origin column 2 and row 5, a cell at (1, 0) spanning
        // 2 by 1 looks up {3, 5} and {4, 5}. An entry of -1 adds no id.
        if (auto extra = GetAttributeAs<CTableExtraData>(table, tableExtraDataAttributeName))
        {
            const Korv::CPoint at = cell->GetPosition();
            const Korv::CSize span = cell->GetSpan();
            for (int i = 0; i < span.cx; ++i)
                for (int j = 0; j < span.cy; ++j)
                {
                    const auto found = extra->CoveredCells.find({extra->OriginColumn + at.x + i, extra->OriginRow + at.y + j});
                    if (found != extra->CoveredCells.end() && found->second != -1)
                        ids.Add(found->second);
                }
        }
    }
    else if (auto data = GetAttributeAs<CAuxData>(block, extraChildrenAttributeName))
        ids = data->AuxIds;
    ResolveIds(document, ids, bodies);
}

void CDocumentInfo::GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                                         Text::IAttributePattern* pattern) const
{
    Text::IParagraph* paragraph = position ? position->GetParagraph() : nullptr;
    Text::ITextDocument* document = paragraph ? paragraph->GetDocument() : nullptr;
    if (!document)
        KORV_INTERNAL_ERROR();
    // A pattern from the caller spares the lookup at the position; the position is still needed to
    // reach the document.
    Korv::CPtr<Text::IAttributePattern> held(pattern);
    if (!held)
        held = document->GetAttributePatternAt(position);
    if (!held)
        KORV_INTERNAL_ERROR();
    Korv::CArray<Korv::CPtr<Korv::IObject>> values;
    held->GetObjectAttributeValues(values, auxIdAttributeName);
    Korv::CArray<int> ids;
    for (const auto& value : values)
    {
        auto* storage = dynamic_cast<Quillex::CIntStorage*>(value.Get());
        if (!storage)
            KORV_INTERNAL_ERROR();
        ids.Add(storage->value);
    }
    ResolveIds(document, ids, bodies);
}

Korv::CUnicodeString CDocumentInfo::GetSheetName(Text::IBlock* table) const
{
    if (!table)
        KORV_INTERNAL_ERROR();
    // Only a table that kept its table:table element has a sheet name to read; asking for another
    // is an internal error.
    auto data = GetAttributeAs<CContainerElementData>(table, elementDataAttributeName);
    if (!data || data->ElementName != u"table:table")
        KORV_INTERNAL_ERROR();
    Korv::CUnicodeString name;
    data->Attributes.FindAttribute(u"table:name", name);
    return name;
}

void RegisterOdfDocumentInfo()
{
    Korv::RegisterClass<CDocumentInfo>(odfInfoClassName);
}

void UnregisterOdfDocumentInfo()
{
    // Registration goes by name but removal by type, so both functions must mean the same class.
    Korv::UnregisterCreateObjectFunction(typeid(CDocumentInfo));
}
} // namespace Odf
