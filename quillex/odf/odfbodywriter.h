// Writes one body of a document as OpenDocument elements: blocks kept at import come back as their
// source elements with the attributes the model decides, blocks made in the model get elements of
// their kind, and paragraphs carry their spans, links, marks, bookmarks and anchored content.
#pragma once

#include <korv/object.h>
#include <korv/string.h>

#include <map>
#include <set>

class CXMLAttributesBase;
class CXMLWriter;

namespace Text
{
class IBlock;
class IParagraph;
class ITable;
class ITextDocument;
} // namespace Text

namespace Odf
{
class CContainerElementData;
class CTableExtraData;
class COdfPackage;
class COdfStylesExporter;

// What every body writer of one export shares: the aux bodies by id and the named objects
// written already, so that a named object is written once.
struct COdfExportContext
{
    COdfExportContext(int kind, Text::ITextDocument* document, COdfPackage* package);
    Text::IBlock* GetAuxBody(int id) const;
    // True for an unnamed object, and for a named one the first time.
    bool TryMarkWritten(Korv::IObject* object);

    int kind;
    Korv::CPtr<Text::ITextDocument> document;
    std::map<int, Korv::CPtr<Text::IBlock>> auxBodies;
    std::set<Korv::IObject*> written;
    COdfPackage* package; // where new pictures go
    // Set while a pass only names styles: no picture is stored.
    bool dryRun = false;
    // Numbers the pictures of this export: "Pictures/" + hexadecimal + extension.
    unsigned pictureCounter = 0;
};

class COdfBodyWriter
{
public:
    COdfBodyWriter(COdfExportContext& context, COdfStylesExporter& styles, CXMLWriter& writer);

    // The main body as office:text, office:presentation or office:spreadsheet.
    void WriteMainBody();
    // A body that holds one kept element (a frame, a note, a master page, ...).
    void WriteKeptBody(Text::IBlock* body);
    // Writes the end of every mark still open (one whose range never ended).
    void CloseAllMarks();

private:
    void WriteChildren(Text::IBlock* block);
    void WriteBlock(Text::IBlock* block);
    void WriteParagraph(Text::IParagraph* paragraph, CContainerElementData* data);
    void WriteParagraphContent(Text::IParagraph* paragraph);
    void WriteTable(Text::ITable* table, CContainerElementData* data);
    // At a place of the source's grid (before the import's cut).
    void WriteCoveredCell(CTableExtraData* extra, int column, int row);
    void WriteText(const Korv::CUnicodeString& text);
    void CloseMark(Korv::IObject* mark);
    void WritePicture(Korv::IObject* image);
    // The picture's name in the package, or empty when it could not be written.
    Korv::CUnicodeString StorePicture(Korv::IObject* image, int& type);
    // Only one empty paragraph in it: written empty.
    static bool HoldsOnlyAnEmptyParagraph(Text::IBlock* block);
    // A sheet's cell that holds only the content block of the import around an empty paragraph.
    bool IsEmptySheetCell(Text::IBlock* cell);

    COdfExportContext& m_context;
    COdfStylesExporter& m_styles;
    CXMLWriter& m_writer;
    int m_flags;
    // Marks and bookmarks whose end is still to come, with their end element.
    std::map<Korv::IObject*, Korv::CUnicodeString> m_openMarks;
    std::set<Korv::IObject*> m_openBookmarks;
};

// The element's start tag with the attributes given (the kept ones with the model's set over them),
// then the kept children that stood before the modelled content.
void StartKeptElement(CXMLWriter& writer, const Korv::CUnicodeString& name, CContainerElementData* data,
                      const CXMLAttributesBase& attributes);
// The kept children that stood after the content, and the end tag.
void EndKeptElement(CXMLWriter& writer, const Korv::CUnicodeString& name, CContainerElementData* data);
} // namespace Odf
