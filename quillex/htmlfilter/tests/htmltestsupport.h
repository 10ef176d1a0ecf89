// What the HTML module's tests share: pages imported from text, the document's text, the
// character style and format at a piece of text, and a tag table that records what it is asked.
#pragma once

#include "htmlfilter/htmlmarkupimporter.h"
#include "htmlfilter/htmltag.h"

#include <html/htmlpage.h>

#include <text/body.h>
#include <text/document.h>
#include <text/position.h>
#include <text/style.h>

#include <korv/object.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace HtmlTests
{
inline Korv::CPtr<Text::ITextDocument> NewDocument()
{
    return Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
}

struct CImported
{
    std::unique_ptr<HtmlEngine::CPage> page;
    Korv::CPtr<Text::ITextDocument> document;
};

inline CImported ImportPage(const std::string& html, const Html::CHtmlTagTable* table = nullptr,
                            IProgressCallback* progress = nullptr)
{
    CImported result;
    result.page = HtmlEngine::CPage::Parse(Korv::CUnicodeString::FromUtf8(html));
    result.document = NewDocument();
    Html::CHtmlMarkupImporter importer(result.page.get(), result.document.Get(), u"/nowhere/page.html", progress,
                                       nullptr, table);
    importer.Import();
    return result;
}

inline std::string DocumentText(Text::ITextDocument* document)
{
    return document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).ToUtf8();
}

// The main body's text without the object characters that carry kept markup and pictures.
inline std::string MainText(Text::ITextDocument* document)
{
    Korv::CPtr<Text::ITextRange> range = document->GetBody()->GetRange();
    std::u16string text = document->GetText(range->GetStart(), range->GetEnd(), 0).Std();
    std::erase(text, u'\uFFFC');
    return Korv::CUnicodeString(text).ToUtf8();
}

// The position before the first character of needle; null when the text has none.
inline Korv::CPtr<Text::ITextPosition> PositionOf(Text::ITextDocument* document, const std::string& needle)
{
    const std::u16string text = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Std();
    const size_t at = text.find(Korv::CUnicodeString::FromUtf8(needle).Std());
    if (at == std::u16string::npos)
        return nullptr;
    return document->CreateMovedPosition(document->GetStart().Get(), static_cast<int>(at));
}

// The character style's name at needle, "(none)" without one.
inline std::string StyleNameAt(Text::ITextDocument* document, const std::string& needle)
{
    Korv::CPtr<Text::ITextPosition> at = PositionOf(document, needle);
    if (!at)
        return "(no such text)";
    Text::IStyle* style = document->GetCharStyle(at.Get());
    return style ? style->GetName().ToUtf8() : "(none)";
}

// The effective character format at needle: its own format over its style's chain.
inline Text::CCharFormat FormatAt(Text::ITextDocument* document, const std::string& needle)
{
    Korv::CPtr<Text::ITextPosition> at = PositionOf(document, needle);
    EXPECT_TRUE(at) << needle;
    if (!at)
        return {};
    return document->GetCharFormat(at.Get(), true);
}

// A tag table whose every importer is the root one and that writes down each call it sees as
// "+TAG", "-TAG" or "=TAG"; formats: tag names whose importer makes its text bold.
class CRecordingTagTable
{
public:
    explicit CRecordingTagTable(std::vector<std::string> boldTags = {})
        : m_table(std::span<const Html::CHtmlTagEntry>{}, &Create), m_boldTags(std::move(boldTags))
    {
    }
    const Html::CHtmlTagTable* Get()
    {
        current = this;
        return &m_table;
    }
    std::string Calls() const
    {
        std::string out;
        for (const std::string& c : m_calls)
            out += (out.empty() ? "" : " ") + c;
        return out;
    }

private:
    class CImporter : public Html::CHTMLTagImporter
    {
    public:
        CImporter(const Html::CTagImportContext& context, CRecordingTagTable& owner)
            : Html::CHTMLTagImporter(context), m_owner(owner)
        {
        }
        void OnEnter(Text::CCharFormat& c, Text::CBlockFormat& b) override
        {
            if (!m_noScope)
                m_owner.m_calls.push_back("+" + GetTagName().ToUtf8());
            for (const std::string& tag : m_owner.m_boldTags)
                if (GetTagName().ToUtf8() == tag)
                {
                    c.Flags |= Text::cfBold;
                    c.Mask |= Text::cfBold;
                }
            Html::CHTMLTagImporter::OnEnter(c, b);
        }
        void OnExit() override
        {
            if (!m_noScope)
                m_owner.m_calls.push_back("-" + GetTagName().ToUtf8());
            Html::CHTMLTagImporter::OnExit();
        }
        void OnNoScope() override
        {
            m_owner.m_calls.push_back("=" + GetTagName().ToUtf8());
            m_noScope = true;
            Html::CHTMLTagImporter::OnNoScope();
        }

    private:
        CRecordingTagTable& m_owner;
        bool m_noScope = false;
    };
    static std::unique_ptr<Html::CHTMLTagImporter> Create(const Html::CTagImportContext& context)
    {
        return std::make_unique<CImporter>(context, *current);
    }

    static inline CRecordingTagTable* current = nullptr;
    Html::CHtmlTagTable m_table;
    std::vector<std::string> m_boldTags;
    std::vector<std::string> m_calls;
};
} // namespace HtmlTests
