// The tag importers of the libxml2 HTML import: one short-lived object per element, made from
// the tag table by the element's name. An element becomes a block of the tree (tree-node tags)
// or covers a range of characters (format tags); either way it gets its computed style, its
// kept tag (under "ZVK.Qlx.Word.Ranged", for the export) and its title and alt texts as aux
// strings. Comments and CDATA sections are kept as placeholders.
#pragma once

#include "htmlonlibxml/htmlonlibxmlstorages.h"

#include <libxmlandwrapper/htmlitem.h>

#include <text/block.h>
#include <text/formats.h>
#include <text/position.h>

#include <korv/object.h>
#include <korv/string.h>

namespace Quillex
{
class CTextTreeWriter;
}

namespace HtmlOnLibxml
{
class CHtmlOnLibxmlStyleCollection;

inline constexpr const char16_t* auxStringPrefix = u"ZVK.Qlx.HtmlOnLibxml.AuxString.";
// prefix + node number in decimal + attribute name.
Korv::CUnicodeString MakeAuxStringName(int nodeNumber, const Korv::CUnicodeString& attributeName);

class CHtmlOnLibxmlTagImporter
{
public:
    // Null styles or writer are internal errors.
    CHtmlOnLibxmlTagImporter(const CHtmlItem& item, int nodeNumber, Quillex::CTextTreeWriter* writer,
                             CHtmlOnLibxmlStyleCollection* styles);
    virtual ~CHtmlOnLibxmlTagImporter() = default;
    CHtmlOnLibxmlTagImporter(const CHtmlOnLibxmlTagImporter&) = delete;
    CHtmlOnLibxmlTagImporter& operator=(const CHtmlOnLibxmlTagImporter&) = delete;

    // The formats are fresh and empty; an importer fills in what the element's attributes say,
    // then calls its base.
    virtual void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat);
    virtual void End();
    virtual bool ImportsText() { return true; }
    virtual bool CollapsesWhitespace() { return true; }
    // The element's tag storage, or null for an element that keeps none.
    virtual Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateStorage();

    int nodeNumber;
    CHtmlOnLibxmlStyleCollection* styles;
    Quillex::CTextTreeWriter* writer;
    CHtmlItem item;
    Korv::CUnicodeString styleName;
    // The folder of the imported page, the only one whose pictures are read; empty for a
    // clipboard import. Set by the walk before Start.
    Korv::CUnicodeString pageFolder;
};

// An element that becomes a block.
class CHtmlOnLibxmlTreeNodeTag : public CHtmlOnLibxmlTagImporter
{
public:
    using CHtmlOnLibxmlTagImporter::CHtmlOnLibxmlTagImporter;

    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void End() override;
    virtual Korv::CPtr<Text::IBlock> CreateBlock() = 0;
    // Keeps "title" as an aux string of the block.
    virtual void KeepAttributes();

    // "align": left, center, right, justify (any case).
    void ApplyAlign(Text::CBlockFormat& blockFormat) const;
    // "bgColor": the character and the block background.
    void ApplyBgColor(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) const;
    // "borderColor": the colour of all four borders.
    void ApplyBorderColor(Text::CBlockFormat& blockFormat) const;

    Korv::CPtr<Text::IBlock> block;

protected:
    // A "ZVK.Text.Block" appended to the writer's container, which it becomes.
    Korv::CPtr<Text::IBlock> CreateCommonBlock();
    void KeepAttributeAsAuxString(const Korv::CUnicodeString& name);
};

// An element that covers a range of characters.
class CHtmlOnLibxmlFormatTag : public CHtmlOnLibxmlTagImporter
{
public:
    using CHtmlOnLibxmlTagImporter::CHtmlOnLibxmlTagImporter;

    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void End() override;
    // Keeps "alt" and "title" as aux strings over the element's range.
    virtual void KeepAttributes(Text::ITextPosition* end);

    Korv::CPtr<Text::ITextPosition> start;
};

// Element attributes that format tags of fonts and tables read.
// "face": the font name.
void ApplyFontFace(const CHtmlItem& item, Text::CCharFormat& charFormat);
// "size": a CSS length or HTML font size.
void ApplyFontSize(const CHtmlItem& item, Text::CCharFormat& charFormat);
// "border": a decimal number of pixels for all four borders' width.
void ApplyBorder(const CHtmlItem& item, Text::CBlockFormat& blockFormat);

// A block element of the common kind.
class CHtmlOnLibxmlTagCommonBlock : public CHtmlOnLibxmlTreeNodeTag
{
public:
    using CHtmlOnLibxmlTreeNodeTag::CHtmlOnLibxmlTreeNodeTag;
    Korv::CPtr<Text::IBlock> CreateBlock() override { return CreateCommonBlock(); }
};

// input: a common block that keeps "title" and then "value".
class CHtmlOnLibxmlTag_Input : public CHtmlOnLibxmlTagCommonBlock
{
public:
    using CHtmlOnLibxmlTagCommonBlock::CHtmlOnLibxmlTagCommonBlock;
    void KeepAttributes() override;
};

// b, i, u and their kin: one on/off style bit.
class CHtmlOnLibxmlTagTextFormat : public CHtmlOnLibxmlFormatTag
{
public:
    CHtmlOnLibxmlTagTextFormat(const CHtmlItem& item, int nodeNumber, Quillex::CTextTreeWriter* writer,
                               CHtmlOnLibxmlStyleCollection* styles, std::uint32_t bits)
        : CHtmlOnLibxmlFormatTag(item, nodeNumber, writer, styles), styleBits(bits)
    {
    }
    void Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;

    std::uint32_t styleBits;
};

// link: imports no text.
class CHtmlOnLibxmlTagNoTextImport : public CHtmlOnLibxmlFormatTag
{
public:
    using CHtmlOnLibxmlFormatTag::CHtmlOnLibxmlFormatTag;
    bool ImportsText() override { return false; }
};

// Every element whose name the table does not hold, and processing instructions: the content is
// imported with the computed style and the tag is kept around it.
class CHtmlOnLibxmlUnknownTag : public CHtmlOnLibxmlFormatTag
{
public:
    using CHtmlOnLibxmlFormatTag::CHtmlOnLibxmlFormatTag;
};

// A comment or CDATA section kept as a U+FFFC with its storage.
class CHtmlOnLibxmlTagLibxmlItem
{
public:
    CHtmlOnLibxmlTagLibxmlItem(int nodeNumber, Quillex::CTextTreeWriter* writer, const CHtmlItem& item);
    virtual ~CHtmlOnLibxmlTagLibxmlItem() = default;
    void Import();

    int nodeNumber;
    Quillex::CTextTreeWriter* writer;
    CHtmlItem item;

private:
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateStorage();
};
} // namespace HtmlOnLibxml
