/*
 * Picks a block's aux bodies by the ids they carry, and registers the class under the name by
 * which it can be created. The list returned replaces what the caller passed in.
 */
#include "pptx/pptxdocumentinfo.h"

#include "pptx/pptxtreetools.h"

#include <text/body.h>

#include <korv/exception.h>

namespace OXml
{
void CPptxDocumentInfo::GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const
{
    if (!block)
        KORV_INTERNAL_ERROR();
    bodies.RemoveAll();
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = block->GetAuxBody(i);
        if (!body || !body->GetFirstChild())
            KORV_INTERNAL_ERROR();
        // The part id is looked for on the first block, not on the body; a body with none of the
        // three ids is skipped.
        if (body->GetAttribute(commentIdAttributeName) || body->GetAttribute(shapeIdAttributeName) ||
            body->GetFirstChild()->GetAttribute(slideIdAttributeName))
            bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
    }
}

void RegisterPptxDocumentInfo()
{
    Korv::RegisterClass<CPptxDocumentInfo>(pptxInfoClassName);
}

void UnregisterPptxDocumentInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CPptxDocumentInfo));
}
} // namespace OXml
