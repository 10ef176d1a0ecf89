/*
 * Sets up the state shared by one export and answers lookups on it. The constructor indexes the
 * aux bodies by id once, so ones added to the document later are not found. Kept element data is
 * read through one attribute, and the cast in each getter tells atoms from containers.
 */
#include "odf/odfexportcontext.h"

#include "general/storage.h"
#include "odf/elementdata.h"
#include "odf/odfforeignstories.h"
#include "odf/odflistnumbering.h"
#include "odf/odfnamespaces.h"

#include <text/block.h>
#include <text/cachedcast.h>
#include <text/body.h>
#include <text/document.h>
#include <text/textattribute.h>

#include <korv/exception.h>

namespace Odf
{
namespace
{
// An object that cannot carry attributes gives null, just like one without the data.
Korv::IObject* ElementData(Korv::IObject* object)
{
    if (!object)
        KORV_INTERNAL_ERROR();
    auto* attributed = Text::CachedCast<Text::IAttributedObject>(object);
    return attributed ? attributed->GetAttribute(ElementDataName()) : nullptr;
}
} // namespace

CAtomElementData* GetAtomElementData(Korv::IObject* object)
{
    return Text::CachedCast<CAtomElementData>(ElementData(object));
}

CContainerElementData* GetContainerElementData(Korv::IObject* object)
{
    return Text::CachedCast<CContainerElementData>(ElementData(object));
}

COdfExportContext::COdfExportContext(int exportKind, Text::ITextDocument* doc, COdfPackage* odfPackage)
    : kind(exportKind), document(doc), package(odfPackage)
{
    if (!doc || !doc->GetBody())
        KORV_INTERNAL_ERROR();
    Text::IBody* body = doc->GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        if (!aux)
            KORV_INTERNAL_ERROR();
        Korv::IObject* id = aux->GetAttribute(auxIdAttributeName);
        // Aux bodies without an id stay out of the map; where two share an id, the later one
        // replaces the earlier.
        if (!id)
            continue;
        auto* storage = dynamic_cast<Quillex::CIntStorage*>(id);
        if (!storage)
            KORV_INTERNAL_ERROR();
        auxBodies[storage->value] = Korv::CPtr<Text::IBlock>(aux);
    }
    if (kind == 0)
        foreign = std::make_unique<COdfForeignStories>(doc);
    // This numbering serves the master pages, which are built first; BuildMainBody replaces it
    // with a new one.
    lists = std::make_unique<COdfListNumbering>();
}

// Defined here, where the types held by the unique_ptr members are complete.
COdfExportContext::~COdfExportContext() = default;

// Unlike FindAuxBodyById, an unknown id is an internal error here, not null.
Text::IBlock* COdfExportContext::GetAuxBody(int id) const
{
    const auto it = auxBodies.find(id);
    if (it == auxBodies.end())
        KORV_INTERNAL_ERROR();
    return it->second.Get();
}

// Objects are told apart by address, so two distinct ones with equal names both count as new.
bool COdfExportContext::TryMarkWritten(Korv::IObject* object)
{
    if (!object)
        KORV_INTERNAL_ERROR();
    auto* attribute = dynamic_cast<Text::ITextAttribute*>(object);
    if (!attribute || !attribute->IsNamed())
        return true;
    return written.insert(object).second;
}
} // namespace Odf
