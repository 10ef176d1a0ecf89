// What the PresentationML tests share: documents imported through the filters, the texts of their
// blocks, and small hand-made packages built from a table of part texts.
#pragma once

#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include "pptx/pptxfilter.h"
#include "oxml/oxmlattributes.h"
#include "pptx/pptxtreetools.h"
#include "pptx/pptxxmlfilter.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>
#include <text/table.h>

#include <packwell/ziparchive.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace PptxTests
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;
using CParts = std::map<std::string, std::string>;

inline const std::string pNs = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline const std::string aNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
// Also the stem of relationship types: Rels turns "slide" into this URI followed by "/slide".
inline const std::string rNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const std::string relsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

inline Korv::CPtr<Text::ITextDocument> Import(Quillex::ITextFormatFilter& filter, const CUnicodeString& path,
                                              IProgressCallback* progress = nullptr)
{
    auto document = FrameworkTests::NewDocument();
    filter.Import(document.Get(), path, progress, nullptr);
    return document;
}

inline Korv::CPtr<Text::ITextDocument> ImportPptx(const CUnicodeString& path)
{
    // The temporary filter lives until the end of this full expression, so it outlasts the import
    // it is passed to.
    return Import(*Quillex::CreatePptxFilter(), path);
}

// The text of a block's paragraphs, each ended by "\n".
inline std::string BlockText(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    // A block without a range yields no text at all, not an empty line.
    if (!range)
        return {};
    Korv::CUnicodeString text = block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0);
    text.Replace(u"\u2029", u"\n");
    return text.ToUtf8();
}

inline int SlideId(Text::IBlock* block)
{
    // Stays -1 for a block without the attribute, provided GetIntAttribute leaves its argument
    // alone then, so a test can tell that from a real id.
    int id = -1;
    OXml::GetIntAttribute(block, OXml::slideIdAttributeName, id);
    return id;
}

// Gathers the direct children by walking the sibling links, in their order. The pointers are
// borrowed from the document, so the vector must not be used after the document or the blocks are
// gone.
inline std::vector<Text::IBlock*> Children(Text::IBlock* block)
{
    std::vector<Text::IBlock*> children;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        children.push_back(child);
    return children;
}

// Numbers the relationships rId1, rId2 and so on in the order given, so a caller can work out the
// id of an entry from its position. A type beginning with "http" is taken whole, another one is
// put after rNs.
inline std::string Rels(const std::vector<std::pair<std::string, std::string>>& typeAndTarget)
{
    std::string xml = "<Relationships xmlns='" + relsNs + "'>";
    int id = 1;
    for (const auto& [type, target] : typeAndTarget)
        xml += "<Relationship Id='rId" + std::to_string(id++) + "' Type='" + (type.starts_with("http") ? type : rNs + "/" + type) +
               "' Target='" + target + "'/>";
    return xml + "</Relationships>";
}

// A shape tree part: root element name and the shapes' XML inside p:spTree.
inline std::string SlideXml(const std::string& root, const std::string& shapes, const std::string& extra = {})
{
    // The root name goes into both the opening and the closing tag, so it is given without a
    // prefix, as "sld". What is in extra comes after p:cSld, which is where the master puts its
    // layout list.
    return "<p:" + root + " xmlns:p='" + pNs + "' xmlns:a='" + aNs + "' xmlns:r='" + rNs + "'><p:cSld><p:spTree>" +
           shapes + "</p:spTree></p:cSld>" + extra + "</p:" + root + ">";
}

// A text shape; placeholder is the p:ph element's XML or empty, offset "x y" in EMU or empty.
inline std::string Shape(int id, const std::string& text, const std::string& placeholder = {},
                         const std::string& offset = {})
{
    std::string xml = "<p:sp><p:nvSpPr><p:cNvPr id='" + std::to_string(id) + "' name='s'/><p:cNvSpPr/><p:nvPr>" +
                      placeholder + "</p:nvPr></p:nvSpPr><p:spPr>";
    // Without an offset the shape has no a:xfrm, so its place must come from elsewhere, such as a
    // placeholder on the layout or master.
    if (!offset.empty())
    {
        // "100 200" splits into x 100 and y 200; the size is fixed at 100 by 100.
        const auto space = offset.find(' ');
        xml += "<a:xfrm><a:off x='" + offset.substr(0, space) + "' y='" + offset.substr(space + 1) +
               "'/><a:ext cx='100' cy='100'/></a:xfrm>";
    }
    xml += "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>";
    // An empty text leaves a body with no a:p element, which differs from a shape holding one
    // empty paragraph.
    if (!text.empty())
        xml += "<a:p><a:r><a:rPr lang='en-US'/><a:t>" + text + "</a:t></a:r></a:p>";
    return xml + "</p:txBody></p:sp>";
}

// The least presentation: one master with one layout, the slides given (their shapes), each
// related to the layout.
inline CParts Presentation(const std::vector<std::string>& slides, const std::string& masterShapes = {},
                           const std::string& layoutShapes = {})
{
    CParts parts;
    parts["[Content_Types].xml"] =
        "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
        "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
        "<Default Extension='xml' ContentType='application/xml'/>"
        "<Override PartName='/ppt/presentation.xml' "
        "ContentType='application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml'/></Types>";
    parts["_rels/.rels"] = Rels({{"officeDocument", "ppt/presentation.xml"}});
    std::string list;
    // The master comes first and so takes rId1; slides follow from rId2.
    std::vector<std::pair<std::string, std::string>> rels{{"slideMaster", "slideMasters/slideMaster1.xml"}};
    for (size_t i = 0; i < slides.size(); ++i)
    {
        const std::string name = "slide" + std::to_string(i + 1) + ".xml";
        rels.push_back({"slide", "slides/" + name});
        // The first slide (i = 0) gets id 256 and rId2, the second 257 and rId3. The 2 must change
        // if more relationships are put before the slides.
        list += "<p:sldId id='" + std::to_string(256 + i) + "' r:id='rId" + std::to_string(i + 2) + "'/>";
        parts["ppt/slides/" + name] = SlideXml("sld", slides[i]);
        parts["ppt/slides/_rels/" + name + ".rels"] = Rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"}});
    }
    parts["ppt/_rels/presentation.xml.rels"] = Rels(rels);
    parts["ppt/presentation.xml"] = "<p:presentation xmlns:p='" + pNs + "' xmlns:r='" + rNs +
                                    "'><p:sldMasterIdLst><p:sldMasterId id='2147483648' r:id='rId1'/>"
                                    "</p:sldMasterIdLst><p:sldIdLst>" + list + "</p:sldIdLst></p:presentation>";
    // The rId1 in the layout list is resolved through the master's own .rels part below, not
    // through the presentation's, where rId1 is the master.
    parts["ppt/slideMasters/slideMaster1.xml"] =
        SlideXml("sldMaster", masterShapes,
                 "<p:sldLayoutIdLst><p:sldLayoutId id='2147483649' r:id='rId1'/></p:sldLayoutIdLst>");
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = Rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"}});
    parts["ppt/slideLayouts/slideLayout1.xml"] = SlideXml("sldLayout", layoutShapes);
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = Rels({{"slideMaster", "../slideMasters/slideMaster1.xml"}});
    return parts;
}

// Packs the parts under their map keys, in the sorted order of the map. Tests that need several
// packages in one folder at once give them different names.
inline CUnicodeString WritePackage(const CTempFolder& folder, const CParts& parts, const CUnicodeString& name = u"t.pptx")
{
    const CUnicodeString target = folder.File(name);
    Zlib::CZipArchive zip;
    zip.Create(target);
    for (const auto& [entry, text] : parts)
        zip.AddData(CUnicodeString::FromUtf8(entry), Korv::CString(text));
    // The archive is closed before the path is handed out, so that the file is complete when a
    // filter opens it.
    zip.Close();
    return target;
}

using FrameworkTests::CRecordingProgress;

// A table frame of shape id 7 with the rows given, and one of its cells.
inline std::string Table(const std::string& rows)
{
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id='7' name='t'/><p:cNvGraphicFramePr/><p:nvPr/>"
           "</p:nvGraphicFramePr><p:xfrm><a:off x='0' y='0'/><a:ext cx='1' cy='1'/></p:xfrm><a:graphic>"
           "<a:graphicData uri='http://schemas.openxmlformats.org/drawingml/2006/table'><a:tbl><a:tblGrid/>" +
           rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

inline std::string Cell(const std::string& attributes, const std::string& text)
{
    // Unlike Shape, an empty text still gives one empty paragraph here. The attributes go into the
    // a:tc tag as written, for instance gridSpan='2', and may be empty.
    return "<a:tc " + attributes + "><a:txBody><a:bodyPr/><a:p>" +
           (text.empty() ? "" : "<a:r><a:t>" + text + "</a:t></a:r>") + "</a:p></a:txBody><a:tcPr marL='1'/></a:tc>";
}


inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline takes the "\n" off; empty lines are dropped, so "a\n\nb\n" gives "a" and "b".
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Per slide "slide N" and the sorted "text<TAB>kind" lines of its shapes and notes, as
// slidetexts.py lists LibreOffice's reading.
inline std::string SlideTexts(Text::ITextDocument& document)
{
    std::string out;
    int number = 0;
    // Slides are the direct children of the body, counted from 1 in document order, whatever slide
    // ids they carry.
    for (Text::IBlock* container : Children(document.GetBody()))
    {
        out += "slide " + std::to_string(++number) + "\n";
        std::vector<std::string> lines;
        const std::vector<Text::IBlock*> parts = Children(container);
        // The first child of a slide's block holds its shapes; later ones are taken as notes.
        for (size_t i = 0; i < parts.size(); ++i)
            for (const std::string& line : Lines(BlockText(parts[i])))
                lines.push_back(line + (i == 0 ? "\tshape" : "\tnotes"));
        // Sorting makes the listing independent of the order of shapes within a slide. The kind is
        // already part of the line, so of two equal texts the notes line comes first.
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines)
            out += line + "\n";
    }
    return out;
}

// The block tree with the ids the importer left and each paragraph's text, aux bodies after their
// block's children.
inline void Dump(Text::IBlock* block, std::string& out, int depth)
{
    out += std::string(static_cast<size_t>(depth) * 2, ' ');
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
    {
        // BlockText already ends the paragraph with "\n", so this branch returns without adding
        // one; paragraphs show no ids or children in the listing.
        out += "p " + BlockText(paragraph);
        return;
    }
    out += dynamic_cast<Text::ITable*>(block) ? "table" : dynamic_cast<Text::ITableCell*>(block) ? "cell" : "block";
    int id = 0;
    long long shape = 0;
    if (OXml::GetIntAttribute(block, OXml::slideIdAttributeName, id))
        out += " slide " + std::to_string(id);
    if (OXml::GetInt64Attribute(block, OXml::shapeIdAttributeName, shape))
        out += " shape " + std::to_string(shape);
    if (OXml::GetIntAttribute(block, OXml::commentIdAttributeName, id))
        out += " comment " + std::to_string(id);
    if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
        out += " at " + std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y) + " span " +
               std::to_string(cell->GetSpan().cx) + "," + std::to_string(cell->GetSpan().cy);
    if (Text::IStyle* style = block->GetStyle())
        out += " style " + style->GetName().ToUtf8();
    out += "\n";
    for (Text::IBlock* child : Children(block))
        Dump(child, out, depth + 1);
    // Aux bodies are not among the children, so they need their own walk; they are indented like
    // children.
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        Dump(block->GetAuxBody(i), out, depth + 1);
}

inline std::string Dump(Text::ITextDocument& document)
{
    std::string out;
    Dump(document.GetBody(), out, 0);
    return out;
}

} // namespace PptxTests
