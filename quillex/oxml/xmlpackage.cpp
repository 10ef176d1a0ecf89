/*
 * Converts a package between a folder of part files and one flat XML document, and finds the main
 * part's content type in such a document. Reading runs inside the XML parser's callbacks: the
 * extractor checks a pkg:part, turns its name into a file path, and gives the content that follows
 * to a child handler made for that one part. Writing walks the package's list of files and puts
 * them into the output as copied XML or as Base64 lines. The element copier serves both
 * directions, with either a part file or the flat file behind its writer.
 */
#include "oxml/xmlpackage.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/oxmlparseerrors.h"
#include "oxml/packagefiles.h"
#include "oxml/packagepartwriter.h"

#include <base64coder.h>
#include <quillex/progress.h>
#include <korv/filesystem.h>
#include <packwell/entryname.h>
#include <packwell/limits.h>

#include <unordered_map>

namespace FS = Korv::FileSystem;

namespace OXml
{
namespace
{
// A multiple of 4, so a full line holds whole Base64 groups: 76 characters carry 57 bytes. Reading
// does not depend on it, as white space is dropped there.
constexpr int base64LineLength = 76;

bool IsXmlWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Copies a part's processing instructions and its document element, collected whole, into a
// writer. Text outside the document element is dropped.
class CPartCopier : public CXMLParserDefaultContentHandler
{
public:
    explicit CPartCopier(CXMLWriter& writer) : m_writer(writer) {}
    void StartElement(const Korv::CUnicodeString&, CXMLAttributesBase&, IElementParsingControl& control) override
    {
        Collect(control);
    }
    void StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&, CXMLAttributesBase&,
                             IElementParsingControl& control) override
    {
        Collect(control);
    }
    void ProcessCollectedElement(const CXMLElement& element) override { m_writer.WriteElement(element); }
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override
    {
        m_writer.ProcessingInstruction(target, data);
    }

private:
    // Collecting delivers the element whole to ProcessCollectedElement, so its descendants do not
    // come through the start callbacks. A second call therefore means a sibling of the document
    // element, which would give the part two roots.
    void Collect(IElementParsingControl& control)
    {
        CheckFileData(!m_started); // one document element per part
        m_started = true;
        control.SetCollectElement(true);
    }

    CXMLWriter& m_writer;
    bool m_started = false;
};

// The handler of one pkg:xmlData: the part's XML goes to its own file.
class CXmlDataWriter : public CXMLParserDefaultContentHandler
{
public:
    explicit CXmlDataWriter(const Korv::CUnicodeString& path)
        : m_writer(path, FlatPackageNamespaces), m_copier(new CPartCopier(m_writer))
    {
    }
    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override
    {
        // The parser first repeats the start of pkg:xmlData itself.
        if (!m_selfSeen)
        {
            // Swallowed once, so that the wrapper does not reach the copier and count as the
            // part's document element.
            m_selfSeen = true;
            return;
        }
        Start(control, [&] { m_copier->StartElement(qualifiedName, attributes, control); });
    }
    void StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override
    {
        Start(control, [&] { m_copier->StartUnknownElement(localName, uri, attributes, control); });
    }
    void ProcessCollectedElement(const CXMLElement& element) override { m_copier->ProcessCollectedElement(element); }
    void EndElement(const Korv::CUnicodeString& qualifiedName) override
    {
        // Elements inside the part are collected, so the wrapper's end is the one expected here;
        // another name is a program error, not bad file data.
        if (!(qualifiedName == u"pkg:xmlData"))
            KORV_INTERNAL_ERROR();
        m_writer.Close();
    }
    void EndUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&) override
    {
        KORV_INTERNAL_ERROR();
    }
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override
    {
        m_copier->ProcessingInstruction(target, data);
    }

private:
    template <class F> void Start(IElementParsingControl&, F&& start)
    {
        CheckFileData(GetParsingContext()->IsCurrentPath(u"pkg:xmlData"));
        start();
    }

    // The copier refers to the writer, so the writer is declared first: it is built earlier and
    // destroyed after the pointer to the copier.
    CPackagePartWriter m_writer;
    Korv::CPtr<CPartCopier> m_copier;
    bool m_selfSeen = false;
};

// The handler of one pkg:binaryData: the Base64 text, decoded into the part's file.
class CBinaryPartExtractor : public CXMLParserDefaultContentHandler
{
public:
    explicit CBinaryPartExtractor(const Korv::CUnicodeString& path) : m_path(path), m_file(1 << 16) {}
    // Text is gathered until the end tag, since a run may stop in the middle of a Base64 group.
    // The size is checked after each run, so an oversized part is refused before decoding. The
    // added 4 makes up for the remainder lost in the division: a limit of 301 bytes would allow
    // 301 / 3 * 4 + 4 = 404 characters, just what 301 bytes need.
    void Characters(const Korv::CUnicodeString& text) override
    {
        // The XML layer joins text runs, so white space inside the text is removed, not only at
        // the ends of runs.
        for (int i = 0; i < text.Length(); ++i)
            if (!IsXmlWhiteSpace(text[i]))
            {
                // This must come before the cast to char: U+0141 would be cut to 0x41 and pass as
                // the valid letter A.
                CheckFileData(text[i] < 0x80);
                m_text.push_back(static_cast<char>(text[i]));
            }
        // Base64 of a part within the zip limit.
        CheckFileData(static_cast<std::int64_t>(m_text.size()) <= Zlib::Limits::maxZipEntrySize / 3 * 4 + 4);
    }
    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase&, IElementParsingControl&) override
    {
        // The repeated start of pkg:binaryData itself; nothing may nest in it.
        CheckFileData(qualifiedName == u"pkg:binaryData" && !m_selfSeen);
        m_selfSeen = true;
    }
    void StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&, CXMLAttributesBase&,
                             IElementParsingControl&) override
    {
        CheckFileData(false);
    }
    void EndElement(const Korv::CUnicodeString& qualifiedName) override
    {
        CheckFileData(qualifiedName == u"pkg:binaryData");
        CBase64Coder coder(CBase64Coder::standardAlphabet, '=');
        // The text is moved out, as the handler serves a single element. Decoding is checked
        // before the file is written, so malformed Base64 does not reach WritePartFile.
        CheckFileData(coder.Decode(Korv::CString(std::move(m_text)), m_file));
        WritePartFile(m_path, m_file.ToString());
    }

private:
    Korv::CUnicodeString m_path;
    Korv::CMemoryFile m_file;
    std::string m_text;
    bool m_selfSeen = false;
};

// The flat probe: the main part's content type, found before or after the package relationships.
class CXmlPackageDetector : public CXMLParserDefaultContentHandler
{
public:
    Korv::CUnicodeString result;

    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override
    {
        IParsingContext& context = *GetParsingContext();
        if (name == u"pkg:package")
            CheckFileData(context.IsRootLevel());
        else if (name == u"pkg:part")
        {
            CheckFileData(context.IsCurrentPath(u"pkg:package"));
            const Korv::CUnicodeString part = attributes.GetRequiredValue(u"pkg:name");
            const Korv::CUnicodeString type = attributes.GetRequiredValue(u"pkg:contentType");
            if (!m_mainPart.IsEmpty() && part == m_mainPart)
                Found(type);
            // The package relationships are the one part whose content is read; for the others the
            // two attributes are enough.
            if (!(part == u"/_rels/.rels"))
            {
                // Types are remembered only while the main part is unknown; later parts are
                // compared by name at once. The cap bounds the map, and emplace keeps the first
                // type if a name is repeated.
                if (m_mainPart.IsEmpty())
                {
                    CheckFileData(m_parts.size() < static_cast<size_t>(Zlib::Limits::maxZipEntries));
                    m_parts.emplace(part, type);
                }
                control.SetSkipElement(true);
            }
        }
        else if (name == u"pkg:xmlData")
            CheckFileData(context.IsCurrentPath(u"pkg:part"));
        else if (name == u"Relationships")
            CheckFileData(context.IsCurrentPath(u"pkg:xmlData"));
        else if (name == u"Relationship")
        {
            if (attributes.GetRequiredValue(u"Type") == OfficeDocumentRelationshipType && m_mainPart.IsEmpty())
            {
                // Map keys are part names with their leading slash, so a Target of
                // word/document.xml is looked up as /word/document.xml. If that part has not been
                // met yet, the pkg:part branch goes on looking for it. Later relationships of this
                // type are ignored.
                m_mainPart = u"/" + attributes.GetRequiredValue(u"Target");
                const auto found = m_parts.find(m_mainPart);
                if (found != m_parts.end())
                    Found(found->second);
            }
        }
        else
            CheckFileData(false);
    }

private:
    // The result has to be set before the throw: the exception is how the parse stops early, and
    // the caller swallows it and then reads the result.
    [[noreturn]] void Found(const Korv::CUnicodeString& type)
    {
        result = type;
        Korv::ThrowUserException();
    }

    std::unordered_map<Korv::CUnicodeString, Korv::CUnicodeString> m_parts;
    Korv::CUnicodeString m_mainPart;
};
} // namespace

CXmlPackageExtractor::CXmlPackageExtractor(const Korv::CUnicodeString& path, const Korv::CUnicodeString& folder,
                                           CContentTypes& contentTypes)
    : m_path(path), m_folder(folder), m_contentTypes(contentTypes)
{
}

void CXmlPackageExtractor::StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                                        IElementParsingControl& control)
{
    IParsingContext& context = *GetParsingContext();
    if (name == u"pkg:package")
        CheckFileData(context.IsRootLevel());
    else if (name == u"pkg:part")
    {
        CheckFileData(context.IsCurrentPath(u"pkg:package"));
        ReadPart(attributes);
    }
    else if (name == u"pkg:xmlData" || name == u"pkg:binaryData")
    {
        // The part path works as a one-time ticket: ReadPart fills it, and the start of the
        // payload uses it and clears it. A second payload in the same part finds it empty and is
        // refused, so it cannot replace the first one's file.
        CheckFileData(context.IsCurrentPath(u"pkg:package/pkg:part") && !m_partPath.IsEmpty());
        if (name == u"pkg:xmlData")
            control.SetChildHandler(new CXmlDataWriter(m_partPath));
        else
            control.SetChildHandler(new CBinaryPartExtractor(m_partPath));
        m_partPath = Korv::CUnicodeString();
    }
    else
        CheckFileData(false);
}

void CXmlPackageExtractor::ReadPart(const CXMLAttributesBase& attributes)
{
    Korv::CUnicodeString name = attributes.GetRequiredValue(u"pkg:name");
    const Korv::CUnicodeString type = attributes.GetRequiredValue(u"pkg:contentType");
    // The name becomes relative to the package folder: /word/document.xml turns into
    // word/document.xml. At most one slash is removed, and the rest must pass the name check.
    if (name.StartsWith(u"/"))
        name = name.Mid(1);
    // Part names are checked as zip entry names are, and their count and size as the zip limits.
    CheckFileData(Zlib::IsSafeEntryName(name) && !name.IsEmpty() && !name.EndsWith(u"/"));
    // The counter is raised first, so part number maxZipEntries still passes and the next one is
    // refused.
    CheckFileData(++m_partCount <= Zlib::Limits::maxZipEntries);
    m_partPath = FS::MergePath(m_folder, name);
    // A second barrier after the name check: it judges the merged path, the one the payload
    // handler will write to.
    CheckFileData(FS::IsInsideFolder(m_folder, m_partPath));
    m_partNames.Add(m_partPath);
    m_contentTypes.SetPartContentType(m_partPath, type);
}

void CXmlPackageExtractor::EndElement(const Korv::CUnicodeString& qualifiedName)
{
    // Ends of other elements need no action. A parse that fails midway does not get here, so the
    // content types of half a package are not saved.
    if (qualifiedName == u"pkg:package")
        m_contentTypes.Save();
}

void CXmlPackageExtractor::StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                                               CXMLAttributesBase&, IElementParsingControl&)
{
    CheckFileData(false);
}

void ExtractFlatPackage(CXmlPackageExtractor* extractor)
{
    // Keeps the extractor alive through the parse, and lets go of it even if opening the file
    // throws.
    Korv::CPtr<CXmlPackageExtractor> held(extractor);
    Korv::CFile file(extractor->GetPath(), Korv::CFile::modeReadShared);
    ParseKeepingErrors(extractor, FlatPackageNamespaces, file);
}

void WriteFlatPackage(const Korv::CUnicodeString& folder, const Korv::CUnicodeString& target,
                      const CContentTypes& contentTypes, const Korv::CUnicodeString& progId,
                      IProgressCallback* progress)
{
    CPackageFiles* files = FindPackageFiles(folder);
    if (!files)
        KORV_INTERNAL_ERROR();
    const std::vector<Korv::CUnicodeString> parts = files->List();
    QlxUtils::CProgressStage stage(progress);
    CXMLFileWriter writer(target, FlatPackageNamespaces);
    if (!progId.IsEmpty())
        writer.ProcessingInstruction(u"mso-application", u"progid=\"" + progId + u"\"");
    writer.StartElement(u"pkg:package");
    // Brought to canonical form because it is compared with the listed paths as a plain string; a
    // different spelling would let the content types slip in as a part.
    const Korv::CUnicodeString contentTypesFile = FS::CanonicalizePath(FS::MergePath(folder, u"[Content_Types].xml"));
    for (size_t i = 0; i < parts.size(); ++i)
    {
        stage.Report(static_cast<std::int64_t>(i), static_cast<std::int64_t>(parts.size()));
        if (!(parts[i] == contentTypesFile))
            WriteFlatPart(writer, contentTypes, parts[i]);
    }
    writer.EndElement(u"pkg:package");
    writer.Close();
    stage.Done();
}

void WriteFlatPart(CXMLWriter& writer, const CContentTypes& contentTypes, const Korv::CUnicodeString& path)
{
    const Korv::CUnicodeString type = contentTypes.GetRequiredPartContentType(path);
    const Korv::CUnicodeString name = MakePartName(contentTypes.GetFolder(), path, true);
    // Matches application/xml, text/xml and types with the +xml suffix, while image/png goes the
    // Base64 way. Searching the whole text also accepts a type with a parameter, such as
    // application/xml; charset=utf-8.
    const bool xml = type.Find(u"+xml") >= 0 || type.Find(u"/xml") >= 0;
    CXMLAttributes attributes(FlatPackageNamespaces);
    attributes.SetAttribute(u"pkg:name", name);
    attributes.SetAttribute(u"pkg:contentType", type);
    if (!xml)
        attributes.SetAttribute(u"pkg:compression", u"store");
    writer.StartElement(u"pkg:part", attributes);
    if (xml)
        WriteFlatXmlData(writer, path);
    else
        WriteFlatBinaryData(writer, path);
    writer.EndElement(u"pkg:part");
}

void WriteFlatXmlData(CXMLWriter& writer, const Korv::CUnicodeString& path)
{
    writer.StartElement(u"pkg:xmlData");
    const Korv::CString bytes = ReadPartFile(path);
    Korv::CMemoryFile file;
    file.Attach(bytes.Str(), bytes.Length());
    // The part is parsed anew and its document element lands inside the open pkg:xmlData. The
    // copier passes on no XML declaration, which would not be allowed in the middle of the flat
    // file.
    ParseKeepingErrors(new CPartCopier(writer), FlatPackageNamespaces, file);
    writer.EndElement(u"pkg:xmlData");
}

void WriteFlatBinaryData(CXMLWriter& writer, const Korv::CUnicodeString& path)
{
    writer.StartElement(u"pkg:binaryData");
    const Korv::CString bytes = ReadPartFile(path);
    Korv::CMemoryFile file;
    file.Attach(bytes.Str(), bytes.Length());
    const Korv::CString text = CBase64Coder(CBase64Coder::standardAlphabet, '=').Encode(file);
    // Breaks stand between lines, not after the last: 200 characters give pieces of 76, 76 and 48
    // with two breaks. An empty text writes nothing.
    for (int start = 0; start < text.Length(); start += base64LineLength)
    {
        if (start > 0)
            writer.Characters(u"\r\n");
        writer.Characters(Korv::CUnicodeString::FromUtf8(text.Mid(start, base64LineLength).Std()));
    }
    writer.EndElement(u"pkg:binaryData");
}

Korv::CUnicodeString DetectFlatPackageMainContentType(const Korv::CUnicodeString& path)
{
    Korv::CPtr<CXmlPackageDetector> detector(new CXmlPackageDetector);
    try
    {
        Korv::CFile file(path, Korv::CFile::modeReadShared);
        // Returning normally means that no main part with a type was found; success leaves through
        // the exception thrown in Found.
        ParseKeepingErrors(detector.Get(), FlatPackageRelationshipsNamespaces, file);
    }
    catch (const Korv::CMemoryException&)
    {
        // Running out of memory says nothing about the file, so it must not turn into an empty
        // answer as the errors below do.
        throw;
    }
    catch (const Korv::CException&)
    {
    }
    return detector->result;
}
} // namespace OXml
