// The state one OpenDocument import shares between its element importers, the aux blocks that hold
// content with no place in the block tree, and the two process-wide counters of object names and
// aux ids.
#pragma once

#include "odf/elementdata.h"

#include "general/texttools.h"

#include <text/block.h>
#include <text/cachedcast.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/style.h>
#include <xmltools/xmlelement.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <map>
#include <utility>
#include <vector>

class IProgressCallback;

namespace Odf
{
class COdfPackage;
struct CTableCursor;

// Blocks set aside while the streams are read, first in the main body, which become aux bodies of
// the main body at the end, in creation order.
class CAuxBlockList
{
public:
    explicit CAuxBlockList(Text::ITextDocument* document);

    Text::IBlock* CreateAuxBlock();
    void RemoveAuxBlock(Text::IBlock* block);
    void MoveAuxBlocksToAuxBodies();

private:
    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CArray<Korv::CPtr<Text::IBlock>> m_blocks;
};

// A range mark whose start was read and whose end was not yet met.
struct CPendingMark
{
    Korv::CPtr<CMarkData> MarkData;
    CXMLElement StartElement;
    Korv::CPtr<Text::IParagraph> Paragraph;
    int Offset = 0;
};

// An annotation with a name, whose office:annotation-end may follow: its range starts after its
// object character.
struct CPendingAnnotation
{
    Korv::CPtr<Text::IParagraph> Paragraph;
    int Offset = 0;
    int AuxId = 0;
};

// A master page and the aux blocks of the headers and footers it shows, by the kinds of
// FindHeaderFooterKind.
struct CMasterPageParts
{
    Korv::CUnicodeString Name;
    Korv::CPtr<Text::IBlock> Page;
    std::map<int, Korv::CPtr<Text::IBlock>> Shown;
};

// The top-level block of the main text whose paragraph takes a master page, and its name
// (empty: the default master page, for the first paragraph without one).
struct CMasterPageStart
{
    Korv::CPtr<Text::IBlock> Block;
    Korv::CUnicodeString Name;
};

// The counts of the lists read so far, which a later list may go on.
struct COdfListCounts
{
    std::map<Korv::CUnicodeString, Korv::CUnicodeString> byId;    // xml:id -> its count
    std::map<Korv::CUnicodeString, Korv::CUnicodeString> byStyle; // list style -> its latest count
    Korv::CUnicodeString latest;
    int made = 0;
};

class COdfImportContext
{
public:
    COdfImportContext(Text::ITextDocument* document, COdfPackage* package);
    ~COdfImportContext();
    COdfImportContext(const COdfImportContext&) = delete;
    COdfImportContext& operator=(const COdfImportContext&) = delete;

    CStylesExtraData& GetStylesExtraData() const;
    Text::IBlock* GetCurrentContainer() const;
    // GetOrCreateOdfStyle in the style collection, remembered by family and name: every cell and
    // paragraph names its style, and most name one of a few.
    Text::IStyle* GetOdfStyle(int family, const Korv::CUnicodeString& name);

    Korv::CPtr<Text::ITextDocument> Document;
    Korv::CPtr<Text::IStyleCollection> StyleCollection;
    COdfPackage* Package;
    CAuxBlockList AuxBlocks;
    Korv::CPtr<CStylesExtraData> StylesExtraData;
    Korv::CPtr<Text::IBlock> CurrentContainer;
    Korv::CPtr<Text::IParagraph> CurrentParagraph;
    // The current container when it is known not to stand directly in a list (a cell's content),
    // so that each paragraph of a sheet does not walk up to the root to learn it.
    Korv::CPtr<Text::IBlock> OutsideLists;
    // Character data of the current paragraph last ended in a space, or nothing came yet: the next
    // white space of character data collapses into it.
    bool AfterSpace = true;
    CTableCursor* OpenTable = nullptr;
    int NextZIndex = 0;
    // Pending marks by base name and key, the latest last, so that an end closes the latest start.
    std::map<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>, std::vector<CPendingMark>> PendingMarks;
    // Named annotations by office:name; an end closes the latest of its name.
    std::map<Korv::CUnicodeString, CPendingAnnotation> PendingAnnotations;
    std::map<Korv::CUnicodeString, Korv::CUnicodeString> FontMap;
    // The master page whose headers and footers carry the Word-family marks.
    Korv::CPtr<Text::IBlock> WordHeadersMasterPage;
    // The master pages in the order styles.xml gives them, with the parts each shows.
    std::vector<CMasterPageParts> MasterPages;
    // Paragraph styles that start a page of a master page: style name -> master page name.
    std::map<Korv::CUnicodeString, Korv::CUnicodeString> MasterPageOfStyle;
    // Where the main text takes a master page: the first paragraph's, then each change.
    std::vector<CMasterPageStart> MasterPageStarts;
    COdfListCounts ListCounts;
    IProgressCallback* Progress = nullptr;
    // Looked up once: every cell read makes a cell, a block and a paragraph.
    Quillex::CGridCreators Make;

private:
    // Held, so that a collection put in its place is never taken for the one the styles are of.
    Korv::CPtr<Text::IStyleCollection> m_stylesOf;
    std::map<std::pair<int, Korv::CUnicodeString>, Korv::CPtr<Text::IStyle>> m_styles;
};

// The object under the attribute name when it is a T, else null.
template <class T> Korv::CPtr<T> GetAttributeAs(Text::IAttributedObject* object, const Korv::CUnicodeString& name)
{
    return Korv::CPtr<T>(object ? Text::CachedCast<T>(object->GetAttribute(name)) : nullptr);
}

// "odf.obj." and a process-wide number.
Korv::CUnicodeString GenerateObjectName();
// A new aux id from the process-wide counter; never -1.
int NewAuxId();
Korv::CPtr<Korv::IObject> MakeAuxIdObject(int id);
// The aux id an object attribute holds, or -1.
int GetAuxId(Text::IAttributedObject* object);
} // namespace Odf
