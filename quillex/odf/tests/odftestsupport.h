// What the OpenDocument tests share: packages written from a table of entries (raw, so that
// hostile names and links can be written too), content.xml and styles.xml texts around a body,
// documents imported through the filters, the texts of their blocks, the entries of written
// packages, and the peer programs that read them.
#pragma once

#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include "odf/elementdata.h"
#include "odf/odffilters.h"
#include "odf/odfnamespaces.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <quillex/filters.h>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace OdfTests
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

struct CEntry
{
    std::string name;
    std::string data;
    bool stored = false;
    bool link = false;
};

inline const std::string textMimeType = "application/vnd.oasis.opendocument.text";

inline const std::string namespaces =
    " xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'"
    " xmlns:style='urn:oasis:names:tc:opendocument:xmlns:style:1.0'"
    " xmlns:text='urn:oasis:names:tc:opendocument:xmlns:text:1.0'"
    " xmlns:table='urn:oasis:names:tc:opendocument:xmlns:table:1.0'"
    " xmlns:draw='urn:oasis:names:tc:opendocument:xmlns:drawing:1.0'"
    " xmlns:presentation='urn:oasis:names:tc:opendocument:xmlns:presentation:1.0'"
    " xmlns:fo='urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'"
    " xmlns:svg='urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'"
    " xmlns:xlink='http://www.w3.org/1999/xlink'"
    " xmlns:dc='http://purl.org/dc/elements/1.1/'"
    " xmlns:meta='urn:oasis:names:tc:opendocument:xmlns:meta:1.0'"
    " xmlns:officeooo='http://openoffice.org/2009/office'";

// content.xml with the body element given ("office:text", ...) around the content.
inline std::string Content(const std::string& body, const std::string& automaticStyles = "",
                           const std::string& bodyElement = "office:text")
{
    return "<office:document-content" + namespaces + "><office:automatic-styles>" + automaticStyles +
           "</office:automatic-styles><office:body><" + bodyElement + ">" + body + "</" + bodyElement +
           "></office:body></office:document-content>";
}

inline std::string Styles(const std::string& styles, const std::string& masters = "")
{
    return "<office:document-styles" + namespaces + "><office:styles>" + styles +
           "</office:styles><office:master-styles>" + masters + "</office:master-styles></office:document-styles>";
}

inline std::string Manifest(const std::string& entries)
{
    return "<manifest:manifest xmlns:manifest='urn:oasis:names:tc:opendocument:xmlns:manifest:1.0'>" + entries +
           "</manifest:manifest>";
}

inline std::string FileEntry(const std::string& path, const std::string& type)
{
    return "<manifest:file-entry manifest:full-path='" + path + "' manifest:media-type='" + type + "'/>";
}

inline CUnicodeString WriteZip(const CTempFolder& folder, const CUnicodeString& name, const std::vector<CEntry>& entries)
{
    const CUnicodeString path = folder.File(name);
    int error = 0;
    zip_t* zip = zip_open(path.ToUtf8().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return path;
    for (const CEntry& entry : entries)
    {
        zip_source_t* source = zip_source_buffer(zip, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        EXPECT_GE(index, 0) << entry.name;
        if (index < 0)
            continue;
        if (entry.stored)
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (entry.link)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

// A text package: the mimetype first and stored, the manifest, content.xml and the extras.
inline CUnicodeString WritePackage(const CTempFolder& folder, const std::string& content,
                                   const std::vector<CEntry>& extras = {}, const std::string& styles = "",
                                   const std::string& mimeType = textMimeType)
{
    std::vector<CEntry> entries{{"mimetype", mimeType, true},
                                {"META-INF/manifest.xml", Manifest(FileEntry("/", mimeType))},
                                {"content.xml", content}};
    if (!styles.empty())
        entries.push_back({"styles.xml", styles});
    entries.insert(entries.end(), extras.begin(), extras.end());
    return WriteZip(folder, u"t.odt", entries);
}

inline Korv::CPtr<Text::ITextDocument> Import(Quillex::ITextFormatFilter& filter, const CUnicodeString& path,
                                              IProgressCallback* progress = nullptr)
{
    auto document = FrameworkTests::NewDocument();
    filter.Import(document.Get(), path, progress, nullptr);
    return document;
}

inline Korv::CPtr<Text::ITextDocument> ImportOdt(const CUnicodeString& path, IProgressCallback* progress = nullptr)
{
    return Import(*Quillex::CreateOdtFilter(), path, progress);
}

inline Korv::CPtr<Text::ITextDocument> ImportContent(const CTempFolder& folder, const std::string& body,
                                                     const std::string& styles = "")
{
    return ImportOdt(WritePackage(folder, Content(body), {}, styles.empty() ? "" : Styles(styles)));
}

// The characters of a block's paragraphs, each ended by "\n".
inline std::string BlockText(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!range)
        return {};
    CUnicodeString text = block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0);
    text.Replace(u"\u2029", u"\n");
    return text.ToUtf8();
}

inline std::string BodyText(Text::ITextDocument& document)
{
    return BlockText(document.GetBody());
}

inline std::vector<Text::IBlock*> Children(Text::IBlock* block)
{
    std::vector<Text::IBlock*> children;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        children.push_back(child);
    return children;
}

// Every block of the subtree of a kind, in document order.
template <class T> void CollectBlocks(Text::IBlock* block, std::vector<T*>& out)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* found = dynamic_cast<T*>(child))
            out.push_back(found);
        CollectBlocks(child, out);
    }
}

inline std::string AuxBodyText(Text::ITextDocument& document, int index)
{
    return BlockText(document.GetAuxBody(index));
}

inline Korv::CPtr<Odf::CElementData> ElementDataOf(Text::IAttributedObject* object)
{
    return Korv::CPtr<Odf::CElementData>(dynamic_cast<Odf::CElementData*>(object->GetAttribute(Odf::elementDataAttributeName)));
}

inline std::string ReadText(const CUnicodeString& path)
{
    const Korv::CString bytes = FrameworkTests::ReadFile(path);
    return std::string(bytes.Str(), static_cast<size_t>(bytes.Length()));
}

// The entries of a zip file in their order, with their bytes and whether they are stored.
struct CZipEntry
{
    std::string name;
    std::string data;
    bool stored = false;
};

inline std::vector<CZipEntry> ReadZip(const CUnicodeString& path)
{
    std::vector<CZipEntry> entries;
    int error = 0;
    zip_t* zip = zip_open(path.ToUtf8().c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        CZipEntry entry{stat.name, std::string(stat.size, '\0'), stat.comp_method == ZIP_CM_STORE};
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, entry.data.data(), stat.size);
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    zip_close(zip);
    return entries;
}

inline std::string EntryData(const std::vector<CZipEntry>& entries, const std::string& name)
{
    for (const CZipEntry& entry : entries)
        if (entry.name == name)
            return entry.data;
    ADD_FAILURE() << "no entry " << name;
    return {};
}

// The written package starts with its mimetype, stored, and holds every entry of the source that
// the writer does not own (all but mimetype, the manifest, styles.xml and content.xml) unchanged.
inline void ExpectSourceEntriesKept(const std::vector<CZipEntry>& source, const std::vector<CZipEntry>& written)
{
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0].name, "mimetype");
    EXPECT_TRUE(written[0].stored);
    for (const CZipEntry& entry : source)
    {
        if (entry.name == "mimetype" || entry.name == "META-INF/manifest.xml" || entry.name == "styles.xml" ||
            entry.name == "content.xml" || entry.name.back() == '/')
            continue; // folder entries hold nothing
        const auto found = std::find_if(written.begin(), written.end(),
                                        [&](const CZipEntry& e) { return e.name == entry.name; });
        ASSERT_NE(found, written.end()) << entry.name;
        EXPECT_EQ(found->data, entry.data) << entry.name;
    }
}

inline Quillex::ITextFormatFilter* Filter(const char16_t* name)
{
    static const auto entry = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    Quillex::ITextFormatFilter* filter = entry->GetTextFormatFilters()->FindFilter(name);
    EXPECT_NE(filter, nullptr);
    return filter;
}

inline bool HasTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Shell(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// LibreOffice's reading of the file as the format (txt, csv or html), one text per file it
// writes (a csv file per sheet), in the order of their names. One profile serves every call.
class CPeer
{
public:
    std::string Convert(const CUnicodeString& file, const std::string& format)
    {
        const std::string base = m_folder.Path().ToUtf8();
        const std::string out = base + "/out" + std::to_string(m_runs++);
        const std::string filter = format == "txt"   ? "'txt:Text (encoded):UTF8'"
                                   : format == "csv" ? "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'"
                                                     : format;
        Shell("cd '" + base + "' && timeout 120 soffice -env:UserInstallation=file://" + base +
              "/profile --headless --convert-to " + filter + " --outdir '" + out + "' '" + file.ToUtf8() +
              "' >/dev/null 2>&1");
        // A sheet's file is named after the source and the sheet: the sheet's name is what counts.
        return Shell("cd '" + out + "' && for f in $(ls); do case $f in *-*) echo \"== ${f#*-}\";; *) echo ==;; esac; "
                     "cat \"$f\"; done");
    }

private:
    CTempFolder m_folder;
    int m_runs = 0;
};

// content.xml and styles.xml of the written package as xmllint reads them (the caller checks
// that xmllint is there).
inline void ExpectPartsWellFormed(const CTempFolder& folder, const std::vector<CZipEntry>& written)
{
    for (const char* part : {"content.xml", "styles.xml"})
    {
        const CUnicodeString path = folder.Write(CUnicodeString::FromUtf8(part), Korv::CString(EntryData(written, part)));
        EXPECT_EQ(std::system(("xmllint --noout '" + path.ToUtf8() + "'").c_str()), 0) << part;
    }
}
} // namespace OdfTests
