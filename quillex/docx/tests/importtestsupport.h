// Importing packages in the tests: hand-made packages around a body, the filters' documents, and
// their text as the plain text filter writes it, beside other programs' text of the same file.
#pragma once

#include "docxtestsupport.h"
#include "textfiltertestsupport.h"

#include "plaintext/plaintextfilter.h"

#include <text/document.h>

#include <packwell/ziparchive.h>

#include <string>

namespace DocxTests
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// The document as the plain text filter writes it, in UTF-8 with LF line ends and without U+FFFC,
// each paragraph ended.
inline std::string PlainText(Text::ITextDocument& document)
{
    CTempFolder folder;
    const CUnicodeString path = folder.File(u"out.txt");
    Quillex::CreatePlainTextFilter()->Export(&document, path, nullptr, nullptr);
    const Korv::CString bytes = FrameworkTests::ReadFile(path);
    std::u16string text;
    for (int i = 2; i + 1 < bytes.Length(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes.Bytes()[i]) |
                                             static_cast<unsigned char>(bytes.Bytes()[i + 1]) << 8));
    CUnicodeString result(text);
    result.Replace(u"\r\n", u"\n");
    result.Replace(u"\uFFFC", u"");
    // The writer puts line ends between paragraphs, LibreOffice after each.
    return result.ToUtf8() + "\n";
}

// LibreOffice's text export at the path (UTF-8 with a byte-order mark), with LF line ends.
inline std::string OfficeText(const CUnicodeString& path)
{
    const Korv::CString bytes = FrameworkTests::ReadFile(path);
    std::string text(reinterpret_cast<const char*>(bytes.Bytes()), static_cast<std::size_t>(bytes.Length()));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    std::string normalized;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            normalized.push_back(text[i]);
    return normalized;
}

// The same for a fixture.
inline std::string ReferenceText(const char* fixture)
{
    return OfficeText(FrameworkTests::Fixture(fixture));
}

inline Korv::CPtr<Text::ITextDocument> Import(Quillex::ITextFormatFilter& filter, const CUnicodeString& path,
                                       IProgressCallback* progress = nullptr)
{
    auto document = FrameworkTests::NewDocument();
    filter.Import(document.Get(), path, progress, nullptr);
    return document;
}

// The content types of a package whose only typed part is the main part at word/document.xml.
inline const std::string mainPartContentTypes =
    "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
    "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
    "<Default Extension='xml' ContentType='application/xml'/>"
    "<Override PartName='/word/document.xml' "
    "ContentType='application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>";

// A zip package of the main part given (its body content) and the least around it, with a
// footnotes part when one is given (its items).
inline CUnicodeString WritePackage(const CTempFolder& folder, const std::string& body, const CUnicodeString& name = u"t.docx",
                            const std::string& footnotes = {})
{
    const std::string& types = mainPartContentTypes;
    const std::string rels =
        "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
        "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument' Target='word/document.xml'/></Relationships>";
    const CUnicodeString target = folder.File(name);
    Zlib::CZipArchive zip;
    zip.Create(target);
    zip.AddData(u"[Content_Types].xml", Korv::CString(types));
    zip.AddData(u"_rels/.rels", Korv::CString(rels));
    zip.AddData(u"word/document.xml",
                Korv::CString(WordPart("document", "<w:body>" + body + "</w:body>")));
    if (!footnotes.empty())
    {
        zip.AddData(u"word/_rels/document.xml.rels",
                    Korv::CString("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                                  "<Relationship Id='rId9' Type='http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships/footnotes' Target='footnotes.xml'/></Relationships>"));
        zip.AddData(u"word/footnotes.xml", Korv::CString(WordPart("footnotes", footnotes)));
    }
    zip.Close();
    return target;
}

} // namespace DocxTests
