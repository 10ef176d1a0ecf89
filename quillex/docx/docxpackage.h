// A WordprocessingML package: the main part found through the package relationships, and beside
// it the styles, numbering, notes and comments parts as documents in memory, with the formatting
// context over styles and theme. The main part itself is streamed by the reader and rewritten by
// the writer; it is not held here.
#pragma once

#include "docx/docxnotespart.h"
#include "docx/docxnumberingspart.h"
#include "docx/docxstylespart.h"
#include "docx/wmlformat.h"
#include "oxml/package.h"

#include <memory>
#include <set>

namespace Quillex
{
class IMetadataInfo;
class CMetadataInfo;
}

namespace OXml
{
// The kept source package of an imported document, as the document's attribute.
inline constexpr const char16_t* docxPackageAttributeName = u"ZVK.Qlx.Docx.Package";

extern const char16_t* const WordMainPartContentType;
extern const char16_t* const WordStylesContentType;
extern const char16_t* const WordNumberingContentType;
extern const char16_t* const StylesRelationshipType;
extern const char16_t* const NumberingRelationshipType;
extern const char16_t* const FootnotesRelationshipType;
extern const char16_t* const EndnotesRelationshipType;
extern const char16_t* const CommentsRelationshipType;
extern const char16_t* const ThemeRelationshipType;
extern const char16_t* const HeaderRelationshipType;
extern const char16_t* const FooterRelationshipType;
extern const char16_t* const SettingsRelationshipType;
extern const char16_t* const FontTableRelationshipType;
extern const char16_t* const CorePropertiesRelationshipType;
extern const char16_t* const ExtendedPropertiesRelationshipType;

class CDocxPackage : public CPackage
{
public:
    // Opens a package file of the kind (zip or flat). A missing styles or numbering part starts
    // empty beside the main part and comes into being only when SaveParts finds something in it;
    // no main part is "ERR_QLX_FILE_CORRUPT".
    CDocxPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress = nullptr);
    // The same for a zip package in memory.
    CDocxPackage(const void* zipBytes, size_t size, IProgressCallback* progress = nullptr);
    // A new package with a main part "word/document.xml" (not written here), styles and numbering.
    CDocxPackage();
    ~CDocxPackage() override;

    // Writes the main part's relationships, the styles, numbering and notes documents that this run
    // created or changed (untouched ones keep their bytes), then the package's own files. A styles
    // or numbering part the source lacked is related and typed only when it holds a definition, so
    // an unchanged package keeps its main relationships.
    void SaveParts() override;
    Korv::CUnicodeString GetProgId() const override;

    // The part the main part's relationships name for the type, or a new one of the relative name.
    Korv::CUnicodeString GetOrCreatePart(const Korv::CUnicodeString& relationshipType,
                                         const Korv::CUnicodeString& contentType,
                                         const Korv::CUnicodeString& relativeName);

    const Korv::CUnicodeString& GetMainPartPath() const { return m_mainPartPath; }
    CRelationships& GetMainPartRelationships() { return *m_mainPartRelationships; }
    CDocxStylesPart& GetStylesPart() { return *m_stylesPart; }
    CDocxNumberingsPart& GetNumberingPart() { return *m_numberingPart; }
    // Null when the main part names none.
    CDocxNotesPart* GetFootnotesPart() { return m_footnotesPart.get(); }
    CDocxNotesPart* GetEndnotesPart() { return m_endnotesPart.get(); }
    CDocxNotesPart* GetCommentsPart() { return m_commentsPart.get(); }
    // The theme part's file, empty when the main part names none. Its fonts reach the formatting
    // context through SetThemeFonts.
    const Korv::CUnicodeString& GetThemePartPath() const { return m_themePartPath; }
    void SetThemeFonts(std::unique_ptr<IWmlThemeFonts> theme);
    const CWmlFormat& GetFormat() const { return *m_format; }

    // Writing side.
    // The notes part of the story kind (1 comments, 2 endnotes, 3 footnotes). One the package
    // lacks is made, related and typed; a footnotes or endnotes part starts with the separator
    // items readers expect at ids -1 and 0.
    CDocxNotesPart& GetOrCreateNotesPart(int storyKind);
    // A new header or footer part related from the main part: its file, its relationship id in id.
    Korv::CUnicodeString CreateHeaderFooterPart(bool header, Korv::CUnicodeString& id);
    // The file of a new part related from the package (or from the main part) and typed, or empty
    // when a part of the relationship type or a file of the name is there already.
    Korv::CUnicodeString CreatePartIfMissing(bool fromPackage, const Korv::CUnicodeString& relationshipType,
                                             const Korv::CUnicodeString& contentType,
                                             const Korv::CUnicodeString& relativeName);
    // Reads the extended and core properties parts into info (null: only checks them) when the
    // package has both; answers whether one was read. A part that cannot be read (a DTD, which is
    // never loaded, malformed XML, a part that is missing) is taken out of the package, with a
    // warning when asked; the text does not depend on it.
    bool ReadPropertyParts(Quillex::CMetadataInfo* info, bool warn);
    // Called on a kept package before anything is written: what it must not pass on is left out.
    // An XML part with a document type declaration goes (the parts held here are written again
    // from their loaded trees, which hold none), and so does every relationship to a part that
    // went or whose internal target escapes the package.
    void DropUnsafeKeptParts();

private:
    // A styles or numbering part the opened package lacks: its relationship and content type wait
    // until a definition is written into it.
    struct CMissingPart
    {
        Korv::CUnicodeString relationshipType;
        Korv::CUnicodeString contentType;
        Korv::CUnicodeString relativeName;
        bool missing = false;
    };

    void OpenExisting();
    void OpenParts(bool existing);
    Korv::CUnicodeString FindOrPlacePart(CMissingPart& part);
    void CreateIfFilled(CMissingPart& part, const COXmlFileDocument& document);
    std::unique_ptr<CDocxNotesPart> OpenNotesPart(const Korv::CUnicodeString& type, const char16_t* root,
                                                  const char16_t* item) const;

    Korv::CUnicodeString m_mainPartPath;
    std::unique_ptr<CRelationships> m_mainPartRelationships;
    std::unique_ptr<CDocxStylesPart> m_stylesPart;
    std::unique_ptr<CDocxNumberingsPart> m_numberingPart;
    CMissingPart m_missingStyles;
    CMissingPart m_missingNumbering;
    std::unique_ptr<CDocxNotesPart> m_footnotesPart;
    std::unique_ptr<CDocxNotesPart> m_endnotesPart;
    std::unique_ptr<CDocxNotesPart> m_commentsPart;
    Korv::CUnicodeString m_themePartPath;
    std::unique_ptr<IWmlThemeFonts> m_theme;
    std::set<Korv::CUnicodeString> m_placedParts; // by this run, before their files exist
    // The number after the last header (0) and footer (1) part placed: every lower one is taken.
    int m_nextHeaderFooterNumber[2] = {1, 1};
    std::unique_ptr<CWmlFormat> m_format;
};
// The properties parts written from the document's metadata (null for none): core.xml and
// app.xml, each unless the package has one of its own. Without a value for a part, that part is
// written only when always is set.
void WriteDocumentPropertiesPart(CDocxPackage& package, const Quillex::IMetadataInfo* info, bool always);
// docProps/custom.xml from the info's custom properties, every value a text, unless the package
// has a custom part already or there are none.
void WriteCustomPropertiesPart(CDocxPackage& package, const Quillex::IMetadataInfo& info);
// A new package's settings: even-page headers when the document has them, and the separators of
// the notes parts it has.
void WriteSettingsPart(CDocxPackage& package, bool evenAndOddHeaders, bool footnotes, bool endnotes);
// A new package's font table: the fonts given and every font that the styles and numbering parts
// name.
void WriteFontTablePart(CDocxPackage& package, std::set<Korv::CUnicodeString> names);
} // namespace OXml
