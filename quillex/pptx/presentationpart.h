// A PresentationML package opened whole: the presentation part, every master, layout, slide and
// notes slide as slide parts numbered by part id, and the themes. Opening fails on the first
// structural fault; nothing is read later.
#pragma once

#include "drawingml/themepart.h"
#include "oxml/package.h"
#include "pptx/slidepart.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace OXml
{
extern const char16_t* const PresentationMainContentType;
extern const char16_t* const SlideShowMainContentType;

class CPresentationPart
{
public:
    // Loads the presentation part at the path and every part it leads to, in part-id order:
    // slide masters, notes master, handout master, the layouts of each master, slides, notes
    // slides. A wrong root, a relationship id of another type or none, a part (or a slide's
    // comments part) reached twice (by its canonical path) or a slide whose layout relationship leads to no loaded layout is
    // "ERR_QLX_FILE_CORRUPT"; a list entry without r:id "ERR_XML_ERROR"; a part file that is not
    // there the file error. Targets outside the package name no file.
    CPresentationPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder);
    ~CPresentationPart();
    CPresentationPart(const CPresentationPart&) = delete;
    CPresentationPart& operator=(const CPresentationPart&) = delete;

    int GetPartCount() const { return static_cast<int>(m_parts.size()); }
    // An id outside [0, count) is an internal error.
    CSlidePart* GetPart(int id) const;
    // The out arrays must be empty (internal error otherwise).
    void GetSlides(std::vector<CPresentationSlide*>& slides) const;
    void GetMasters(std::vector<CMasterSlide*>& masters) const;
    CMasterSlide* GetNotesMaster() const { return m_notesMaster; }
    CMasterSlide* GetHandoutMaster() const { return m_handoutMaster; }
    const CThemePart* GetMainTheme() const { return m_mainTheme; }
    // p:defaultTextStyle, or the empty handle.
    CXMLElement GetDefaultTextStyle() const { return m_defaultTextStyle; }

private:
    template <class T> T* CreatePart(const Korv::CUnicodeString& path);
    const CThemePart* FindOrCreateTheme(const CRelationships& relationships);
    void LoadMasters(const CXMLElement& root, const CRelationships& relationships);
    void LoadSlides(const CXMLElement& root, const CRelationships& relationships);

    Korv::CUnicodeString m_packageFolder;
    std::vector<std::unique_ptr<CSlidePart>> m_parts; // by part id
    std::vector<std::unique_ptr<CThemePart>> m_themes;
    const CThemePart* m_mainTheme = nullptr;
    std::vector<CPresentationSlide*> m_slides;
    std::vector<CMasterSlide*> m_masters;
    CMasterSlide* m_notesMaster = nullptr;
    CMasterSlide* m_handoutMaster = nullptr;
    // Keeps the presentation part's document alive for the default text style handle.
    std::unique_ptr<COXmlFileDocument> m_document;
    CXMLElement m_defaultTextStyle;
    std::unordered_map<Korv::CUnicodeString, CSlidePart*> m_partMap;        // canonical path -> part
    std::unordered_map<Korv::CUnicodeString, const CThemePart*> m_themeMap; // canonical path -> theme
    std::unordered_set<Korv::CUnicodeString> m_commentsPaths;               // canonical paths
};

// The theme a part's text uses: its master's, else the presentation's own, else none.
const CThemePart* GetPartTheme(CSlidePart& part, const CPresentationPart& presentation);

class CPptxPackage : public CPackage
{
public:
    // Opens the package of the kind (zip or single-file XML) and its presentation part, reached
    // through the package's officeDocument relationship.
    CPptxPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress = nullptr);
    // The same over zip bytes held in memory (the package an import kept), read in place.
    CPptxPackage(const void* zipBytes, size_t size, IProgressCallback* progress = nullptr);
    ~CPptxPackage() override;

    // Every slide part in part-id order, then the content types and package relationships. The
    // presentation part's own XML and the themes are never written.
    void SaveParts() override;
    Korv::CUnicodeString GetProgId() const override;

    CPresentationPart& GetPresentationPart() { return *m_presentation; }

private:
    void OpenPresentation();

    std::unique_ptr<CPresentationPart> m_presentation;
};
} // namespace OXml
