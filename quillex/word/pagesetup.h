// The page size and orientation that the RTF and .doc importers keep in their own records (a
// section's properties, an RTF file's document properties), for a writer of another format that
// gives each section its page: one look-up over both records, so that the writer needs no header
// of either module.
#pragma once

#include <korv/object.h>

#include <optional>

namespace Text
{
class IBlock;
} // namespace Text

namespace Quillex
{
// The main body's attribute under which the RTF importer keeps the document's properties.
inline constexpr const char16_t* rtfHeaderStorageClassName = u"ZVK.Qlx.Rtf.Header";

// What one record names of a page, in twips; unset where it names nothing.
struct CKeptPageWords
{
    std::optional<int> width;
    std::optional<int> height;
    std::optional<bool> landscape;

    bool IsEmpty() const { return !width && !height && !landscape; }
};

// A record that may name its section's (or its document's) page: the RTF importer's section and
// header records and the .doc importer's section record.
class IKeptPageWords : public virtual Korv::IObject
{
public:
    // The page words the record holds (the last of repeated ones counts); nothing for a record of
    // another block kind. "ERR_QLX_FILE_CORRUPT" for properties that do not parse.
    virtual CKeptPageWords GetPageWords() const = 0;
};

// A section's page as its source gave it: sizes in twips, 0 where the source gives none or one
// outside what a page can be (0 < size <= 22 inches); landscape as the source says, else when
// the page is wider than high.
struct CSectionPage
{
    int width = 0;
    int height = 0;
    bool landscape = false;
    friend bool operator==(const CSectionPage&, const CSectionPage&) = default;
};

// The page that the words give, by the rules above (both sizes or neither).
CSectionPage ResolveSectionPage(const CKeptPageWords& words);

// The page of a section that the RTF or .doc import kept: the section's own words, and for the
// words an RTF section names none of, the document's (\paperw, \paperh, \landscape); a section
// that names a size of its own takes no orientation from the document. False when neither
// record names anything of the page, or the block holds no such record.
bool ReadKeptSectionPage(Text::IBlock* section, CSectionPage& page);
} // namespace Quillex
