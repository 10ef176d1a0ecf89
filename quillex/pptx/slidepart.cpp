/*
 * Loads one slide-like part of a presentation and flattens its shape tree into a list that lookups
 * then search. The base constructor opens the XML and relationships and walks the tree; only
 * afterwards does the derived constructor check the root's name, so a file without p:cSld/p:spTree
 * already fails in the walk. Lookups by shape id and by placeholder scan the list in document
 * order, which decides between duplicates. Inheritance runs over the base-slide pointers, which
 * are null until set from outside, so GetMaster is meaningful only after that. The list holds XML
 * elements next to values copied from them at load.
 */
#include "pptx/slidepart.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/oxmlvaluetables.h"

#include <korv/exception.h>

#include <limits>

namespace OXml
{
namespace
{
constexpr const char16_t* commentsRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
constexpr long long emuPerPoint = 12700;

// Clamps before narrowing, since an offset in the file may be any 64-bit number. 1270000 gives
// 100, 19050 gives 1 and -19050 gives -1.
int EmuToPoints(long long emu)
{
    const long long points = emu / emuPerPoint; // toward zero
    if (points > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (points < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(points);
}
} // namespace

CSlidePart::CSlidePart(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder)
    : m_partId(partId), m_path(path), m_packageFolder(packageFolder),
      m_document(path, PresentationMLNamespaces, false),
      m_relationships(path, CRelationships::partLevel, packageFolder)
{
    // Asks the document directly: the member GetRoot would report an empty root as an internal
    // error, while here it is a fault of the file.
    const CXMLElement root = m_document.GetRoot();
    CheckFileData(!root.IsEmpty());
    CollectShapes(root.GetChild(u"p:cSld/p:spTree"));
}

CSlidePart::~CSlidePart() = default;

void CSlidePart::Save()
{
    m_document.Save();
    m_relationships.Save();
}

CXMLElement CSlidePart::GetRoot() const
{
    CXMLElement root = m_document.GetRoot();
    if (root.IsEmpty())
        KORV_INTERNAL_ERROR();
    return root;
}

void CSlidePart::CheckRoot(std::initializer_list<const char16_t*> names) const
{
    const Korv::CUnicodeString name = GetRoot().GetName();
    for (const char16_t* expected : names)
        if (name == expected)
            return;
    CheckFileData(false);
}

// Walks depth first, so a group's members take the group's place in the order. Elements of other
// names, such as the tree's own p:nvGrpSpPr, are passed over without error.
void CSlidePart::CollectShapes(const CXMLElement& tree)
{
    for (CXMLElement child = tree.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        const Korv::CUnicodeString name = child.GetName();
        if (name == u"p:sp")
            AddShape(child, u"p:nvSpPr", u"p:spPr/a:xfrm/a:off");
        else if (name == u"p:pic")
            AddShape(child, u"p:nvPicPr", u"p:spPr/a:xfrm/a:off");
        else if (name == u"p:graphicFrame")
            AddShape(child, u"p:nvGraphicFramePr", u"p:xfrm/a:off");
        else if (name == u"p:grpSp")
            CollectShapes(child); // members at their own offsets; the group's transform is not applied
    }
}

// GetChild is used for what must be there and FindChild for what may be absent. The offset path is
// passed in because a graphic frame has its p:xfrm directly, not inside p:spPr.
void CSlidePart::AddShape(const CXMLElement& element, const char16_t* properties, const char16_t* offset)
{
    CShapeEntry entry;
    entry.element = element;
    const CXMLElement nonVisual = element.GetChild(properties);
    entry.shapeId = nonVisual.GetChild(u"p:cNvPr").GetRequiredInt64Attribute(u"id");
    const CXMLElement placeholder = nonVisual.GetChild(u"p:nvPr").FindChild(u"p:ph");
    if (!placeholder.IsEmpty())
    {
        entry.hasPlaceholder = true;
        Korv::CUnicodeString type;
        // A missing type and one the value table does not know both count as obj.
        if (!placeholder.FindAttribute(u"type", type) || !GetPlaceholderTypeValue(type, entry.placeholderType))
            entry.placeholderType = placeholderObject;
        Korv::CUnicodeString index;
        // Parsed into a local, so an idx that is absent or no number leaves the entry's index at
        // 0.
        long long value = 0;
        if (placeholder.FindAttribute(u"idx", index) && index.Value(value, 10))
            entry.placeholderIndex = value;
    }
    const CXMLElement position = element.FindChild(offset);
    if (!position.IsEmpty())
    {
        entry.x = EmuToPoints(position.GetRequiredInt64Attribute(u"x"));
        entry.y = EmuToPoints(position.GetRequiredInt64Attribute(u"y"));
    }
    m_shapes.push_back(entry);
}

const CShapeEntry& CSlidePart::GetShape(long long shapeId) const
{
    for (const CShapeEntry& entry : m_shapes)
        if (entry.shapeId == shapeId)
            return entry;
    KORV_INTERNAL_ERROR();
}

const CShapeEntry* CSlidePart::FindPlaceholder(int type, long long index) const
{
    // Entries that are obj themselves are therefore never found, not even for an obj placeholder.
    const int searched = type == placeholderObject ? placeholderBody : type;
    const CShapeEntry* last = nullptr;
    for (const CShapeEntry& entry : m_shapes)
    {
        if (!entry.hasPlaceholder || entry.placeholderType != searched)
            continue;
        if (entry.placeholderIndex == index)
            return &entry;
        // Remembers the latest entry of the type as the fallback: with bodies of index 1 and 3, a
        // search for index 7 gives the one with 3.
        last = &entry;
    }
    if (last)
        return last;
    // Recurses once at most, as the second call searches for the title type, which has no further
    // fallback.
    if (searched == placeholderCenteredTitle || searched == placeholderSubtitle)
        return FindPlaceholder(placeholderTitle, index);
    return nullptr;
}

CMasterSlide* CSlidePart::GetMaster()
{
    CSlidePart* part = this;
    // Base slides run layout -> master at most; the bound only guards the walk.
    for (int step = 0; part->GetBaseSlide() && step < 8; ++step)
        part = part->GetBaseSlide();
    // Null when the walk ends at a part that is no master, for instance a slide whose base was
    // never set.
    return dynamic_cast<CMasterSlide*>(part);
}

CMasterSlide::CMasterSlide(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder)
    : CSlidePart(partId, path, packageFolder)
{
    CheckRoot({u"p:sldMaster", u"p:notesMaster", u"p:handoutMaster"});
}

CXMLElement CMasterSlide::GetListStyle(int kind) const
{
    const CXMLElement root = GetRoot();
    const Korv::CUnicodeString name = root.GetName();
    if (name == u"p:sldMaster")
    {
        // Either style may be absent from the file; the result is then an empty element, not an
        // error.
        if (kind == bodyStyle)
            return root.FindChild(u"p:txStyles/p:bodyStyle");
        if (kind == titleStyle)
            return root.FindChild(u"p:txStyles/p:titleStyle");
        KORV_INTERNAL_ERROR();
    }
    if (name == u"p:notesMaster")
        return root.FindChild(u"p:notesStyle");
    if (name == u"p:handoutMaster")
        return {};
    KORV_INTERNAL_ERROR();
}

CLayoutSlide::CLayoutSlide(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder)
    : CDerivedSlide(partId, path, packageFolder)
{
    CheckRoot({u"p:sldLayout"});
}

CNotesSlide::CNotesSlide(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder)
    : CDerivedSlide(partId, path, packageFolder)
{
    CheckRoot({u"p:notes"});
}

CPresentationSlide::CPresentationSlide(int partId, const Korv::CUnicodeString& path,
                                       const Korv::CUnicodeString& packageFolder)
    : CDerivedSlide(partId, path, packageFolder)
{
    CheckRoot({u"p:sld"});
    const Korv::CUnicodeString comments = GetRelationships().FindTargetByType(commentsRelationshipType);
    // Without a comments relationship the pointer stays null, and Save tests for that.
    if (!comments.IsEmpty())
        m_comments = std::make_unique<CCommentsPart>(comments);
}

CPresentationSlide::~CPresentationSlide() = default;

void CPresentationSlide::Save()
{
    if (m_comments)
        m_comments->Save();
    CSlidePart::Save();
}
} // namespace OXml
