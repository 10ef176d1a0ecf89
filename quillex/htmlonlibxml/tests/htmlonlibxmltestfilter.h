// Pages through the libxml2 HTML filter, from text, and what the tests read of the result.
#pragma once

#include "htmlonlibxml/htmlonlibxmlfilter.h"

#include "general/texttools.h"

#include <quillex/documentinfo.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <testsupport/tempfolder.h>

#include <korv/file.h>
#include <korv/string.h>

#include <gtest/gtest.h>

#include <string>

namespace HtmlOnLibxmlTests
{
inline Korv::CPtr<Text::ITextDocument> NewTextDocument()
{
    return Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
}

inline Korv::CPtr<Quillex::IHtmlOnLibxmlFilterParameters> NewParameters()
{
    return Korv::CreateObject<Quillex::IHtmlOnLibxmlFilterParameters>(HtmlOnLibxml::parametersClassName);
}

// The bytes as a page file of a folder of its own, imported through the filter.
inline Korv::CPtr<Text::ITextDocument> ImportBytes(const std::string& bytes, Korv::IObject* parameters = nullptr,
                                                   IProgressCallback* progress = nullptr)
{
    TestSupport::CTempFolder folder("htmlonlibxml-import");
    const std::string path = folder.Write("page.html", bytes);
    Korv::CPtr<Text::ITextDocument> document = NewTextDocument();
    Quillex::CHtmlOnLibxmlFilter().Import(document.Get(), Korv::CUnicodeString::FromUtf8(path), progress, parameters);
    return document;
}

// The main body's text, object characters left out, paragraphs ended by "|".
inline std::string BodyText(Text::ITextDocument* document)
{
    Korv::CPtr<Text::ITextRange> range = document->GetBody()->GetRange();
    std::u16string text = document->GetText(range->GetStart(), range->GetEnd(), 0).Std();
    std::erase(text, u'\uFFFC');
    for (char16_t& c : text)
        if (c == u'\u2029')
            c = u'|';
    return Korv::CUnicodeString(text).ToUtf8();
}

// The block tree: "T" table, "C(x,y,w,h)" cell, "L" list, "I" list item, "P" paragraph, "R" row,
// "B" other block, children in brackets; without blanks, paragraphs of spaces alone are left out.
inline std::string Tree(Text::IBlock* block, bool withoutBlanks = false)
{
    std::string out;
    if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
    {
        const Korv::CPoint at = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        out = "C(" + std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(span.cx) + "," +
              std::to_string(span.cy) + ")";
    }
    else if (auto* table = dynamic_cast<Text::ITable*>(block))
    {
        const Korv::CSize size = table->GetSize();
        out = "T" + std::to_string(size.cx) + "x" + std::to_string(size.cy);
    }
    else if (dynamic_cast<Text::IList*>(block))
        out = "L";
    else if (dynamic_cast<Text::IListItem*>(block))
        out = "I";
    else if (dynamic_cast<Text::IParagraph*>(block))
        return "P";
    else if (block->GetAttribute(u"HtmlOnLibxmlRowMark"))
        out = "R";
    else if (!dynamic_cast<Text::IBody*>(block))
        out = "B";
    if (!block->GetFirstChild())
        return out;
    std::string children;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (withoutBlanks && dynamic_cast<Text::IParagraph*>(child))
        {
            Korv::CPtr<Text::ITextRange> range = child->GetRange();
            const std::u16string text =
                block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0).Std();
            if (text.find_first_not_of(u" \u2029") == std::u16string::npos)
                continue;
        }
        children += (children.empty() ? "" : " ") + Tree(child, withoutBlanks);
    }
    return out + "[" + children + "]";
}

// The first table of the main body, depth first.
inline Text::ITable* FirstTable(Text::IBlock* block)
{
    if (auto* table = dynamic_cast<Text::ITable*>(block))
        return table;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (Text::ITable* found = FirstTable(child))
            return found;
    return nullptr;
}

// The effective character format before the first character of needle.
inline Text::CCharFormat FormatAt(Text::ITextDocument* document, const std::string& needle)
{
    const std::u16string text = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Std();
    const size_t at = text.find(Korv::CUnicodeString::FromUtf8(needle).Std());
    EXPECT_NE(at, std::u16string::npos) << needle;
    if (at == std::u16string::npos)
        return {};
    Korv::CPtr<Text::ITextPosition> position =
        document->CreateMovedPosition(document->GetStart().Get(), static_cast<int>(at));
    return document->GetCharFormat(position.Get(), true);
}
// The first paragraph whose text holds needle; null when none does.
inline Text::IParagraph* FirstParagraphWith(Text::ITextDocument* document, const std::string& needle)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(document->GetBody(), paragraphs);
    for (int i = 0; i < paragraphs.GetSize(); ++i)
    {
        Korv::CPtr<Text::ITextRange> range = paragraphs[i]->GetRange();
        if (document->GetText(range->GetStart(), range->GetEnd(), 0).ToUtf8().find(needle) != std::string::npos)
            return paragraphs[i].Get();
    }
    return nullptr;
}
} // namespace HtmlOnLibxmlTests
