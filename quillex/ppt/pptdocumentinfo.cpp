/*
 * Selects a block's aux bodies by their attributes and registers the class under its name for
 * creation.
 */
#include "ppt/pptdocumentinfo.h"

#include "ppt/pptstorages.h"

#include <text/body.h>

#include <korv/exception.h>

namespace Ppt
{
void CPptDocumentInfo::GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const
{
    if (!block)
        KORV_INTERNAL_ERROR();
    // Results of an earlier call are dropped, not extended.
    bodies.RemoveAll();
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = block->GetAuxBody(i);
        if (!body)
            KORV_INTERNAL_ERROR();
        // Presence decides, not the value: a comment index of 0 counts too.
        if (body->GetAttribute(Attr::slideId) || body->GetAttribute(Attr::hfType) || body->GetAttribute(Attr::commentIdx))
            bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
    }
}

void RegisterPptDocumentInfo()
{
    Korv::RegisterClass<CPptDocumentInfo>(pptInfoClassName);
}

void UnregisterPptDocumentInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CPptDocumentInfo));
}
} // namespace Ppt
