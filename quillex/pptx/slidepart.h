// The parts of a PresentationML package that carry a shape tree (slide masters, notes and handout
// masters, layouts, slides, notes slides). Each keeps its XML open for the package's life and
// lists its shapes once, at load, with what the importer and exporter need of them.
#pragma once

#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/relationships.h"
#include "pptx/commentspart.h"

#include <korv/array.h>
#include <korv/string.h>

#include <memory>
#include <vector>

namespace OXml
{
class CThemePart;
class CMasterSlide;

// Placeholder types as p:ph "type" names them (the value table of OXml::GetPlaceholderTypeValue).
enum TPlaceholderType
{
    placeholderTitle = 0,
    placeholderBody = 1,
    placeholderCenteredTitle = 2,
    placeholderSubtitle = 3,
    placeholderDate = 4,
    placeholderSlideNumber = 5,
    placeholderFooter = 6,
    placeholderHeader = 7,
    placeholderObject = 8,
    placeholderLast = 15,
};

// One p:sp, p:pic or p:graphicFrame of a shape tree.
struct CShapeEntry
{
    CXMLElement element;
    long long shapeId = 0;
    bool hasPlaceholder = false;
    int placeholderType = placeholderObject;
    long long placeholderIndex = 0;
    // The offset in points, truncated toward zero; both 0 when the shape states none.
    int x = 0;
    int y = 0;
};

class CSlidePart
{
public:
    // Opens the part's XML (a missing file is the file error, malformed XML "ERR_XML_ERROR") and
    // relationships, and lists the shapes. No root is "ERR_QLX_FILE_CORRUPT"; a shape tree,
    // p:cNvPr, id or p:nvPr that is missing, or an id or offset that is not a decimal integer,
    // "ERR_XML_ERROR".
    CSlidePart(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder);
    virtual ~CSlidePart();
    CSlidePart(const CSlidePart&) = delete;
    CSlidePart& operator=(const CSlidePart&) = delete;

    virtual CSlidePart* GetBaseSlide() const { return nullptr; }
    // The XML, then the relationships when they changed.
    virtual void Save();

    int GetPartId() const { return m_partId; }
    const Korv::CUnicodeString& GetPath() const { return m_path; }
    CXMLElement GetRoot() const;
    CRelationships& GetRelationships() { return m_relationships; }
    const CRelationships& GetRelationships() const { return m_relationships; }
    const std::vector<CShapeEntry>& GetShapes() const { return m_shapes; }
    // The first entry of the id; none is an internal error.
    const CShapeEntry& GetShape(long long shapeId) const;
    // What a placeholder of the type and index inherits from in this part: the entry of the same
    // type (obj looks for body) and index, else the last entry of that type, else for a centred
    // title or a subtitle the title's; null when none.
    const CShapeEntry* FindPlaceholder(int type, long long index) const;
    // The part at the top of the base-slide chain when it is a master (a master is its own).
    CMasterSlide* GetMaster();

protected:
    // "ERR_QLX_FILE_CORRUPT" unless the root has one of the names.
    void CheckRoot(std::initializer_list<const char16_t*> names) const;
    const Korv::CUnicodeString& GetPackageFolder() const { return m_packageFolder; }

private:
    void CollectShapes(const CXMLElement& tree);
    void AddShape(const CXMLElement& element, const char16_t* properties, const char16_t* offset);

    int m_partId;
    Korv::CUnicodeString m_path;
    Korv::CUnicodeString m_packageFolder;
    COXmlFileDocument m_document;
    CRelationships m_relationships;
    std::vector<CShapeEntry> m_shapes;
};

class CLayoutSlide;

class CMasterSlide : public CSlidePart
{
public:
    static constexpr int bodyStyle = 0;
    static constexpr int titleStyle = 1;

    // A root other than p:sldMaster, p:notesMaster or p:handoutMaster is "ERR_QLX_FILE_CORRUPT".
    CMasterSlide(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder);

    // A slide master's p:txStyles/p:bodyStyle or p:titleStyle (another kind is an internal error),
    // a notes master's p:notesStyle whatever the kind, nothing for a handout master.
    CXMLElement GetListStyle(int kind) const;
    const CThemePart* GetTheme() const { return m_theme; }
    void SetTheme(const CThemePart* theme) { m_theme = theme; }
    const std::vector<CLayoutSlide*>& GetLayouts() const { return m_layouts; }
    void AddLayout(CLayoutSlide* layout) { m_layouts.push_back(layout); }

private:
    const CThemePart* m_theme = nullptr;
    std::vector<CLayoutSlide*> m_layouts; // owned by the presentation part
};

// A part whose base slide the presentation part sets after loading.
class CDerivedSlide : public CSlidePart
{
public:
    using CSlidePart::CSlidePart;
    CSlidePart* GetBaseSlide() const override { return m_base; }
    void SetBaseSlide(CSlidePart* base) { m_base = base; }

private:
    CSlidePart* m_base = nullptr;
};

class CLayoutSlide : public CDerivedSlide
{
public:
    // The root must be p:sldLayout.
    CLayoutSlide(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder);
};

class CNotesSlide : public CDerivedSlide
{
public:
    // The root must be p:notes.
    CNotesSlide(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder);
};

class CPresentationSlide : public CDerivedSlide
{
public:
    // The root must be p:sld; the comments part its relationships name is loaded with it.
    CPresentationSlide(int partId, const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder);
    ~CPresentationSlide() override;

    // The comments first.
    void Save() override;
    CNotesSlide* GetNotesSlide() const { return m_notes; }
    void SetNotesSlide(CNotesSlide* notes) { m_notes = notes; }
    CCommentsPart* GetCommentsPart() const { return m_comments.get(); }

private:
    CNotesSlide* m_notes = nullptr; // owned by the presentation part
    std::unique_ptr<CCommentsPart> m_comments;
};

} // namespace OXml
