/*
 * Answers a host's questions about an imported document by reading marks on blocks and aux bodies.
 * For a page's header or footer it climbs from the given block to the enclosing section and picks
 * the section's aux body whose slot number suits the page. For a place in the text it takes the
 * attribute pattern there and turns note anchors, comment anchors and the picture into keys of
 * part kind and index, which are looked up in m_parts. A missing body gives null or adds nothing,
 * while an attribute of an unexpected type raises an internal error.
 */
#include "rtf/rtfdocumentinfo.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "rtf/rtfstorage.h"
#include "word/footnoteanchor.h"
#include "word/wordstorages.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <typeinfo>
#include <unordered_set>

namespace Rtf
{
namespace
{
constexpr const char16_t* wordArtStringPrefix = u"ZVK.Qlx.Rtf.WA.";

// Header indexes: first page, even page, other pages.
struct CPageIndexes
{
    int first;
    int even;
    int other;
};
// The numbers are the values stored under headerFooterSlotAttributeName. With facing pages, page 2
// looks for slot 0 as header and slot 2 as footer; without them it looks for 1 and 3.
constexpr CPageIndexes headerIndexes{4, 0, 1};
constexpr CPageIndexes footerIndexes{5, 2, 3};

Text::IBlock* FindSection(Text::IBlock* block)
{
    // The search starts at the parent, so a block that is itself a section is not its own answer.
    // Ancestors with another kind of storage are passed over.
    for (Text::IBlock* b = block->GetParent(); b; b = b->GetParent())
        if (auto* storage = dynamic_cast<CBlockStorage*>(b->GetAttribute(Quillex::rtfBlockStorageClassName)))
            if (storage->kind == bkSection)
                return b;
    return nullptr;
}

Text::IBlock* PageBody(Text::IBlock* block, int page, const CPageIndexes& indexes)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    Text::IBlock* section = FindSection(block);
    if (!section)
        return nullptr;
    // A slot that the section lacks is not replaced by another one: if page 1 finds no body with
    // the first-page slot, the result is null even when a plain header exists.
    int wanted = indexes.other;
    if (page == 1)
        wanted = indexes.first;
    else if (page % 2 == 0 && Quillex::HasMarkAttribute(block->GetDocument(), Quillex::facingPagesAttributeName))
        wanted = indexes.even;
    for (int i = 0; i < section->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = section->GetAuxBody(i);
        if (!body)
            KORV_INTERNAL_ERROR();
        Korv::IObject* value = body->GetAttribute(Quillex::headerFooterSlotAttributeName);
        // Aux bodies without a slot serve other purposes and are skipped.
        if (!value)
            continue;
        auto* index = dynamic_cast<Quillex::CIntStorage*>(value);
        if (!index)
            KORV_INTERNAL_ERROR();
        if (index->value == wanted)
            return body;
    }
    return nullptr;
}

// Appends the bodies it finds to the caller's array without clearing it. It holds references to
// the array and the index, so it must not outlive them; m_visited lasts for one collector, so a
// new query needs a new one.
class CBodyCollector
{
public:
    using CPartIndex = Quillex::CAuxBodyIndex<std::uint64_t, CRtfDocumentInfo::CAuxPartKeyOf>;

    CBodyCollector(Text::ITextDocument* document, const CPartIndex& parts,
                   Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies)
        : m_document(document), m_parts(parts), m_bodies(bodies)
    {
    }
    // The first body of that part.
    void AddPart(int partKind, int index)
    {
        const std::vector<Text::IAuxBody*> found =
            m_parts.Find(*m_document, CRtfDocumentInfo::AuxPartKey(partKind, index));
        if (!found.empty())
            m_bodies.Add(Korv::CPtr<Text::IAuxBody>(found.front()));
    }
    void AddCut(std::int32_t kind, std::int32_t id)
    {
        // An id of -1 means that nothing is attached. Picture cuts have no aux body to report, and
        // any further unknown kind is an internal error.
        if (id == -1 || kind == ckPicture)
            return;
        if (kind == ckShapeText)
            AddPart(apShapeText, id);
        else if (kind == ckWordArt)
        {
            // WordArt text is found by name, not through the part index: id 7 gives
            // "ZVK.Qlx.Rtf.WA.7".
            Text::IAuxBody* body =
                Quillex::FindAuxStringIn(m_document->GetBody(), wordArtStringPrefix + Korv::UnicodeStr(id));
            if (body)
                m_bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
        }
        else
            KORV_INTERNAL_ERROR();
    }
    void AddImage(Korv::IObject* image)
    {
        // A loaded document may link pictures in a ring: each is visited once.
        if (!image || !m_visited.insert(image).second)
            return;
        // A shape yields the bodies of its cuts first and then those of its picture; a dual
        // picture yields its own cut and then its alternative. The recursion ends at a null or an
        // already visited image.
        if (auto* shape = dynamic_cast<CShapeStorage*>(image))
        {
            for (const CShapeCut& cut : shape->cuts)
                AddCut(cut.kind, cut.id);
            AddImage(shape->picture.Get());
        }
        else if (auto* picture = dynamic_cast<CPictureStorage*>(image))
        {
            AddCut(picture->cutKind, picture->wordArtId);
            if (auto* dual = dynamic_cast<CDualPictureStorage*>(picture))
                AddImage(dual->alternative.Get());
        }
    }

private:
    Text::ITextDocument* m_document;
    const CPartIndex& m_parts;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>>& m_bodies;
    std::unordered_set<const Korv::IObject*> m_visited;
};
} // namespace

Text::IAuxBody* FindAuxPartBody(Text::ITextDocument* document, int partKind, int index)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
    Text::IBody* main = document->GetBody();
    const std::uint64_t wanted = CRtfDocumentInfo::AuxPartKey(partKind, index);
    // Scans the main body's aux bodies one by one instead of using an index, so it needs no
    // CRtfDocumentInfo object. The first match wins.
    for (int i = 0; i < main->GetAuxBodyCount(); ++i)
    {
        std::uint64_t key = 0;
        if (CRtfDocumentInfo::CAuxPartKeyOf()(main->GetAuxBody(i), key) && key == wanted)
            return main->GetAuxBody(i);
    }
    return nullptr;
}

std::uint64_t CRtfDocumentInfo::AuxPartKey(int partKind, int index)
{
    // The kind fills the upper 32 bits and the index the lower: kind 4 with index 7 gives
    // 0x0000000400000007. Going through uint32_t keeps a negative index from spreading its sign
    // bits over the kind.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(partKind)) << 32 | static_cast<std::uint32_t>(index);
}

bool CRtfDocumentInfo::CAuxPartKeyOf::operator()(Text::IAuxBody* body, std::uint64_t& key) const
{
    if (!body)
        KORV_INTERNAL_ERROR();
    // The comment mark takes precedence over the general part mark. Without either the function
    // returns false and leaves key untouched.
    Korv::IObject* value = body->GetAttribute(Quillex::commentPartAttributeName);
    if (!value)
        value = body->GetAttribute(Quillex::auxPartStorageClassName);
    if (!value)
        return false;
    auto* part = dynamic_cast<Quillex::CAuxPartStorage*>(value);
    if (!part)
        KORV_INTERNAL_ERROR();
    key = AuxPartKey(part->GetPartKind(), part->GetIndex());
    return true;
}

Text::IBlock* CRtfDocumentInfo::GetPageHeader(Text::IBlock* block, int page) const
{
    return PageBody(block, page, headerIndexes);
}

Text::IBlock* CRtfDocumentInfo::GetPageFooter(Text::IBlock* block, int page) const
{
    return PageBody(block, page, footerIndexes);
}

void CRtfDocumentInfo::GetAnchoredAuxBodies(Text::ITextPosition* position,
                                            Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                                            Text::IAttributePattern* pattern) const
{
    if (!position || !position->GetParagraph())
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = position->GetParagraph()->GetDocument();
    if (!document)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::IAttributePattern> held(pattern);
    // A pattern passed by the caller is used as it is; the one at the position is fetched only
    // when none was given.
    if (!held)
        held = document->GetAttributePatternAt(position);
    if (!held)
        KORV_INTERNAL_ERROR();
    // Earlier contents of the array are dropped. The new order is footnotes, endnotes, comments,
    // then the bodies of the picture.
    bodies.RemoveAll();
    CBodyCollector collector(document, m_parts, bodies);
    Korv::CArray<Korv::CPtr<Korv::IObject>> values;
    const struct
    {
        const char16_t* name;
        int partKind;
    } notes[] = {{Quillex::footnoteAnchorClassName, apFootnote}, {Quillex::endnoteAnchorAttributeName, apEndnote}};
    for (const auto& note : notes)
    {
        values.RemoveAll();
        held->GetObjectAttributeValues(values, note.name);
        for (const Korv::CPtr<Korv::IObject>& value : values)
        {
            auto* anchor = dynamic_cast<Quillex::CFootnoteAnchor*>(value.Get());
            if (!anchor)
                KORV_INTERNAL_ERROR();
            collector.AddPart(note.partKind, anchor->GetNoteNumber());
        }
    }
    values.RemoveAll();
    held->GetObjectAttributeValues(values, Quillex::commentAnchorAttributeName);
    for (const Korv::CPtr<Korv::IObject>& value : values)
    {
        auto* index = dynamic_cast<Quillex::CIntStorage*>(value.Get());
        if (!index)
            KORV_INTERNAL_ERROR();
        collector.AddPart(apComment, index->value);
    }
    if (Text::IPicture* picture = held->GetPicture())
        collector.AddImage(picture->GetImage());
}

void CRtfDocumentInfo::Serialize(Korv::CArchive& ar)
{
    // Just a version number is written; m_parts is not part of the archive.
    ar.SerializeVersion(0);
}

void RegisterRtfDocumentInfo()
{
    Korv::RegisterClass<CRtfDocumentInfo>(rtfDocumentInfoClassName);
}

void UnregisterRtfDocumentInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CRtfDocumentInfo));
}
} // namespace Rtf
