// What the exporter tests share: documents built block by block, and the parts of an export.
#pragma once

#include "../../oxml/tests/unpackedpackage.h"
#include "docxtestsupport.h"
#include "textfiltertestsupport.h"

#include "docx/docxexporter.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/package.h"

#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/filesystem.h>
#include <testsupport/command.h>
#include <xmltools/xmldocument.h>

#include <string>
#include <vector>

namespace DocxTests
{
inline Text::IParagraph* AppendParagraph(Text::ITextDocument& document, Text::IBlock& parent,
                                         const Korv::CUnicodeString& text)
{
    const auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    parent.AppendChild(paragraph.Get());
    const Korv::CPtr<Text::ITextPosition> start = document.CreatePosition(paragraph.Get(), 0);
    document.ReplaceText(text, start.Get(), start.Get(), nullptr, 0);
    return paragraph.Get();
}

// The package written at the path, unpacked.
struct CWrittenPackage
{
    explicit CWrittenPackage(const Korv::CUnicodeString& path, int kind = 0) : package(path, kind) {}
    // "(missing)" for a part the package lacks.
    std::string Part(const Korv::CUnicodeString& name) const
    {
        const Korv::CUnicodeString path = Korv::FileSystem::CombinePath(package.GetFolder(), name);
        return OXml::PartFileExists(path) ? OXml::ReadPartFile(path).Std() : "(missing)";
    }
    // What the main part holds between the open and the close tag of the element.
    std::string Inside(const std::string& element) const
    {
        const std::string main = Part(u"word/document.xml");
        const std::string open = "<" + element + ">";
        const size_t start = main.find(open);
        const size_t end = main.rfind("</" + element + ">");
        if (start == std::string::npos || end == std::string::npos)
            return "no " + element + ": " + main;
        return main.substr(start + open.size(), end - start - open.size());
    }
    // Without the final section properties a new package gets when its document keeps none.
    std::string Body() const
    {
        std::string body = Inside("w:body");
        const std::string section = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" "
                                    "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
                                    "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
        if (body.ends_with(section))
            body.erase(body.size() - section.size());
        return body;
    }
    OXmlTests::CUnpackedPackage package;
};

// A paragraph of a written part: its text and, per character, the canonical w:rPr of its run.
struct CWrittenParagraph
{
    std::u16string text;
    std::vector<std::string> properties;
};

// Without the run properties' w:lang and w:rFonts' w:hint when asWritten, as the writer drops them.
inline std::vector<CWrittenParagraph> WrittenParagraphs(const CWrittenPackage& package, const char16_t* part,
                                                       bool asWritten = false)
{
    std::vector<CWrittenParagraph> result;
    CXMLFileDocument document(Korv::FileSystem::CombinePath(package.package.GetFolder(), part),
                              OXml::WordprocessingMLNamespaces, false);
    Korv::CArray<CXMLElement> paragraphs;
    document.GetRoot().FindDescendants(u"w:p", paragraphs);
    for (int i = 0; i < paragraphs.GetSize(); ++i)
    {
        CWrittenParagraph& written = result.emplace_back();
        Korv::CArray<CXMLElement> runs;
        paragraphs[i].FindDescendants(u"w:r", runs);
        for (int k = 0; k < runs.GetSize(); ++k)
        {
            CXMLElement rPr = runs[k].FindChild(u"w:rPr");
            if (asWritten && !rPr.IsEmpty())
            {
                rPr.RemoveChild(u"w:lang");
                if (CXMLElement fonts = rPr.FindChild(u"w:rFonts"); !fonts.IsEmpty())
                    fonts.RemoveAttribute(u"w:hint");
            }
            // An empty w:rPr says nothing, and the writer leaves it out.
            const std::string properties =
                rPr.IsEmpty() || rPr.GetFirstChildElement().IsEmpty() ? std::string() : Canonical(rPr);
            const size_t before = written.properties.size();
            bool object = false;
            for (CXMLElement child = runs[k].GetFirstChildElement(); !child.IsEmpty();
                 child = child.GetNextSiblingElement())
            {
                const Korv::CUnicodeString name = child.GetName();
                const std::u16string text = name == u"w:t"                 ? child.GetText().Std()
                                            : name == u"w:tab"             ? u"\t"
                                            : name == u"w:br"              ? u"\n"
                                            : name == u"w:noBreakHyphen" ? u"\u2011"
                                                                           : u"";
                object = object || (text.empty() && name != u"w:rPr" && name != u"w:t");
                written.text += text;
                written.properties.insert(written.properties.end(), text.size(), properties);
            }
            // A run of nothing but an object (a note reference, a field mark) counts as one object
            // character; an empty run counts as nothing, as the writer leaves it out.
            if (written.properties.size() == before && object)
            {
                written.text += u'\uFFFC';
                written.properties.push_back(properties);
            }
        }
    }
    return result;
}

// Exports the document into the folder and unpacks what was written.
inline CWrittenPackage ExportToFolder(Text::ITextDocument* document, const FrameworkTests::CTempFolder& folder,
                                      int kind = 0)
{
    const Korv::CUnicodeString target = folder.File(kind == 0 ? u"out.docx" : u"out.xml");
    OXml::ExportDocx(document, target, kind, nullptr);
    return CWrittenPackage(target, kind);
}
// Runs python3-docx's script with the document at the path opened as d; what it prints.
inline std::string RunPython3Docx(const std::string& script, const Korv::CUnicodeString& path, int& status)
{
    return TestSupport::RunCommand("/usr/bin/python3 -c \"import sys, docx\nd = docx.Document(sys.argv[1])\n" + script +
                                       "\" '" + path.ToUtf8() + "' 2>&1",
                                   status);
}

// Converts the files (each quoted) with one start of LibreOffice into the folder's "office"
// folder; its log.
inline std::string ConvertWithLibreOffice(const FrameworkTests::CTempFolder& folder, const std::string& format,
                                          const std::string& files, int& status)
{
    const std::string out = folder.File(u"office").ToUtf8();
    return TestSupport::RunCommand("cd '" + folder.Path().ToUtf8() + "' && HOME='" + out +
                                       "' timeout 300 soffice --headless --convert-to " + format + " --outdir '" + out +
                                       "'" + files + " 2>&1",
                                   status);
}
} // namespace DocxTests
