#include "docx/docxpackage.h"

#include "docx/wmlthemefonts.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

namespace OXml
{
#define QLX_OFFICE_RELATIONSHIP(name) u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" name
const char16_t* const WordMainPartContentType =
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
const char16_t* const WordStylesContentType = u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
const char16_t* const WordNumberingContentType =
    u"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";
const char16_t* const StylesRelationshipType = QLX_OFFICE_RELATIONSHIP(u"styles");
const char16_t* const NumberingRelationshipType = QLX_OFFICE_RELATIONSHIP(u"numbering");
const char16_t* const FootnotesRelationshipType = QLX_OFFICE_RELATIONSHIP(u"footnotes");
const char16_t* const EndnotesRelationshipType = QLX_OFFICE_RELATIONSHIP(u"endnotes");
const char16_t* const CommentsRelationshipType = QLX_OFFICE_RELATIONSHIP(u"comments");
const char16_t* const ThemeRelationshipType = QLX_OFFICE_RELATIONSHIP(u"theme");
#undef QLX_OFFICE_RELATIONSHIP

CDocxPackage::CDocxPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress)
    : CPackage(path, kind, progress)
{
    m_mainPartPath = GetPackageRelationships().FindTargetByType(OfficeDocumentRelationshipType);
    // Without a main part there is no folder to put styles and numbering in.
    CheckFileData(!m_mainPartPath.IsEmpty());
    OpenParts(true);
}

CDocxPackage::CDocxPackage()
{
    m_mainPartPath = CreatePart(GetPackageRelationships(), u"word/document.xml", OfficeDocumentRelationshipType,
                                WordMainPartContentType);
    OpenParts(false);
}

CDocxPackage::~CDocxPackage() = default;

void CDocxPackage::OpenParts(bool existing)
{
    m_mainPartRelationships = std::make_unique<CRelationships>(m_mainPartPath, CRelationships::partLevel, m_folder);
    m_missingStyles = {StylesRelationshipType, WordStylesContentType, u"styles.xml"};
    m_missingNumbering = {NumberingRelationshipType, WordNumberingContentType, u"numbering.xml"};
    if (!existing)
    {
        // A new package always has both.
        m_stylesPart = std::make_unique<CDocxStylesPart>(GetOrCreatePart(
            m_missingStyles.relationshipType, m_missingStyles.contentType, m_missingStyles.relativeName));
        m_numberingPart = std::make_unique<CDocxNumberingsPart>(GetOrCreatePart(
            m_missingNumbering.relationshipType, m_missingNumbering.contentType, m_missingNumbering.relativeName));
    }
    else
    {
        m_stylesPart = std::make_unique<CDocxStylesPart>(FindOrPlacePart(m_missingStyles));
        m_numberingPart = std::make_unique<CDocxNumberingsPart>(FindOrPlacePart(m_missingNumbering));
        m_footnotesPart = OpenNotesPart(FootnotesRelationshipType, u"w:footnotes", u"w:footnote");
        m_endnotesPart = OpenNotesPart(EndnotesRelationshipType, u"w:endnotes", u"w:endnote");
        m_commentsPart = OpenNotesPart(CommentsRelationshipType, u"w:comments", u"w:comment");
        m_themePartPath = m_mainPartRelationships->FindTargetByType(ThemeRelationshipType);
    }
    m_format = std::make_unique<CWmlFormat>(m_stylesPart.get(), nullptr);
    if (!m_themePartPath.IsEmpty())
        SetThemeFonts(std::make_unique<CWmlThemeFonts>(m_themePartPath));
}

std::unique_ptr<CDocxNotesPart> CDocxPackage::OpenNotesPart(const Korv::CUnicodeString& type, const char16_t* root,
                                                            const char16_t* item) const
{
    const Korv::CUnicodeString path = m_mainPartRelationships->FindTargetByType(type);
    if (path.IsEmpty())
        return nullptr;
    return std::make_unique<CDocxNotesPart>(path, root, item, m_folder);
}

void CDocxPackage::SetThemeFonts(std::unique_ptr<IWmlThemeFonts> theme)
{
    auto format = std::make_unique<CWmlFormat>(m_stylesPart.get(), theme.get());
    m_theme = std::move(theme);
    m_format = std::move(format);
}

Korv::CUnicodeString CDocxPackage::GetOrCreatePart(const Korv::CUnicodeString& relationshipType,
                                                   const Korv::CUnicodeString& contentType,
                                                   const Korv::CUnicodeString& relativeName)
{
    const Korv::CUnicodeString path = m_mainPartRelationships->FindTargetByType(relationshipType);
    if (!path.IsEmpty())
        return path;
    return CreatePart(*m_mainPartRelationships, relativeName, relationshipType, contentType);
}

Korv::CUnicodeString CDocxPackage::FindOrPlacePart(CMissingPart& part)
{
    const Korv::CUnicodeString found = m_mainPartRelationships->FindTargetByType(part.relationshipType);
    if (!found.IsEmpty())
        return found;
    // A name taken by a part nothing relates is refused now, as creating the part would be.
    const Korv::CUnicodeString path = PlacePart(*m_mainPartRelationships, part.relativeName);
    part.missing = true;
    return path;
}

void CDocxPackage::CreateIfFilled(CMissingPart& part, const COXmlFileDocument& document)
{
    if (!part.missing || document.GetRoot().GetFirstChildElement().IsEmpty())
        return;
    CreatePart(*m_mainPartRelationships, part.relativeName, part.relationshipType, part.contentType);
    part.missing = false;
}

void CDocxPackage::SaveParts()
{
    CreateIfFilled(m_missingStyles, m_stylesPart->GetDocument());
    CreateIfFilled(m_missingNumbering, m_numberingPart->GetDocument());
    m_mainPartRelationships->Save();
    // A part loaded and left alone keeps its bytes, markup that loading dropped included.
    if (m_stylesPart->IsChanged() && !m_missingStyles.missing)
        m_stylesPart->GetDocument().Save();
    if (m_numberingPart->IsChanged() && !m_missingNumbering.missing)
        m_numberingPart->GetDocument().Save();
    for (CDocxNotesPart* part : {m_footnotesPart.get(), m_endnotesPart.get(), m_commentsPart.get()})
        if (part)
        {
            if (part->IsChanged())
                part->GetDocument().Save();
            part->GetRelationships().Save();
        }
    CPackage::SaveParts();
}

Korv::CUnicodeString CDocxPackage::GetProgId() const
{
    return u"Word.Document";
}
} // namespace OXml
