// The per-element importers of the libxml2 HTML import: the document frame (html, head, body,
// title, meta), the blocks (p, headings, pre, address, center), the inline elements (a, br,
// font, the fixed-pitch ones, img) and the lists and tables, whose grid is laid out when the
// table closes.
#pragma once

#include "htmlonlibxml/htmlonlibxmltagimporter.h"

namespace HtmlOnLibxml
{
class CHtmlOnLibxmlTag_Html : public CHtmlOnLibxmlTreeNodeTag
{
public:
    using CHtmlOnLibxmlTreeNodeTag::CHtmlOnLibxmlTreeNodeTag;
    // The main body itself, which then holds the element's style, kept tag and title.
    Korv::CPtr<Text::IBlock> CreateBlock() override;
};

class CHtmlOnLibxmlTag_Head : public CHtmlOnLibxmlTagCommonBlock
{
public:
    using CHtmlOnLibxmlTagCommonBlock::CHtmlOnLibxmlTagCommonBlock;
    // Then the placeholder that declares UTF-8 for the export.
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    bool ImportsText() override { return false; }
};

class CHtmlOnLibxmlTag_Body : public CHtmlOnLibxmlTagCommonBlock
{
public:
    using CHtmlOnLibxmlTagCommonBlock::CHtmlOnLibxmlTagCommonBlock;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
};

class CHtmlOnLibxmlTag_Title : public CHtmlOnLibxmlTagCommonBlock
{
public:
    using CHtmlOnLibxmlTagCommonBlock::CHtmlOnLibxmlTagCommonBlock;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void End() override;
    bool ImportsText() override { return false; }

    Korv::CUnicodeString titleText;
};

class CHtmlOnLibxmlTag_Meta : public CHtmlOnLibxmlFormatTag
{
public:
    using CHtmlOnLibxmlFormatTag::CHtmlOnLibxmlFormatTag;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    bool ImportsText() override { return false; }
    // None for http-equiv elements: the export declares its own character set.
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateStorage() override;
};

class CHtmlOnLibxmlTag_P : public CHtmlOnLibxmlTreeNodeTag
{
public:
    using CHtmlOnLibxmlTreeNodeTag::CHtmlOnLibxmlTreeNodeTag;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void End() override;
    Korv::CPtr<Text::IBlock> CreateBlock() override;
};

class CHtmlOnLibxmlTag_Hn : public CHtmlOnLibxmlTagCommonBlock
{
public:
    using CHtmlOnLibxmlTagCommonBlock::CHtmlOnLibxmlTagCommonBlock;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    // The heading's paragraphs carry its level: the block around them may not outlive the import.
    void End() override;

private:
    int m_level = 0;
};

// pre and xmp: whitespace kept, line ends as line separators.
class CHtmlOnLibxmlTag_Pre : public CHtmlOnLibxmlTagCommonBlock
{
public:
    using CHtmlOnLibxmlTagCommonBlock::CHtmlOnLibxmlTagCommonBlock;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void End() override;
    bool CollapsesWhitespace() override { return false; }
};

class CHtmlOnLibxmlTag_Address : public CHtmlOnLibxmlTagCommonBlock
{
public:
    using CHtmlOnLibxmlTagCommonBlock::CHtmlOnLibxmlTagCommonBlock;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
};

class CHtmlOnLibxmlTag_Center : public CHtmlOnLibxmlTagCommonBlock
{
public:
    using CHtmlOnLibxmlTagCommonBlock::CHtmlOnLibxmlTagCommonBlock;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
};

// A hyperlink for a non-empty href, else a bookmark for a non-empty name; the kept tag goes on
// that object.
class CHtmlOnLibxmlTag_A : public CHtmlOnLibxmlFormatTag
{
public:
    using CHtmlOnLibxmlFormatTag::CHtmlOnLibxmlFormatTag;
    void End() override;
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateStorage() override { return {}; }
};

class CHtmlOnLibxmlTag_Br : public CHtmlOnLibxmlFormatTag
{
public:
    using CHtmlOnLibxmlFormatTag::CHtmlOnLibxmlFormatTag;
    void End() override;
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateStorage() override { return {}; }
};

class CHtmlOnLibxmlTag_Font : public CHtmlOnLibxmlFormatTag
{
public:
    using CHtmlOnLibxmlFormatTag::CHtmlOnLibxmlFormatTag;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
};

// tt, kbd, code, samp: the document's fixed-pitch font.
class CHtmlOnLibxmlTag_Tt : public CHtmlOnLibxmlFormatTag
{
public:
    using CHtmlOnLibxmlFormatTag::CHtmlOnLibxmlFormatTag;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
};

// A picture whose image is the kept img element.
class CHtmlOnLibxmlTag_Img : public CHtmlOnLibxmlFormatTag
{
public:
    using CHtmlOnLibxmlFormatTag::CHtmlOnLibxmlFormatTag;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateStorage() override { return {}; }
};

// ol, ul, dl.
class CHtmlOnLibxmlTagList : public CHtmlOnLibxmlTreeNodeTag
{
public:
    CHtmlOnLibxmlTagList(const CHtmlItem& item, int nodeNumber, Quillex::CTextTreeWriter* writer,
                         CHtmlOnLibxmlStyleCollection* styles, int defaultType)
        : CHtmlOnLibxmlTreeNodeTag(item, nodeNumber, writer, styles), defaultListType(defaultType)
    {
    }
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    Korv::CPtr<Text::IBlock> CreateBlock() override;

    int defaultListType;
};

// li, dt, dd: a list item inside a list, a plain block elsewhere.
class CHtmlOnLibxmlTagListItem : public CHtmlOnLibxmlTreeNodeTag
{
public:
    CHtmlOnLibxmlTagListItem(const CHtmlItem& item, int nodeNumber, Quillex::CTextTreeWriter* writer,
                             CHtmlOnLibxmlStyleCollection* styles, bool placeholder)
        : CHtmlOnLibxmlTreeNodeTag(item, nodeNumber, writer, styles), leadingPlaceholder(placeholder)
    {
    }
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    Korv::CPtr<Text::IBlock> CreateBlock() override;

    bool leadingPlaceholder;
};

// A table, or a plain block where a table cannot stand (inside a table but outside its cells).
class CHtmlOnLibxmlTag_Table : public CHtmlOnLibxmlTreeNodeTag
{
public:
    using CHtmlOnLibxmlTreeNodeTag::CHtmlOnLibxmlTreeNodeTag;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void End() override;
    Korv::CPtr<Text::IBlock> CreateBlock() override;
    void KeepAttributes() override;
};

// A plain block carrying the row mark.
class CHtmlOnLibxmlTag_Tr : public CHtmlOnLibxmlTreeNodeTag
{
public:
    using CHtmlOnLibxmlTreeNodeTag::CHtmlOnLibxmlTreeNodeTag;
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    Korv::CPtr<Text::IBlock> CreateBlock() override;
};

// td, th: a cell inside a table (in a row of its own when no row holds it), a plain block
// elsewhere.
class CHtmlOnLibxmlTagCell : public CHtmlOnLibxmlTreeNodeTag
{
public:
    CHtmlOnLibxmlTagCell(const CHtmlItem& item, int nodeNumber, Quillex::CTextTreeWriter* writer,
                         CHtmlOnLibxmlStyleCollection* styles, bool isHeader)
        : CHtmlOnLibxmlTreeNodeTag(item, nodeNumber, writer, styles), header(isHeader)
    {
    }
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void End() override;
    Korv::CPtr<Text::IBlock> CreateBlock() override;

    bool header;
    bool implicitRow = false;
};

// Whether the block carries the row mark.
bool IsRowBlock(Text::IBlock* block);
} // namespace HtmlOnLibxml
