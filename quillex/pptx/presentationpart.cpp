/*
 * Opens a presentation package as a graph of linked part objects: masters, layouts, slides, notes
 * and themes. CPptxPackage finds the main part and builds a CPresentationPart, which owns the
 * other parts and links each to what it inherits from. Loading order matters: masters and layouts
 * come before slides, because a slide finds its layout among the parts already created. Slide
 * parts are kept unique by canonical path, while themes may be shared. On saving, the package has
 * each part save itself before the base class carries on.
 */
#include "pptx/presentationpart.h"

#include "drawingml/dmlparts.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <korv/exception.h>

namespace OXml
{
const char16_t* const PresentationMainContentType =
    u"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
const char16_t* const SlideShowMainContentType =
    u"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";

namespace
{
#define PPTX_RELATIONSHIP u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
constexpr const char16_t* slideMasterType = PPTX_RELATIONSHIP u"slideMaster";
constexpr const char16_t* notesMasterType = PPTX_RELATIONSHIP u"notesMaster";
constexpr const char16_t* handoutMasterType = PPTX_RELATIONSHIP u"handoutMaster";
constexpr const char16_t* slideLayoutType = PPTX_RELATIONSHIP u"slideLayout";
constexpr const char16_t* slideType = PPTX_RELATIONSHIP u"slide";
constexpr const char16_t* notesSlideType = PPTX_RELATIONSHIP u"notesSlide";
constexpr const char16_t* themeType = PPTX_RELATIONSHIP u"theme";
#undef PPTX_RELATIONSHIP

// The targets of a list's entries (p:sldMasterIdLst, p:sldLayoutIdLst, p:sldIdLst) in order.
std::vector<Korv::CUnicodeString> ListTargets(const CXMLElement& list, const CRelationships& relationships,
                                              const char16_t* type)
{
    std::vector<Korv::CUnicodeString> targets;
    // An absent list is not an error: a presentation without p:sldIdLst opens with no slides.
    if (list.IsEmpty())
        return targets;
    // The order of the entries becomes the order of the masters or slides, whatever numbers the
    // part names carry.
    for (CXMLElement entry = list.GetFirstChildElement(); !entry.IsEmpty(); entry = entry.GetNextSiblingElement())
    {
        const Korv::CUnicodeString id = entry.GetRequiredValue(u"r:id");
        // A target outside the package is a part that is not there.
        targets.push_back(RequirePartFile(relationships.GetPartTarget(id, type), id));
    }
    return targets;
}
} // namespace

CPresentationPart::CPresentationPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder)
    : m_packageFolder(packageFolder)
{
    m_document = std::make_unique<COXmlFileDocument>(RequirePartFile(path, u"officeDocument"),
                                                     PresentationMLNamespaces, false);
    const CRelationships relationships(path, CRelationships::partLevel, packageFolder);
    const CXMLElement root = m_document->GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == u"p:presentation");
    // May be empty when the presentation has no such element; a style made from it then has empty
    // formats.
    m_defaultTextStyle = root.FindChild(u"p:defaultTextStyle");
    LoadMasters(root, relationships);
    LoadSlides(root, relationships);

    // Themes: the presentation's own, then each master's, shared by canonical path.
    m_mainTheme = FindOrCreateTheme(relationships);
    // A copy, so that the notes and handout masters get their themes without showing up among the
    // masters that GetMasters returns.
    std::vector<CMasterSlide*> masters = m_masters;
    for (CMasterSlide* master : {m_notesMaster, m_handoutMaster})
        if (master)
            masters.push_back(master);
    for (CMasterSlide* master : masters)
        master->SetTheme(FindOrCreateTheme(master->GetRelationships()));
}

CPresentationPart::~CPresentationPart() = default;

// Creation order fixes the part ids: slide masters, notes master, handout master, layouts, slides,
// then notes slides. With one master, a notes master, no handout master and two layouts, the ids
// are 0, 1, 2 and 3, and the first slide gets 4.
void CPresentationPart::LoadMasters(const CXMLElement& root, const CRelationships& relationships)
{
    for (const Korv::CUnicodeString& target :
         ListTargets(root.FindChild(u"p:sldMasterIdLst"), relationships, slideMasterType))
        m_masters.push_back(CreatePart<CMasterSlide>(target));
    const Korv::CUnicodeString notesMaster = relationships.FindTargetByType(notesMasterType);
    if (!notesMaster.IsEmpty())
        m_notesMaster = CreatePart<CMasterSlide>(notesMaster);
    const Korv::CUnicodeString handoutMaster = relationships.FindTargetByType(handoutMasterType);
    if (!handoutMaster.IsEmpty())
        m_handoutMaster = CreatePart<CMasterSlide>(handoutMaster);
    for (CMasterSlide* master : m_masters)
        for (const Korv::CUnicodeString& target :
             ListTargets(master->GetRoot().FindChild(u"p:sldLayoutIdLst"), master->GetRelationships(),
                         slideLayoutType))
        {
            // A layout named by two masters fails in CreatePart, since each layout has one base
            // slide.
            CLayoutSlide* layout = CreatePart<CLayoutSlide>(target);
            layout->SetBaseSlide(master);
            master->AddLayout(layout);
        }
}

// Works in three passes: create all slides in list order, link each to its layout, then create the
// notes. The notes therefore get ids after those of all slides.
void CPresentationPart::LoadSlides(const CXMLElement& root, const CRelationships& relationships)
{
    for (const Korv::CUnicodeString& target : ListTargets(root.FindChild(u"p:sldIdLst"), relationships, slideType))
    {
        CPresentationSlide* slide = CreatePart<CPresentationSlide>(target);
        // A comments part is saved by its slide: like a part, it belongs to one.
        if (const CCommentsPart* comments = slide->GetCommentsPart())
            CheckFileData(m_commentsPaths.insert(CanonicalizePath(comments->GetPath())).second);
        m_slides.push_back(slide);
    }
    for (CPresentationSlide* slide : m_slides)
    {
        const Korv::CUnicodeString layoutPath = slide->GetRelationships().FindTargetByType(slideLayoutType);
        // A slide without a layout relationship is accepted and keeps no base slide from here.
        if (layoutPath.IsEmpty())
            continue;
        auto found = m_partMap.find(CanonicalizePath(layoutPath));
        // The layout is looked up and not created, so it must already have been loaded through a
        // master's list. One that no master lists counts as damaged data.
        CheckFileData(found != m_partMap.end());
        // The map holds parts of several kinds, and the relationship could lead to one that is not
        // a layout.
        auto* layout = dynamic_cast<CLayoutSlide*>(found->second);
        CheckFileData(layout != nullptr);
        slide->SetBaseSlide(layout);
    }
    for (CPresentationSlide* slide : m_slides)
    {
        const Korv::CUnicodeString notesPath = slide->GetRelationships().FindTargetByType(notesSlideType);
        if (notesPath.IsEmpty())
            continue;
        // Two slides that point to the same notes part fail here, because CreatePart accepts a
        // path once.
        CNotesSlide* notes = CreatePart<CNotesSlide>(notesPath);
        // Null when the presentation has no notes master.
        notes->SetBaseSlide(m_notesMaster);
        slide->SetNotesSlide(notes);
    }
}

template <class T> T* CPresentationPart::CreatePart(const Korv::CUnicodeString& path)
{
    // Two spellings of one file would give two part objects, and the later save would overwrite
    // the earlier's edits: a part is reached once, by its canonical path.
    const Korv::CUnicodeString canonical = CanonicalizePath(path);
    CheckFileData(m_partMap.find(canonical) == m_partMap.end());
    // The count before the push becomes the id, and so the index that GetPart uses.
    auto part = std::make_unique<T>(GetPartCount(), path, m_packageFolder);
    T* created = part.get();
    // The vector owns the part through a pointer, so the raw pointers kept in the map, the lists
    // and the links stay valid when the vector grows.
    m_parts.push_back(std::move(part));
    m_partMap.emplace(canonical, created);
    return created;
}

// Unlike CreatePart, this returns the existing object when a path comes up again, so masters with
// the same theme part share one CThemePart. Null means that there is no theme relationship.
const CThemePart* CPresentationPart::FindOrCreateTheme(const CRelationships& relationships)
{
    const Korv::CUnicodeString path = relationships.FindTargetByType(themeType);
    if (path.IsEmpty())
        return nullptr;
    const Korv::CUnicodeString canonical = CanonicalizePath(path);
    auto found = m_themeMap.find(canonical);
    if (found != m_themeMap.end())
        return found->second;
    m_themes.push_back(std::make_unique<CThemePart>(path));
    m_themeMap.emplace(canonical, m_themes.back().get());
    return m_themes.back().get();
}

CSlidePart* CPresentationPart::GetPart(int id) const
{
    if (id < 0 || id >= GetPartCount())
        KORV_INTERNAL_ERROR();
    return m_parts[static_cast<size_t>(id)].get();
}

void CPresentationPart::GetSlides(std::vector<CPresentationSlide*>& slides) const
{
    // The caller must pass an empty vector. The pointers it receives are still owned by the
    // presentation.
    if (!slides.empty())
        KORV_INTERNAL_ERROR();
    slides = m_slides;
}

void CPresentationPart::GetMasters(std::vector<CMasterSlide*>& masters) const
{
    if (!masters.empty())
        KORV_INTERNAL_ERROR();
    masters = m_masters;
}

// Prefers the theme of the part's master and falls back to the presentation's own, for instance
// when the part has no master. The result is null if neither exists.
const CThemePart* GetPartTheme(CSlidePart& part, const CPresentationPart& presentation)
{
    const CMasterSlide* master = part.GetMaster();
    return master && master->GetTheme() ? master->GetTheme() : presentation.GetMainTheme();
}

CPptxPackage::CPptxPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress)
    : CPackage(path, kind, progress)
{
    // Runs after the base constructor, since it needs the package relationships and the folder.
    OpenPresentation();
}

CPptxPackage::CPptxPackage(const void* zipBytes, size_t size, IProgressCallback* progress)
    : CPackage(zipBytes, size, progress)
{
    OpenPresentation();
}

void CPptxPackage::OpenPresentation()
{
    const Korv::CUnicodeString main = GetPackageRelationships().FindTargetByType(OfficeDocumentRelationshipType);
    try
    {
        m_presentation = std::make_unique<CPresentationPart>(main, GetFolder());
    }
    catch (const Korv::CFileException& e)
    {
        CheckPartFileError(e); // a part missing or unreadable in the package is damage
        // Reached when CheckPartFileError does not throw an error of its own; the original
        // exception then goes on unchanged.
        throw;
    }
}

CPptxPackage::~CPptxPackage()
{
    m_presentation.reset(); // before the base deletes the folder
}

void CPptxPackage::SaveParts()
{
    // Goes through the parts by id, which does not include the themes, as those are kept in a
    // separate list.
    for (int id = 0; id < m_presentation->GetPartCount(); ++id)
        m_presentation->GetPart(id)->Save();
    CPackage::SaveParts();
}

Korv::CUnicodeString CPptxPackage::GetProgId() const
{
    return u"PowerPoint.Show";
}
} // namespace OXml
