/*
 * Tells a host which aux bodies of a block or a position came from HTML, by two signs: an aux
 * string name that starts with auxStringPrefix, or the mark htmlAuxMarkName on the body. Both
 * lookups empty the caller's array before they fill it, so nothing of an earlier call remains. The
 * class has no data of its own, and its archive form is a version number alone.
 */
#include "htmlfilter/htmldocumentinfo.h"

#include "htmlfilter/htmlstorages.h"

#include "general/storage.h"
#include "general/storagefunctions.h"

#include <text/block.h>
#include <text/body.h>

#include <korv/archive.h>
#include <korv/exception.h>

namespace Html
{
namespace
{
bool IsHtmlAuxStringName(const Korv::CUnicodeString& name)
{
    return name.StartsWith(auxStringPrefix);
}

void AppendBody(Text::IAuxBody* body, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies)
{
    // The names looked up were listed just before from the same place, so a null body means that
    // list and lookup disagree.
    if (!body)
        KORV_INTERNAL_ERROR();
    bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
}
} // namespace

void CHtmlDocumentInfo::GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const
{
    if (!block)
        KORV_INTERNAL_ERROR();
    bodies.RemoveAll();
    Korv::CArray<Korv::CUnicodeString> names;
    Quillex::GetAuxStringNamesIn(block, names);
    for (const Korv::CUnicodeString& name : names)
        if (IsHtmlAuxStringName(name))
            AppendBody(Quillex::FindAuxStringIn(block, name), bodies);
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = block->GetAuxBody(i);
        // A null entry raises here, whereas AddMarkedAuxBodies of the export tree passes over it.
        if (!body)
            KORV_INTERNAL_ERROR();
        if (Quillex::HasMarkAttribute(body, htmlAuxMarkName))
            bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
    }
}

void CHtmlDocumentInfo::GetAnchoredAuxBodies(Text::ITextPosition* position,
                                             Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                                             Text::IAttributePattern*) const
{
    if (!position)
        KORV_INTERNAL_ERROR();
    bodies.RemoveAll();
    Korv::CArray<Korv::CUnicodeString> names;
    // Marked aux bodies are not looked for at a position; those are found through their block.
    Quillex::GetAuxStringNames(position, names);
    for (const Korv::CUnicodeString& name : names)
        if (IsHtmlAuxStringName(name))
            AppendBody(Quillex::FindAuxString(position, name), bodies);
}

void CHtmlDocumentInfo::Serialize(Korv::CArchive& ar)
{
    // Both branches use version 0, so a field added later has to raise the number in both.
    if (ar.IsStoring())
        ar.SerializeVersion(0);
    else
        Korv::LoadOrBadArchive(ar, [&] { ar.SerializeVersion(0); });
}

void RegisterHtmlDocumentInfo()
{
    Korv::RegisterClass<CHtmlDocumentInfo>(htmlDocumentInfoClassName);
}

void UnregisterHtmlDocumentInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CHtmlDocumentInfo));
}
} // namespace Html
