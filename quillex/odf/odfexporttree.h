// The items that a body becomes before it is written: each item is one element or one piece of
// character data. An item with kept element data writes its source element again, with the kept
// attributes and children, and sets only the attributes that the model decides.
#pragma once

#include <text/formats.h>

#include <korv/object.h>
#include <korv/string.h>
#include <korv/tree.h>

#include <functional>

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

// An element whose content is its child items.
class CContainerExportItem : public IExportItem
{
public:
    explicit CContainerExportItem(CContainerElementData* data = nullptr);
    int GetKind() const override { return itemContainer; }
    void Write(CXMLWriter& writer) override;
    // The kept name when there is element data, else the kind's.
    Korv::CUnicodeString GetQualifiedName() const;

    Korv::CPtr<CContainerElementData> elementData;

protected:
    virtual Korv::CUnicodeString GetElementName() const;
    virtual void FillAttributes(CXMLAttributes& attributes);
    // Writes what stands right after the start tag, after the kept children before the content.
    virtual void OnStartElement(CXMLWriter& writer);
};

class CParagraphExportItem : public CContainerExportItem
{
public:
    using CContainerExportItem::CContainerExportItem;
    int GetKind() const override { return itemParagraph; }
    Korv::CUnicodeString styleName;

protected:
    Korv::CUnicodeString GetElementName() const override { return u"text:p"; }
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CHyperlinkExportItem : public CContainerExportItem
{
public:
    using CContainerExportItem::CContainerExportItem;
    int GetKind() const override { return itemHyperlink; }
    Korv::CUnicodeString target;

protected:
    Korv::CUnicodeString GetElementName() const override { return u"text:a"; }
    void FillAttributes(CXMLAttributes& attributes) override;
};

class CSpanExportItem : public CContainerExportItem
{
public:
    using CContainerExportItem::CContainerExportItem;
    int GetKind() const override { return itemSpan; }
    Korv::CUnicodeString styleName;

protected:
    Korv::CUnicodeString GetElementName() const override { return u"text:span"; }
    void FillAttributes(CXMLAttributes& attributes) override;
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

class CRawTextExportItem : public IExportItem
{
public:
    explicit CRawTextExportItem(const Korv::CUnicodeString& text) : m_text(text) {}
    int GetKind() const override { return itemRawText; }
    void Write(CXMLWriter& writer) override;

private:
    Korv::CUnicodeString m_text;
};

// Content that another writer produces when the tree is written (a body anchored at a character);
// it holds no item of this tree and takes part in placement as an atom does.
class CWrittenByCallbackExportItem : public CAtomExportItem
{
public:
    explicit CWrittenByCallbackExportItem(std::function<void(CXMLWriter&)> write) : m_write(std::move(write)) {}
    void Write(CXMLWriter& writer) override { m_write(writer); }

private:
    std::function<void(CXMLWriter&)> m_write;
};

// The text of a space run as ODF writes it: text:s for c spaces, with text:c only above 1.
void WriteSpacesElement(CXMLWriter& writer, int count);
// Writes the characters with text:s, text:tab and text:line-break for what XML would fold.
void WriteWhitespacedText(CXMLWriter& writer, const Korv::CUnicodeString& text);
// Sets a style name unless it is empty or "default".
void SetStyleNameAttribute(CXMLAttributes& attributes, const char16_t* name, const Korv::CUnicodeString& style);
} // namespace Odf
