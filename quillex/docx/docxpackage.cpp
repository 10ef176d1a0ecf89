/*
 * Manages the Word parts of a package on top of CPackage. Opening and creating both settle the
 * main part first and then run OpenParts, which loads styles, numbering, notes and theme through
 * the main part's relationships. Styles or numbering that an opened package lacks are held in
 * memory under a reserved path and become real parts in SaveParts only if they have gained
 * content. The free functions at the end write the property, settings and font table parts; they
 * all go through CreatePartIfMissing and so leave a part that is already there as it is.
 */
#include "docx/docxpackage.h"

#include "docx/wmlthemefonts.h"
#include "oxml/oxmlcommon.h"
#include "general/metadatainfo.h"
#include "metadata/metadatavocabulary.h"
#include "metadata/officexmetadata.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/packagefiles.h"
#include "oxml/packagepartwriter.h"

#include <quillex/metadatainfo.h>
#include <xmltools/xmlwriter.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/time.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace OXml
{
// The argument must be a string literal, because the compiler joins it to the prefix.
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
const char16_t* const HeaderRelationshipType = QLX_OFFICE_RELATIONSHIP(u"header");
const char16_t* const FooterRelationshipType = QLX_OFFICE_RELATIONSHIP(u"footer");
const char16_t* const SettingsRelationshipType = QLX_OFFICE_RELATIONSHIP(u"settings");
const char16_t* const FontTableRelationshipType = QLX_OFFICE_RELATIONSHIP(u"fontTable");
const char16_t* const ExtendedPropertiesRelationshipType = QLX_OFFICE_RELATIONSHIP(u"extended-properties");
const char16_t* const CustomPropertiesRelationshipType = QLX_OFFICE_RELATIONSHIP(u"custom-properties");
// Spelled out in full because core properties belong to the package standard and have another
// prefix than the types above.
const char16_t* const CorePropertiesRelationshipType =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
#undef QLX_OFFICE_RELATIONSHIP

namespace
{
namespace FS = Korv::FileSystem;
// Unlike the relationship macro this one stays defined, as the settings and font table writers
// further down use it too.
#define QLX_WORD_CONTENT_TYPE(name) u"application/vnd.openxmlformats-officedocument.wordprocessingml." name u"+xml"

// What it takes to create one kind of notes part from nothing: how it is related and typed, its
// file name, and the element names of its root and items.
struct CNotesPartKind
{
    // 1 for comments, 2 for endnotes, 3 for footnotes. GetOrCreateNotesPart chooses the member by
    // the same numbers, so the two must agree.
    int storyKind;
    const char16_t* relationshipType;
    const char16_t* contentType;
    const char16_t* name;
    const char16_t* root;
    const char16_t* item;
    const char16_t* separators[2]; // the separator marks of items -1 and 0, none for comments
};
const CNotesPartKind notesPartKinds[] = {
    {1, CommentsRelationshipType, QLX_WORD_CONTENT_TYPE(u"comments"), u"comments.xml", u"w:comments", u"w:comment",
     {nullptr, nullptr}},
    {2, EndnotesRelationshipType, QLX_WORD_CONTENT_TYPE(u"endnotes"), u"endnotes.xml", u"w:endnotes", u"w:endnote",
     {u"separator", u"continuationSeparator"}},
    {3, FootnotesRelationshipType, QLX_WORD_CONTENT_TYPE(u"footnotes"), u"footnotes.xml", u"w:footnotes",
     u"w:footnote", {u"separator", u"continuationSeparator"}},
};

// The folder holding the file, without its closing slash.
Korv::CUnicodeString ParentFolder(const Korv::CUnicodeString& path)
{
    const Korv::CUnicodeString folder = FS::GetDrivePath(path);
    // Without the slash, GetNameExt of the result yields the folder's own name, which the test for
    // "_rels" folders depends on: "word/_rels/document.xml.rels" gives "word/_rels".
    return folder.Right(1) == u"/" ? folder.Left(folder.Length() - 1) : folder;
}

// For "word/document.xml" this is "word/_rels/document.xml.rels". The canonical form lets the
// result be compared with the paths listed from the package.
Korv::CUnicodeString RelationshipsFileOf(const Korv::CUnicodeString& part)
{
    return FS::CanonicalizePath(FS::MergePath(FS::GetDrivePath(part), u"_rels/" + FS::GetNameExt(part) + u".rels"));
}
} // namespace

CDocxPackage::CDocxPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress)
    : CPackage(path, kind, progress)
{
    OpenExisting();
}

CDocxPackage::CDocxPackage(const void* zipBytes, size_t size, IProgressCallback* progress)
    : CPackage(zipBytes, size, progress)
{
    OpenExisting();
}

void CDocxPackage::OpenExisting()
{
    m_mainPartPath = GetPackageRelationships().FindTargetByType(OfficeDocumentRelationshipType);
    // Without a main part there is no folder to put styles and numbering in.
    CheckFileData(!m_mainPartPath.IsEmpty());
    try
    {
        OpenParts(true);
    }
    catch (const Korv::CFileException& e)
    {
        // Gets the chance to raise an error of its own for a part that cannot be read; if it
        // returns, the original exception goes on.
        CheckPartFileError(e);
        throw;
    }
}

CDocxPackage::CDocxPackage()
{
    // The main part has to exist before OpenParts, which ties the relationships to its path.
    m_mainPartPath = CreatePart(GetPackageRelationships(), u"word/document.xml", OfficeDocumentRelationshipType,
                                WordMainPartContentType);
    OpenParts(false);
}

CDocxPackage::~CDocxPackage() = default;

void CDocxPackage::OpenParts(bool existing)
{
    // Comes first because the lookups below all go through these relationships.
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
        // A part that is not there gets a path but neither a file nor a relationship yet, so
        // merely opening a package adds nothing to it.
        m_stylesPart = std::make_unique<CDocxStylesPart>(FindOrPlacePart(m_missingStyles));
        m_numberingPart = std::make_unique<CDocxNumberingsPart>(FindOrPlacePart(m_missingNumbering));
        // The notes parts stay null when the package has none; GetOrCreateNotesPart makes them on
        // demand.
        m_footnotesPart = OpenNotesPart(FootnotesRelationshipType, u"w:footnotes", u"w:footnote");
        m_endnotesPart = OpenNotesPart(EndnotesRelationshipType, u"w:endnotes", u"w:endnote");
        m_commentsPart = OpenNotesPart(CommentsRelationshipType, u"w:comments", u"w:comment");
        m_themePartPath = m_mainPartRelationships->FindTargetByType(ThemeRelationshipType);
    }
    // A format without a theme is built in any case, so m_format is set for packages that have no
    // theme part. SetThemeFonts replaces it when there is one.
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
    // Built before either member changes, so a failure here leaves the old theme and format
    // together. The format gets only a bare pointer; ownership of the theme stays with the
    // package.
    auto format = std::make_unique<CWmlFormat>(m_stylesPart.get(), theme.get());
    m_theme = std::move(theme);
    m_format = std::move(format);
}

Korv::CUnicodeString CDocxPackage::GetOrCreatePart(const Korv::CUnicodeString& relationshipType,
                                                   const Korv::CUnicodeString& contentType,
                                                   const Korv::CUnicodeString& relativeName)
{
    // The search goes by relationship type, so the path returned may have another name than
    // relativeName.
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
    // A file of the name that nothing relates (a package whose main part lost its relationships)
    // stays what it is, an unrelated part; the new part takes a free name beside it.
    part.relativeName = FindFreePartName(*m_mainPartRelationships, part.relativeName);
    const Korv::CUnicodeString path = PlacePart(*m_mainPartRelationships, part.relativeName);
    // Leaves the relationship and the content type to CreateIfFilled, which runs when the package
    // is saved.
    part.missing = true;
    return path;
}

void CDocxPackage::CreateIfFilled(CMissingPart& part, const COXmlFileDocument& document)
{
    // A root without child elements counts as empty, so a package that came without this part is
    // saved without it unless something was added.
    if (!part.missing || document.GetRoot().GetFirstChildElement().IsEmpty())
        return;
    CreatePart(*m_mainPartRelationships, part.relativeName, part.relationshipType, part.contentType);
    // Cleared so that SaveParts goes on to write the document and a second save does not create
    // the part again.
    part.missing = false;
}

void CDocxPackage::SaveParts()
{
    // Both calls may add a relationship to the main part, so they must run before those
    // relationships are saved.
    CreateIfFilled(m_missingStyles, m_stylesPart->GetDocument());
    CreateIfFilled(m_missingNumbering, m_numberingPart->GetDocument());
    m_mainPartRelationships->Save();
    // A part loaded and left alone keeps its bytes, markup that loading dropped included.
    if (m_stylesPart->IsChanged() && !m_missingStyles.missing)
        m_stylesPart->GetDocument().Save();
    // A numbering document made for a missing file reports a change from the start, so it is the
    // missing flag that keeps its empty root out of the package.
    if (m_numberingPart->IsChanged() && !m_missingNumbering.missing)
        m_numberingPart->GetDocument().Save();
    for (CDocxNotesPart* part : {m_footnotesPart.get(), m_endnotesPart.get(), m_commentsPart.get()})
        if (part)
        {
            if (part->IsChanged())
                part->GetDocument().Save();
            // Saved whether or not the text changed, since relationships can change on their own,
            // as when DropUnsafeKeptParts removes some.
            part->GetRelationships().Save();
        }
    CPackage::SaveParts();
}

CDocxNotesPart& CDocxPackage::GetOrCreateNotesPart(int storyKind)
{
    for (const CNotesPartKind& kind : notesPartKinds)
    {
        if (kind.storyKind != storyKind)
            continue;
        // A reference to the member itself, so the assignment further down stores the new part in
        // the package.
        std::unique_ptr<CDocxNotesPart>& part =
            storyKind == 1 ? m_commentsPart : storyKind == 2 ? m_endnotesPart : m_footnotesPart;
        if (part)
            return *part;
        const Korv::CUnicodeString path =
            CreatePart(*m_mainPartRelationships, kind.name, kind.relationshipType, kind.contentType);
        {
            // The writer has a scope of its own so that the file is complete and closed before
            // CDocxNotesPart reads it back.
            CPackagePartWriter writer(path, WordprocessingMLNamespaces);
            writer.StartElement(kind.root);
            // Comments have no separators, so their null first entry skips the loop. For notes, i
            // = 0 writes the separator with id -1 and i = 1 the continuation separator with id 0.
            for (int i = 0; kind.separators[0] && i < 2; ++i)
            {
                CXMLAttributes attributes(writer.GetNamespacesMap());
                attributes.SetAttribute(u"w:type", kind.separators[i]);
                attributes.SetAttribute(u"w:id", Korv::UnicodeStr(i - 1));
                writer.StartElement(kind.item, attributes);
                writer.StartElement(u"w:p");
                writer.StartElement(u"w:r");
                // The mark inside the run is named after the type of the item, for example
                // w:separator.
                const Korv::CUnicodeString mark = Korv::CUnicodeString(u"w:") + kind.separators[i];
                writer.StartElement(mark);
                writer.EndElement(mark);
                writer.EndElement(u"w:r");
                writer.EndElement(u"w:p");
                writer.EndElement(kind.item);
            }
            writer.EndElement(kind.root);
            writer.Close();
        }
        part = std::make_unique<CDocxNotesPart>(path, kind.root, kind.item, m_folder);
        // The part was just loaded from its file and would count as untouched; the flag makes
        // SaveParts write it.
        part->SetChanged();
        return *part;
    }
    KORV_INTERNAL_ERROR();
}

Korv::CUnicodeString CDocxPackage::CreateHeaderFooterPart(bool header, Korv::CUnicodeString& id)
{
    // header1.xml, header2.xml ...: the first number that no file and no part placed before has,
    // looked for from the last one placed, since the numbers below it stay taken.
    Korv::CUnicodeString path;
    // Headers and footers are counted apart. The reference keeps the position in the package from
    // one call to the next.
    int& next = m_nextHeaderFooterNumber[header ? 0 : 1];
    // The increment also runs after a hit, so the counter ends one past the number used. If
    // header1.xml exists, the first call passes over 1, takes 2 and leaves 3 for the next call.
    for (; path.IsEmpty(); ++next)
    {
        // Tested before the increment, which would overflow an int at this value.
        if (next == INT_MAX)
            KORV_INTERNAL_ERROR();
        const Korv::CUnicodeString name = (header ? u"header" : u"footer") + Korv::UnicodeStr(next) + u".xml";
        const Korv::CUnicodeString candidate = FS::MergePath(m_mainPartRelationships->GetSourceFolder(), name);
        // A placed part may have no file yet, so the file test alone could give the same name
        // twice; the set remembers the names handed out.
        if (!PartFileExists(candidate) && m_placedParts.insert(FS::CanonicalizePath(candidate)).second)
            path = PlacePart(*m_mainPartRelationships, name);
    }
    // PlacePart is told neither a content type nor a relationship type, so both are registered
    // here. The caller gets the relationship id to refer to the part by.
    GetContentTypes().SetPartContentType(path, header ? QLX_WORD_CONTENT_TYPE(u"header") : QLX_WORD_CONTENT_TYPE(u"footer"));
    id = m_mainPartRelationships->AddRelationship(header ? HeaderRelationshipType : FooterRelationshipType, path);
    return path;
}

Korv::CUnicodeString CDocxPackage::CreatePartIfMissing(bool fromPackage, const Korv::CUnicodeString& relationshipType,
                                                       const Korv::CUnicodeString& contentType,
                                                       const Korv::CUnicodeString& relativeName)
{
    // Property parts hang on the package itself, settings and the font table on the main part. An
    // empty result tells the caller to write nothing.
    CRelationships& relationships = fromPackage ? GetPackageRelationships() : *m_mainPartRelationships;
    // A file of that name is the source's own, whatever type relates it.
    if (!relationships.FindTargetByType(relationshipType).IsEmpty() ||
        PartFileExists(FS::MergePath(relationships.GetSourceFolder(), relativeName)))
        return {};
    return CreatePart(relationships, relativeName, relationshipType, contentType);
}

// Looks through the stored files for XML parts that declare a document type. Parts held in memory
// and relationship files are written again without the declaration, other parts are removed.
// Afterwards the internal relationships to removed parts are taken out as well, first from those
// held in memory and then from the remaining relationship files, so that none of them points at a
// part dropped here. It has to run before SaveParts, which writes the relationships of the main
// part and the notes parts.
void CDocxPackage::DropUnsafeKeptParts()
{
    // The parts held in memory, and the relationships that they and the package hold there with
    // the files those come from.
    std::vector<COXmlFileDocument*> held{&m_stylesPart->GetDocument(), &m_numberingPart->GetDocument()};
    // Each entry is paired with the canonical path of its file so that the last loop can recognise
    // files whose contents are already in memory.
    std::vector<std::pair<CRelationships*, Korv::CUnicodeString>> heldRelationships{
        {&GetPackageRelationships(), FS::CanonicalizePath(FS::MergePath(m_folder, u"_rels/.rels"))},
        {m_mainPartRelationships.get(), RelationshipsFileOf(m_mainPartPath)}};
    for (CDocxNotesPart* part : {m_footnotesPart.get(), m_endnotesPart.get(), m_commentsPart.get()})
        if (part)
        {
            held.push_back(&part->GetDocument());
            heldRelationships.emplace_back(&part->GetRelationships(), RelationshipsFileOf(part->GetDocument().GetPath()));
        }
    std::set<Korv::CUnicodeString> dropped;
    std::vector<Korv::CUnicodeString> relationshipFiles;
    // A list taken beforehand, so removing files inside the loop does not disturb the iteration.
    const std::vector<Korv::CUnicodeString> files = GetPartFiles().List();
    for (size_t i = 0; i < files.size(); ++i)
    {
        const Korv::CUnicodeString path = FS::CanonicalizePath(files[i]);
        const Korv::CUnicodeString name = FS::GetNameExt(path);
        // Both the folder and the ending must fit: "word/_rels/document.xml.rels" qualifies, a
        // "word/data.rels" outside such a folder does not.
        const bool relationships = FS::GetNameExt(ParentFolder(path)) == u"_rels" && name.Right(5) == u".rels";
        // Collected before the tests below, because a relationship file without any declaration
        // may still point at a part that is dropped.
        if (relationships)
            relationshipFiles.push_back(path);
        if (!IsXmlPart(path, GetContentTypes()))
            continue;
        std::string declaration;
        bool damaged = false;
        try
        {
            declaration = OXml::FindPartDocumentType(path);
        }
        catch (const Korv::CFileException& e)
        {
            // A part that the import never read and whose bytes cannot be inflated is of no use to
            // the document: it goes like an unsafe one rather than stopping the save.
            if (!IsPartFileDamage(e))
                throw;
            damaged = true;
        }
        if (damaged)
        {
            RemovePartFile(path);
            dropped.insert(path);
            continue;
        }
        if (declaration.empty())
            continue;
        // Compared in canonical form, since the document may have been opened under another
        // spelling of the same path.
        const auto document = std::find_if(held.begin(), held.end(), [&](COXmlFileDocument* document) {
            return FS::CanonicalizePath(document->GetPath()) == path;
        });
        // Loading keeps no declaration, so what is loaded again is written without one.
        if (document != held.end())
            (*document)->Save();
        else if (name == u"[Content_Types].xml")
            continue; // written anew by every save
        else if (relationships)
            COXmlFileDocument(path, RelationshipsNamespaces, false).Save();
        else
        {
            RemovePartFile(path);
            dropped.insert(path);
        }
    }
    // External targets are not files of the package and are kept. An internal record goes if its
    // target was dropped or if it has no target at all.
    auto unsafe = [&](const CRelationship& record) {
        return !record.external && (record.Target.IsEmpty() || dropped.contains(FS::CanonicalizePath(record.Target)));
    };
    for (const auto& [relationships, file] : heldRelationships)
        relationships->RemoveRelationships(unsafe);
    for (const Korv::CUnicodeString& file : relationshipFiles)
    {
        // These were handled in memory just above. Loading the file again would edit a second
        // copy, which the save of the one in memory would overwrite.
        if (std::any_of(heldRelationships.begin(), heldRelationships.end(),
                        [&](const auto& entry) { return entry.second == file; }))
            continue;
        // "X/_rels/name.rels" holds the relationships of "X/name"; "_rels/.rels" at the top the package's.
        const Korv::CUnicodeString folder = FS::GetDrivePath(ParentFolder(file));
        const Korv::CUnicodeString name = FS::GetNameExt(file);
        // Cutting the five characters of ".rels" gives the owning part:
        // "word/_rels/header1.xml.rels" leads to "word/header1.xml".
        const Korv::CUnicodeString source = FS::MergePath(folder, name.Left(name.Length() - 5));
        // The package's own relationships are held in memory, and those of a dropped part have no
        // owner left to be saved for.
        if (name == u".rels" || dropped.contains(FS::CanonicalizePath(source)))
            continue;
        CRelationships relationships(source, CRelationships::partLevel, m_folder);
        // Saved only if a record went, so the other relationship files keep their bytes.
        if (relationships.RemoveRelationships(unsafe) > 0)
            relationships.Save();
    }
}

bool CDocxPackage::ReadPropertyParts(Quillex::CMetadataInfo* info, bool warn)
{
    const CRelationships& relationships = GetPackageRelationships();
    const Korv::CUnicodeString extended = relationships.FindTargetByType(ExtendedPropertiesRelationshipType);
    const Korv::CUnicodeString core = relationships.FindTargetByType(CorePropertiesRelationshipType);
    // Both standard parts are needed; if either is absent, nothing is read, not even the custom
    // properties.
    if (extended.IsEmpty() || core.IsEmpty())
        return false;
    const Korv::CUnicodeString custom = relationships.FindTargetByType(CustomPropertiesRelationshipType);
    bool any = false;
    const struct
    {
        Korv::CUnicodeString path;
        // The root names for the reader are in lower case, whereas the writers below use the case
        // of the schemas.
        const char16_t* root; // null: the custom properties
        const CXMLNamespacesMap* map;
    } parts[] = {{extended, u"vt:properties", ExtendedPropertiesNamespaces},
                 {core, u"cp:coreproperties", CorePropertiesNamespaces},
                 {custom, nullptr, CustomPropertiesNamespaces}};
    for (const auto& part : parts)
    {
        if (part.path.IsEmpty())
            continue;
        // Each part is read into an object of its own, so one that fails halfway leaves none of
        // its values in info.
        Korv::CPtr<Quillex::CMetadataInfo> read(new Quillex::CMetadataInfo);
        // Set in advance and cleared as the last step of the attempt, so an exception leaves it
        // true whichever branch below handles it.
        bool failed = true;
        auto attempt = [&] {
            if (part.root)
                MetadataFormats::COfficeXMetadata().ReadOfficeXPropertyPart(part.path, part.root, part.map, *read);
            else
                MetadataFormats::COfficeXMetadata().ReadOfficeXCustomPropertiesPart(part.path, *read);
            failed = false;
        };
        if (warn)
            Korv::CallWarningOnException(attempt);
        else
        {
            try
            {
                attempt();
            }
            catch (const Korv::CMemoryException&)
            {
                // Running out of memory says nothing about the part, so it must not lead to its
                // removal below.
                throw;
            }
            catch (const Korv::CException&)
            {
            }
        }
        if (failed)
        {
            // A part that cannot be read is taken out instead of being carried into the saved
            // package.
            RemovePart(part.path);
            continue;
        }
        any = true;
        // With a null info the parts are still read, which finds and removes the unreadable ones;
        // only the copying is left out.
        if (!info)
            continue;
        Korv::CArray<Korv::CUnicodeString> keys;
        read->GetKeys(keys);
        for (int i = 0; i < keys.GetSize(); ++i)
        {
            Korv::CUnicodeString value;
            read->GetValue(keys[i], value);
            info->SetValue(keys[i], value);
        }
    }
    return any;
}

Korv::CUnicodeString CDocxPackage::GetProgId() const
{
    return u"Word.Document";
}

namespace
{
// One standard property part and how to create it. The core flag matches the first member of the
// propertyElements entries, which decides the part an element is written to.
struct CPropertyPart
{
    bool core;
    const char16_t* relationshipType;
    const char16_t* contentType;
    const char16_t* name;
    const char16_t* root;
    // The address of the global map pointer, followed only when the part is written, so the table
    // does not depend on that pointer being set when the table is initialised.
    const CXMLNamespacesMap* const* namespaces;
};
const CPropertyPart propertyParts[] = {
    {true, CorePropertiesRelationshipType, u"application/vnd.openxmlformats-package.core-properties+xml",
     u"docProps/core.xml", u"cp:coreProperties", &CorePropertiesNamespaces},
    {false, ExtendedPropertiesRelationshipType,
     u"application/vnd.openxmlformats-officedocument.extended-properties+xml", u"docProps/app.xml", u"vt:Properties",
     &ExtendedPropertiesNamespaces},
};
// The elements written, in the case the schemas give; each key is the one the properties reader
// maps the element's name to.
const std::pair<bool, const char16_t*> propertyElements[] = {
    {true, u"dc:title"},           {true, u"dc:subject"},       {true, u"dc:creator"},
    {true, u"cp:keywords"},        {true, u"dc:description"},   {true, u"cp:lastModifiedBy"},
    {true, u"cp:revision"},        {true, u"cp:lastPrinted"},   {true, u"dcterms:created"},
    {true, u"dcterms:modified"},   {true, u"cp:contentStatus"}, {true, u"cp:contentType"},
    {false, u"vt:Template"},       {false, u"vt:TotalTime"},    {false, u"vt:Pages"},
    {false, u"vt:Words"},          {false, u"vt:Characters"},   {false, u"vt:Application"},
    {false, u"vt:DocSecurity"},    {false, u"vt:Lines"},        {false, u"vt:Paragraphs"},
    {false, u"vt:Company"},        {false, u"vt:CharactersWithSpaces"}, {false, u"vt:AppVersion"},
};

// The value in the part's form: times (FILETIME numbers) as W3C dates in UTC, the editing time
// in minutes. False for a time that is no number.
bool FormatPropertyValue(const Korv::CUnicodeString& key, Korv::CUnicodeString& value)
{
    const bool time = key == u"created" || key == u"lastsaved" || key == u"lastprinted";
    if (!time && key != u"edittime")
        return true;
    long long ticks = 0;
    // Text that is no number, or a negative one, makes the caller leave the property out.
    if (!value.Value(ticks) || ticks < 0)
        return false;
    // The division for the editing time drops a started minute: ticks worth two and a half minutes
    // are written as 2.
    if (time)
        value = Korv::CTime::CreateFromFileTime(ticks).Format(u"%Y-%m-%dT%H:%M:%SZ");
    else
        value = Korv::UnicodeStr(ticks / Korv::CTimeSpan::ticksPerMinute);
    return true;
}
} // namespace

// Works in two passes for each part: it first gathers the values that can be written and only then
// creates the part. A part without values is thereby skipped unless always is set, in which case
// it is written with a bare root.
void WriteDocumentPropertiesPart(CDocxPackage& package, const Quillex::IMetadataInfo* info, bool always)
{
    for (const CPropertyPart& part : propertyParts)
    {
        std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> values;
        for (const auto& [core, element] : propertyElements)
        {
            Korv::CUnicodeString name = element, key, value;
            // The order of the tests matters: info and the name map are checked for null before
            // they are used. The lookup takes the name in lower case, while element keeps the
            // schema's case for writing.
            if (core != part.core || !info || !MetadataFormats::OfficeXPropertyNameMap ||
                !MetadataFormats::FindPropertyKey(*MetadataFormats::OfficeXPropertyNameMap, name.MakeLower(), key) ||
                !Quillex::GetWrittenMetadataValue(*info, key, value) || !FormatPropertyValue(key, value))
                continue;
            values.emplace_back(element, value);
        }
        if (values.empty() && !always)
            continue;
        const Korv::CUnicodeString path =
            package.CreatePartIfMissing(true, part.relationshipType, part.contentType, part.name);
        if (path.IsEmpty())
            continue;
        CPackagePartWriter writer(path, *part.namespaces);
        writer.StartElement(part.root);
        for (const auto& [element, value] : values)
        {
            CXMLAttributes attributes(writer.GetNamespacesMap());
            // The package standard requires this type on the created and modified dates. The
            // prefix tested is eight characters long; cp:lastPrinted holds a date too but takes no
            // type.
            if (element.Left(8) == u"dcterms:")
                attributes.SetAttribute(u"xsi:type", u"dcterms:W3CDTF");
            writer.StartElement(element, attributes);
            writer.Characters(value);
            writer.EndElement(element);
        }
        writer.EndElement(part.root);
        writer.Close();
    }
}

void WriteCustomPropertiesPart(CDocxPackage& package, const Quillex::IMetadataInfo& info)
{
    const auto properties = Quillex::GetUserProperties(info);
    // Checked before the part is created, so a document without user properties gets no empty
    // custom part.
    if (properties.empty())
        return;
    const Korv::CUnicodeString path = package.CreatePartIfMissing(
        true, CustomPropertiesRelationshipType, u"application/vnd.openxmlformats-officedocument.custom-properties+xml",
        u"docProps/custom.xml");
    if (path.IsEmpty())
        return;
    CPackagePartWriter writer(path, CustomPropertiesNamespaces);
    writer.StartElement(u"Properties");
    int id = 2; // the ids of user-defined properties start at 2
    for (const auto& [name, value] : properties)
    {
        CXMLAttributes attributes(writer.GetNamespacesMap());
        attributes.SetAttribute(u"fmtid", u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");
        // The format id is the same on each property, so pid is what tells them apart: the first
        // gets 2, the second 3.
        attributes.SetAttribute(u"pid", Korv::UnicodeStr(id++));
        attributes.SetAttribute(u"name", name);
        writer.StartElement(u"property", attributes);
        // Values are written as strings, whatever kind of data they stand for.
        writer.StartElement(u"vt:lpwstr");
        writer.Characters(value);
        writer.EndElement(u"vt:lpwstr");
        writer.EndElement(u"property");
    }
    writer.EndElement(u"Properties");
    writer.Close();
}

void WriteSettingsPart(CDocxPackage& package, bool evenAndOddHeaders, bool footnotes, bool endnotes)
{
    const Korv::CUnicodeString path =
        package.CreatePartIfMissing(false, SettingsRelationshipType, QLX_WORD_CONTENT_TYPE(u"settings"), u"settings.xml");
    if (path.IsEmpty())
        return;
    CPackagePartWriter writer(path, WordprocessingMLNamespaces);
    // Writes an element that has attributes at most and no content, the form that most settings
    // take.
    auto empty = [&](const char16_t* name, std::initializer_list<std::pair<const char16_t*, Korv::CUnicodeString>> values) {
        CXMLAttributes attributes(writer.GetNamespacesMap());
        for (const auto& [attribute, value] : values)
            attributes.SetAttribute(attribute, value);
        writer.StartElement(name, attributes);
        writer.EndElement(name);
    };
    writer.StartElement(u"w:settings");
    // In twentieths of a point, so half an inch, the same step that WriteNumberingLevel uses for
    // list indents.
    empty(u"w:defaultTabStop", {{u"w:val", u"720"}});
    if (evenAndOddHeaders)
        empty(u"w:evenAndOddHeaders", {});
    for (const auto& [present, properties, item] : {std::tuple{footnotes, u"w:footnotePr", u"w:footnote"},
                                                     std::tuple{endnotes, u"w:endnotePr", u"w:endnote"}})
    {
        if (!present)
            continue;
        writer.StartElement(properties);
        // The ids -1 and 0 are the two separator items that GetOrCreateNotesPart puts into a new
        // notes part; the settings have to name the same ones.
        empty(item, {{u"w:id", u"-1"}});
        empty(item, {{u"w:id", u"0"}});
        writer.EndElement(properties);
    }
    writer.StartElement(u"w:compat");
    // States the mode of Word 2013 and later. Without this entry Word opens the document in
    // compatibility mode.
    empty(u"w:compatSetting",
          {{u"w:name", u"compatibilityMode"}, {u"w:uri", u"http://schemas.microsoft.com/office/word"}, {u"w:val", u"15"}});
    writer.EndElement(u"w:compat");
    writer.EndElement(u"w:settings");
    writer.Close();
}

// The set is taken by value because fonts found in the styles and the numbering are added to it.
// Both documents are read as they stand at the time of the call, so styles and list levels should
// be finished before it, including the bullet fonts that WriteNumberingLevelText sets.
void WriteFontTablePart(CDocxPackage& package, std::set<Korv::CUnicodeString> names)
{
    const Korv::CUnicodeString path =
        package.CreatePartIfMissing(false, FontTableRelationshipType, QLX_WORD_CONTENT_TYPE(u"fontTable"), u"fontTable.xml");
    if (path.IsEmpty())
        return;
    for (const CXMLElement& root :
         {package.GetStylesPart().GetDocument().GetRoot(), package.GetNumberingPart().GetDocument().GetRoot()})
    {
        Korv::CArray<CXMLElement> fonts;
        if (!root.IsEmpty())
            root.FindDescendants(u"w:rFonts", fonts);
        // Each script of an element can name a font of its own, so all four attributes are looked
        // at; absent and empty names are passed over.
        for (int i = 0; i < fonts.GetSize(); ++i)
            for (const char16_t* attribute : {u"w:ascii", u"w:hAnsi", u"w:cs", u"w:eastAsia"})
                if (Korv::CUnicodeString name; fonts[i].FindAttribute(attribute, name) && !name.IsEmpty())
                    names.insert(name);
    }
    CPackagePartWriter writer(path, WordprocessingMLNamespaces);
    writer.StartElement(u"w:fonts");
    // The set holds each name once and in order, so a font used in many places gets a single
    // entry.
    for (const Korv::CUnicodeString& name : names)
    {
        CXMLAttributes attributes(writer.GetNamespacesMap());
        attributes.SetAttribute(u"w:name", name);
        writer.StartElement(u"w:font", attributes);
        writer.EndElement(u"w:font");
    }
    writer.EndElement(u"w:fonts");
    writer.Close();
}
} // namespace OXml
