// What every piece of one OpenDocument export shares: the kind, the document, the package, the aux
// bodies by identifier, and the named objects already written, so that each is written once.
#pragma once

#include <korv/object.h>
#include <korv/string.h>

#include <map>
#include <memory>
#include <set>
#include <unordered_set>

namespace Text
{
class IBlock;
class ITextDocument;
} // namespace Text

namespace Odf
{
class CAtomElementData;
class CContainerElementData;
class COdfForeignStories;
class COdfListNumbering;
class COdfPackage;

// The object's kept element data of that kind, or null; a null object is an internal error.
CAtomElementData* GetAtomElementData(Korv::IObject* object);
CContainerElementData* GetContainerElementData(Korv::IObject* object);

struct COdfExportContext
{
    COdfExportContext(int kind, Text::ITextDocument* document, COdfPackage* package);
    ~COdfExportContext();
    Text::IBlock* GetAuxBody(int id) const;
    // True for an unnamed object, and for a named one the first time.
    bool TryMarkWritten(Korv::IObject* object);

    int kind;
    Korv::CPtr<Text::ITextDocument> document;
    std::map<int, Korv::CPtr<Text::IBlock>> auxBodies;
    std::unordered_set<Korv::IObject*> written;
    COdfPackage* package; // where new pictures go
    // Numbers the pictures of this export: "Pictures/" + hexadecimal + extension.
    unsigned pictureCounter = 0;
    // The notes, comments, headers and footers that another importer left; null for the kinds
    // that have no place for them (presentations and spreadsheets).
    std::unique_ptr<COdfForeignStories> foreign;
    // The counts of the lists written anew; each body's lists count on their own.
    std::unique_ptr<COdfListNumbering> lists;
    // The paragraphs that begin a section of another importer with headers and footers of its
    // own, and the master page made for them.
    std::map<const Text::IBlock*, Korv::CUnicodeString> masterPageStarts;
};
} // namespace Odf
