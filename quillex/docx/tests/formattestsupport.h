// A styles part, a theme and a style collection for the formatting and styles tests.
#pragma once

#include "docx/docxstylespart.h"
#include "docx/wmlformat.h"

#include "docxtestsupport.h"
#include "oxml/oxmlnamespaces.h"

#include <xmltools/xmldocument.h>

#include <text/body.h>
#include <text/document.h>
#include <text/style.h>

#include <korv/object.h>

#include <memory>

namespace DocxTests
{
// minorHAnsi (7) is " Calibri ", with the white space a theme may carry; others are "Major".
class CTestTheme : public OXml::IWmlThemeFonts
{
public:
    Korv::CUnicodeString GetFontTypeface(int themeFont) const override
    {
        return themeFont == 7 ? u" Calibri " : u"Major";
    }
};

struct CStylesFixture
{
    explicit CStylesFixture(const std::string& styles)
        : part(WriteFile(folder, u"word/styles.xml", WordPart("styles", styles))), format(&part, &theme)
    {
        document->GetBody()->CreateStyleCollection();
    }
    Text::IStyleCollection* Styles() { return document->GetBody()->GetStyleCollection(); }
    // The part's root element after an element loaded from text, for writers to work on.
    CXMLElement Element(const std::string& xml)
    {
        return scratch.LoadXml(Korv::CUnicodeString::FromUtf8(
            "<w:x xmlns:w='" + wordNamespace + "'>" + xml + "</w:x>")).GetFirstChildElement();
    }

    FrameworkTests::CTempFolder folder;
    CTestTheme theme;
    OXml::CDocxStylesPart part;
    OXml::CWmlFormat format;
    CXMLMemoryDocument scratch{OXml::WordprocessingMLNamespaces};
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
};
} // namespace DocxTests
