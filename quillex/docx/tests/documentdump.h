// Readable pictures of an imported document for comparing two imports: the block tree of the
// main body and of every aux body, and per paragraph its style, its effective block format and
// its effective character formats run by run. Effective, since the writer may spell out what a
// style gave (a paragraph's inherited features, a character style's highlight) as direct
// formatting, which reads back the same.
#pragma once

#include "generatortestsupport.h"

#include "oxml/oxmlattributes.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>

#include <string>

namespace DocxTests
{
inline std::string Measure(const Text::measure& m)
{
    return std::to_string(m.Value) + "u" + std::to_string(m.Unit);
}

inline std::string StyleName(Text::IStyle* style)
{
    return style ? "[" + style->GetName().ToUtf8() + "]" : "";
}

// The features the mask defines, each with its value.
inline std::string DescribeCharFormat(const Text::CCharFormat& f)
{
    std::string out = "effects " + std::to_string(f.Flags & f.Mask & Text::cfEffects) + "/" +
                      std::to_string(f.Mask & Text::cfEffects);
    if (f.Defines(Text::cfFontName))
        out += " font " + f.FontName.ToUtf8();
    if (f.Defines(Text::cfSize))
        out += " size " + Measure(f.Size);
    if (f.Defines(Text::cfTextColor))
        out += " color " + std::to_string(f.TextColor);
    if (f.Defines(Text::cfBackgroundColor))
        out += " background " + std::to_string(f.BackgroundColor);
    return out;
}

inline std::string DescribeBlockFormat(const Text::CBlockFormat& f)
{
    std::string out = "flags " + std::to_string(f.Flags & f.Mask & Text::bfFlag10);
    if (f.Defines(Text::bfBackgroundColor))
        out += " shading " + std::to_string(f.BackgroundColor);
    if (f.Defines(Text::bfPadding))
        out += " padding " + std::to_string(f.Padding.Left) + "," + std::to_string(f.Padding.Top) + "," +
               std::to_string(f.Padding.Right) + "," + std::to_string(f.Padding.Bottom);
    if (f.Defines(Text::bfAlignment))
        out += " align " + std::to_string(f.Alignment);
    if (f.Defines(Text::bfFirstLineIndent))
        out += " indent " + Measure(f.FirstLineIndent);
    if (f.Defines(Text::bfLineSpacing))
        out += " spacing " + std::to_string(f.LineSpacingRule) + ":" + Measure(f.LineSpacing);
    for (int side = 0; side < Text::borderCount; ++side)
        if (f.Defines(Text::BorderMaskBit(side)))
            out += " border" + std::to_string(side) + " " + std::to_string(f.Borders[side].Style) + ":" +
                   Measure(f.Borders[side].Width) + ":" + std::to_string(f.Borders[side].Color);
    if (f.Defines(Text::bfListType))
        out += " list " + std::to_string(f.ListType);
    if (f.Defines(Text::bfListLevel))
        out += " level " + std::to_string(f.ListLevel);
    return out;
}

// One line per paragraph: its style and format, then each run of equally formatted characters
// with its length, its character format and its character style.
inline void DumpFormats(Text::ITextDocument& document, Text::IBlock* block, std::string& out)
{
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
    {
        out += StyleName(block->GetStyle()) + " " + DescribeBlockFormat(block->GetBlockFormat(true)) + " |";
        std::string run;
        int length = 0;
        for (int at = 0; at < paragraph->GetLength(); ++at)
        {
            const Korv::CPtr<Text::ITextPosition> position = document.CreatePosition(paragraph, at);
            const std::string here = DescribeCharFormat(document.GetCharFormat(position.Get(), true)) +
                                     StyleName(document.GetCharStyle(position.Get()));
            if (here != run && length > 0)
            {
                out += " " + std::to_string(length) + "(" + run + ")";
                length = 0;
            }
            run = here;
            ++length;
        }
        out += " " + std::to_string(length) + "(" + run + ")\n";
    }
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        DumpFormats(document, child, out);
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        DumpFormats(document, block->GetAuxBody(i), out);
}

// The whole document: the main body's tree, each aux body's story kind and tree, then the formats.
inline std::string DumpDocument(Text::ITextDocument& document)
{
    std::string out = "main " + WordTests::DumpBody(&document) + "\n";
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = document.GetAuxBody(i);
        int kind = -1;
        OXml::GetIntAttribute(aux, u"ZVK.Qlx.Docx.StoryType", kind);
        out += "aux " + std::to_string(kind) + " " + WordTests::Dump(&document, aux) + "\n";
    }
    DumpFormats(document, document.GetBody(), out);
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
        DumpFormats(document, document.GetAuxBody(i), out);
    return out;
}
} // namespace DocxTests
