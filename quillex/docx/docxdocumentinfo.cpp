/*
 * Answers which header, footer and note bodies of an imported DOCX document belong to a page or a
 * text position. Everything rests on values stored as attributes: story and type on a section's
 * bodies for headers and footers, names and note ids in the attribute pattern for anchored bodies.
 * Anchored bodies are found through two lookups over the document, by name and by a key joined
 * from story and id. Contradictory attributes raise an internal error, while absent ones mostly
 * mean there is nothing to return.
 */
#include "docx/docxdocumentinfo.h"

#include "docx/wmlattributeobjects.h"
#include "docx/wmlimportcontext.h"
#include "general/rangedexport.h"
#include "general/storage.h"
#include "general/storagefunctions.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{

// Climbs to the ancestor directly below the root, which is the section. Null, the root itself and
// a block whose parents end before the root raise.
Text::IBlock* SectionOf(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    Text::IBlock* root = block->GetRoot();
    if (block == root)
        KORV_INTERNAL_ERROR();
    while (block->GetParent() != root)
    {
        block = block->GetParent();
        if (!block)
            KORV_INTERNAL_ERROR();
    }
    return block;
}

Text::IBlock* FindPageBody(Text::IBlock* block, int page, int story)
{
    // Page 1 wants the first-page type, page 2 the even one and page 3 the default.
    const int wanted = page == 1 ? Quillex::docxHeaderFooterFirst : page % 2 == 0 ? Quillex::docxHeaderFooterEven : Quillex::docxHeaderFooterDefault;
    Text::IBlock* section = SectionOf(block);
    for (int i = 0; i < section->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = section->GetAuxBody(i);
        int kind = 0;
        // Bodies of another story, or with none stored, are passed over; once the story matches, a
        // missing type is an error.
        if (!Quillex::TryGetStoredValue(body, Quillex::docxStoryTypeAttributeName, kind) || kind != story)
            continue;
        int type = 0;
        if (!Quillex::TryGetStoredValue(body, Quillex::docxHeaderFooterTypeAttributeName, type))
            KORV_INTERNAL_ERROR();
        if (type == wanted)
            return body;
    }
    // A section without the wanted type gives null; no other type takes its place.
    return nullptr;
}

// Absent, or one integer storage.
bool SingleIntValue(Text::IAttributePattern& pattern, const char16_t* name, int& value)
{
    std::vector<Korv::CPtr<Korv::IObject>> values;
    pattern.GetObjectAttributeValues(values, name);
    if (values.empty())
        return false;
    if (values.size() > 1)
        KORV_INTERNAL_ERROR();
    auto* storage = dynamic_cast<Quillex::CObjectStorage<int>*>(values[0].Get());
    if (!storage)
        KORV_INTERNAL_ERROR();
    value = storage->value;
    return true;
}
} // namespace

Text::IBlock* CDocxDocumentInfo::GetPageHeader(Text::IBlock* block, int page) const
{
    return FindPageBody(block, page, wmlStoryHeader);
}

Text::IBlock* CDocxDocumentInfo::GetPageFooter(Text::IBlock* block, int page) const
{
    return FindPageBody(block, page, wmlStoryFooter);
}

void CDocxDocumentInfo::GetAnchoredAuxBodies(Text::ITextPosition* position,
                                             Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                                             Text::IAttributePattern* pattern) const
{
    // Emptied before any check, so the caller's old entries are gone even when this raises or
    // returns early.
    bodies.RemoveAll();
    if (!position || !position->GetParagraph())
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = position->GetParagraph()->GetDocument();
    if (!document)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::IAttributePattern> found;
    // A caller that already has the pattern saves the lookup. Otherwise found keeps the reference
    // for as long as the raw pointer is used.
    if (!pattern)
    {
        found = document->GetAttributePatternAt(position);
        pattern = found.Get();
    }
    if (!pattern)
        return;
    std::vector<Korv::CPtr<Korv::IObject>> ranged;
    pattern->GetObjectAttributeValues(ranged, Quillex::rangedAttributeName);
    for (const Korv::CPtr<Korv::IObject>& value : ranged)
    {
        auto* object = dynamic_cast<CObjectAttribute*>(value.Get());
        if (!object)
            continue;
        for (int i = 0; i < object->auxNames.GetSize(); ++i)
        {
            // The first body of that name.
            const std::vector<Text::IAuxBody*> named = m_byName.Find(*document, object->GetAuxName(i));
            // A name in the pattern promises a body, so finding none raises; a note key without a
            // body further down just adds nothing.
            if (named.empty())
                KORV_INTERNAL_ERROR();
            bodies.Add(Korv::CPtr<Text::IAuxBody>(named.front()));
        }
    }
    int noteId = 0;
    int story = 0;
    const bool hasId = SingleIntValue(*pattern, Quillex::docxNoteIdAttributeName, noteId);
    const bool hasStory = SingleIntValue(*pattern, Quillex::docxStoryTypeAttributeName, story);
    // Half a key identifies no note, so the named bodies collected so far are the whole result.
    if (!hasId || !hasStory)
        return;
    for (Text::IAuxBody* aux : m_notes.Find(*document, NoteKey(story, noteId)))
        bodies.Add(Korv::CPtr<Text::IAuxBody>(aux));
}

bool CDocxDocumentInfo::CAuxNameOf::operator()(Text::IAuxBody* body, Korv::CUnicodeString& name) const
{
    return Quillex::TryGetStringAttribute(body, auxNameAttributeName, name);
}

bool CDocxDocumentInfo::CNoteKeyOf::operator()(Text::IAuxBody* body, std::uint64_t& key) const
{
    int id = 0;
    int story = 0;
    if (!Quillex::TryGetStoredValue(body, Quillex::docxNoteIdAttributeName, id) ||
        !Quillex::TryGetStoredValue(body, Quillex::docxStoryTypeAttributeName, story))
        return false;
    // The same function builds the key for searching in GetAnchoredAuxBodies, so both sides agree
    // on its layout.
    key = NoteKey(story, id);
    return true;
}

std::uint64_t CDocxDocumentInfo::NoteKey(int story, int id)
{
    // Story 2 and id 5 give 0x0000000200000005. Going through 32 unsigned bits keeps a negative id
    // from spreading its sign over the story: id -1 fills only the low half.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(story)) << 32 | static_cast<std::uint32_t>(id);
}

void RegisterDocxDocumentInfo()
{
    Korv::RegisterClass<CDocxDocumentInfo>(docxInfoClassName);
}

void UnregisterDocxDocumentInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CDocxDocumentInfo));
}
} // namespace OXml
