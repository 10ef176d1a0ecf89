// The items that a body becomes before it is written: each item is one element or one piece of
// character data. An item with kept element data writes its source element again, with the kept
// attributes and children, and sets only the attributes that the model decides.
#pragma once

#include <text/formats.h>

#include <korv/geometry.h>
#include <korv/object.h>
#include <korv/string.h>
#include <korv/tree.h>

#include <utility>
#include <vector>

class CXMLAttributes;
class CXMLWriter;

namespace Text
{
class IParagraph;
}

namespace Odf
{
class CAtomElementData;
class CContainerElementData;

enum TExportItemKind : int
{
    itemBody = 0,
    itemTable = 1,
    itemTableRow = 2,
    itemTableCell = 3,
    itemCoveredCell = 4,
    itemList = 5,
    itemListItem = 6,
    itemParagraph = 7,
    itemHyperlink = 8,
    itemSpan = 9,
    itemBookmarker = 10,
    itemPicture = 11,
    itemWhitespacedText = 12,
    itemRawText = 13,
    itemAtom = 14,
    itemContainer = 15,
};

class IExportItem : public Korv::CTree<IExportItem>
{
public:
    ~IExportItem() override = default;
    virtual int GetKind() const = 0;
    virtual void Write(CXMLWriter& writer) = 0;
};

// An element written whole; without element data its subclass names it.
class CAtomExportItem : public IExportItem
{
public:
    explicit CAtomExportItem(CAtomElementData* data = nullptr);
    int GetKind() const override { return itemAtom; }
    void Write(CXMLWriter& writer) override;

    Korv::CPtr<CAtomElementData> elementData;

protected:
    // Writes the element of an item without element data.
    virtual void WriteNew(CXMLWriter& writer);
};

// An element whose content is its child items. The names of the kinds are made once, so that
// writing an element copies no name.
class CContainerExportItem : public IExportItem
{
public:
    explicit CContainerExportItem(CContainerElementData* data = nullptr);
    int GetKind() const override { return itemContainer; }
    void Write(CXMLWriter& writer) override;
    // The kept name when there is element data, else the kind's.
    const Korv::CUnicodeString& GetQualifiedName() const;

    Korv::CPtr<CContainerElementData> elementData;

protected:
    virtual const Korv::CUnicodeString& GetElementName() const;
    virtual void FillAttributes(CXMLAttributes& attributes);
    // Writes what stands right after the start tag, after the kept children before the content.
    virtual void OnStartElement(CXMLWriter& writer);
};

class CTableExtraData;

// office:text, office:presentation or office:spreadsheet.
class CBodyExportItem : public CContainerExportItem
{
public:
    CBodyExportItem(CContainerElementData* data, int kind) : CContainerExportItem(data), m_kind(kind) {}
    int GetKind() const override { return itemBody; }

protected:
    const Korv::CUnicodeString& GetElementName() const override;
    void FillAttributes(CXMLAttributes& attributes) override;

private:
    int m_kind; // of the document: a body made in the model is named by it
};

class CTableExportItem : public CContainerExportItem
{
public:
    CTableExportItem(CContainerElementData* data, CTableExtraData* extra);
    ~CTableExportItem() override;
    int GetKind() const override { return itemTable; }
    CTableExtraData* GetExtraData() const { return m_extra.Get(); }
    // New columns have no style name; fewer columns drop the last ones.
    void SetColumnCount(int count);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    void SetColumnStyle(int column, const Korv::CUnicodeString& style);

    // "table:name" of a table made in the model, where its reader needs one (a sheet).
    Korv::CUnicodeString name;

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"table:table");
        return name;
    }
    void FillAttributes(CXMLAttributes& attributes) override;
    // One table:table-column per run of equal style names, for a table made in the model.
    void OnStartElement(CXMLWriter& writer) override;

private:
    Korv::CPtr<CTableExtraData> m_extra;
    std::vector<Korv::CUnicodeString> m_columns;
};

class CTableRowExportItem : public CContainerExportItem
{
public:
    using CContainerExportItem::CContainerExportItem;
    int GetKind() const override { return itemTableRow; }
    int rowsRepeated = 1;

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"table:table-row");
        return name;
    }
    void FillAttributes(CXMLAttributes& attributes) override;
};

// What both kinds of cell have: their grid place and a columns repeat.
class CTableCellBaseExportItem : public CContainerExportItem
{
public:
    using CContainerExportItem::CContainerExportItem;
    Korv::CPoint position;
    int columnsRepeated = 1;

protected:
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CTableCellExportItem : public CTableCellBaseExportItem
{
public:
    using CTableCellBaseExportItem::CTableCellBaseExportItem;
    int GetKind() const override { return itemTableCell; }
    Korv::CSize span{1, 1};
    Korv::CUnicodeString styleName;
    Text::measure width;
    // One cell over a long run of a sheet's blank places: written as repeats, not as a span.
    bool blankRun = false;

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"table:table-cell");
        return name;
    }
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CTableCoveredCellExportItem : public CTableCellBaseExportItem
{
public:
    using CTableCellBaseExportItem::CTableCellBaseExportItem;
    int GetKind() const override { return itemCoveredCell; }

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"table:covered-table-cell");
        return name;
    }
};

// A list, paragraph or span: "text:style-name" names its style unless that is empty or "default".
class CStyledContainerExportItem : public CContainerExportItem
{
public:
    using CContainerExportItem::CContainerExportItem;
    Korv::CUnicodeString styleName;

protected:
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CListExportItem : public CStyledContainerExportItem
{
public:
    using CStyledContainerExportItem::CStyledContainerExportItem;
    int GetKind() const override { return itemList; }

    // "xml:id", given when a later list continues this one; "text:continue-list", the id of the
    // list whose count this one goes on. Empty for none.
    Korv::CUnicodeString id;
    Korv::CUnicodeString continuedId;

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"text:list");
        return name;
    }
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CListItemExportItem : public CContainerExportItem
{
public:
    using CContainerExportItem::CContainerExportItem;
    int GetKind() const override { return itemListItem; }

    // "text:start-value": the label's value where a reader would count another; 0 for none.
    long long startValue = 0;
    // Written as "text:list-header", an item without a label: the rest of an item that a table
    // cut off its start.
    bool header = false;

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"text:list-item"), headerName(u"text:list-header");
        return header ? headerName : name;
    }
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CParagraphExportItem : public CStyledContainerExportItem
{
public:
    using CStyledContainerExportItem::CStyledContainerExportItem;
    int GetKind() const override { return itemParagraph; }

    // 1 to 9 for a heading made in the model ("text:h" with "text:outline-level"); 0 for none.
    int outlineLevel = 0;

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"text:p"), headingName(u"text:h");
        return outlineLevel > 0 ? headingName : name;
    }
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CHyperlinkExportItem : public CContainerExportItem
{
public:
    using CContainerExportItem::CContainerExportItem;
    int GetKind() const override { return itemHyperlink; }
    Korv::CUnicodeString target;

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"text:a");
        return name;
    }
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CSpanExportItem : public CStyledContainerExportItem
{
public:
    using CStyledContainerExportItem::CStyledContainerExportItem;
    int GetKind() const override { return itemSpan; }

protected:
    const Korv::CUnicodeString& GetElementName() const override
    {
        static const Korv::CUnicodeString name(u"text:span");
        return name;
    }
};

// The start or the end of a bookmark, or a bookmark of no characters ("text:bookmark").
class CBookmarkerExportItem : public CAtomExportItem
{
public:
    enum TBookmarker
    {
        bookmarkStart,
        bookmarkEnd,
        bookmarkPoint,
    };
    CBookmarkerExportItem(TBookmarker which, const Korv::CUnicodeString& bookmarkName)
        : kind(which), name(bookmarkName)
    {
    }
    int GetKind() const override { return itemBookmarker; }

    TBookmarker kind;
    Korv::CUnicodeString name;

protected:
    void WriteNew(CXMLWriter& writer) override;
};

class CPictureExportItem : public CAtomExportItem
{
public:
    int GetKind() const override { return itemPicture; }

    Korv::CUnicodeString path;
    Text::measure width;
    Text::measure height;

protected:
    void WriteNew(CXMLWriter& writer) override;
};

// Characters of a paragraph, with runs of spaces, tabs and line separators as their elements.
class CWhitespacedTextExportItem : public IExportItem
{
public:
    CWhitespacedTextExportItem(Text::IParagraph* paragraph, int start, int end);
    int GetKind() const override { return itemWhitespacedText; }
    void Write(CXMLWriter& writer) override;

private:
    Korv::CPtr<Text::IParagraph> m_paragraph;
    int m_start;
    int m_end;
};

// An element that the writer makes, named here with fixed attributes: the frames of a body made in
// the model, the notes and comments of another importer.
class CNamedExportItem : public CContainerExportItem
{
public:
    using CAttributeValues = std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>>;
    CNamedExportItem(Korv::CUnicodeString name, CAttributeValues attributes = {})
        : m_name(std::move(name)), m_attributes(std::move(attributes))
    {
    }

protected:
    const Korv::CUnicodeString& GetElementName() const override { return m_name; }
    void FillAttributes(CXMLAttributes& attributes) override;

private:
    Korv::CUnicodeString m_name;
    CAttributeValues m_attributes;
};

class CRawTextExportItem : public IExportItem
{
public:
    explicit CRawTextExportItem(const Korv::CUnicodeString& text) : m_text(text) {}
    int GetKind() const override { return itemRawText; }
    void Write(CXMLWriter& writer) override;

private:
    Korv::CUnicodeString m_text;
};

// The text of a space run as ODF writes it: text:s for c spaces, with text:c only above 1.
void WriteSpacesElement(CXMLWriter& writer, int count);
// Writes the characters with text:s, text:tab and text:line-break for what XML would fold.
void WriteWhitespacedText(CXMLWriter& writer, const Korv::CUnicodeString& text);
// Sets a style name unless it is empty or "default".
void SetStyleNameAttribute(CXMLAttributes& attributes, const Korv::CUnicodeString& name,
                           const Korv::CUnicodeString& style);
} // namespace Odf
