// What the Word-family importers keep beside the text so that their writers can put it back: a
// field over its result, a named anchor that is no engine bookmark, the source part an aux body
// came from, and the names of the kept style and list numbers.
#pragma once

#include "general/rangedexport.h"

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <cstdint>
#include <unordered_map>

namespace Text
{
class IAuxBody;
class IBlock;
class ITextDocument;
} // namespace Text

namespace Quillex
{
inline constexpr const char16_t* fieldStorageClassName = u"ZVK.Qlx.Word.Field";
inline constexpr const char16_t* hiddenBookmarkClassName = u"ZVK.Qlx.Word.Bk";
inline constexpr const char16_t* auxPartStorageClassName = u"ZVK.Qlx.Doc.Aux";
// The document attribute of a Word-family import whose headers and footers differ on facing pages.
inline constexpr const char16_t* facingPagesAttributeName = u"ZVK.Qlx.Word.FP";

// The marks by which the RTF and DOCX writers find the notes, comments, headers and footers of a
// document that no importer of their own made. A note or comment is an aux body of the main body
// marked with a CAuxPartStorage of its part kind and index (notes under auxPartStorageClassName,
// comments under commentPartAttributeName); its reference character carries the same index, as a
// Quillex::CFootnoteAnchor (under Quillex::footnoteAnchorClassName or endnoteAnchorAttributeName) or a
// CIntStorage (commentAnchorAttributeName), and a numbered note's reference also a CCharStorage
// of U+0002 under noteMarkAttributeName. A header or footer body carries a CIntStorage of its
// slot under headerFooterSlotAttributeName, at the block of its section or, for the whole
// document, at the main body (where a kept .doc has its note separators under the same name).
inline constexpr const char16_t* commentPartAttributeName = u"ZVK.Qlx.Rtf.Aux";
// The author, initials and date (ISO 8601) of a comment whose importer keeps no RTF comment
// properties (a .doc's, an OpenDocument's, a workbook's), each a CStringStorage on its body.
inline constexpr const char16_t* commentAuthorAttributeName = u"ZVK.Qlx.Word.CommentAuthor";
inline constexpr const char16_t* commentInitialsAttributeName = u"ZVK.Qlx.Word.CommentInitials";
inline constexpr const char16_t* commentDateAttributeName = u"ZVK.Qlx.Word.CommentDate";
inline constexpr const char16_t* commentAnchorAttributeName = u"ZVK.Qlx.Rtf.Comment";
inline constexpr const char16_t* endnoteAnchorAttributeName = u"ZVK.Qlx.Doc.En";
inline constexpr const char16_t* noteMarkAttributeName = u"ZVK.Qlx.Doc.SC";
// Beside a numbered note's mark: the character properties kept for it.
inline constexpr const char16_t* noteMarkSpecAttributeName = u"ZVK.Qlx.Doc.CFSpec";
inline constexpr const char16_t* headerFooterSlotAttributeName = u"ZVK.Qlx.Doc.HdrIndex";

enum TWordPartKind : int
{
    wordPartFootnote = 3,
    wordPartComment = 4,
    wordPartEndnote = 5,
};

enum TWordHeaderFooterSlot : int
{
    wordEvenHeader = 0,
    wordHeader = 1,
    wordEvenFooter = 2,
    wordFooter = 3,
    wordFirstHeader = 4,
    wordFirstFooter = 5,
};

inline constexpr Korv::CError ERR_QLX_DOC_LIST_LEVELS_EXCEEDED{u"ERR_QLX_DOC_LIST_LEVELS_EXCEEDED"};
// Word tables hold at most 63 columns.
inline constexpr Korv::CError ERR_QLX_DOC_COLUMNS_EXCEEDED{u"ERR_QLX_DOC_COLUMNS_EXCEEDED"};

// A field: its code (an inner field stands there as one U+FFFC), the state met while importing,
// the inner fields in the order of their U+FFFC, and result text kept outside the document.
class CFieldStorage : public CRangedObject
{
public:
    CFieldStorage() = default;
    explicit CFieldStorage(int fieldType) : m_fieldType(fieldType) {}

    // An unset type is an internal error.
    int GetSortKey() override;
    void Serialize(Korv::CArchive& ar) override;

    // Takes a reference; the caller has put the object's U+FFFC into the code or the result.
    void AddObject(Korv::IObject* object);
    const Korv::CArray<Korv::CPtr<Korv::IObject>>& GetObjects() const { return m_objects; }

    Korv::CUnicodeString code;
    bool separated = false;
    bool locked = false;
    bool privateResult = false;
    Korv::CUnicodeString result;

    int GetFieldType() const { return m_fieldType; }
    void SetFieldType(int type) { m_fieldType = type; }

private:
    int m_fieldType = -1;
    Korv::CArray<Korv::CPtr<Korv::IObject>> m_objects;
};

// Named, so that a document holds one per name and a writer writes each name once.
class CHiddenBookmark : public CRangedObject
{
public:
    CHiddenBookmark() = default;
    explicit CHiddenBookmark(Korv::CUnicodeString name) : m_name(std::move(name)) {}

    int GetSortKey() override { return 0; }
    bool IsNamed() override { return true; }
    Korv::CUnicodeString GetName() override { return m_name; }
    void Serialize(Korv::CArchive& ar) override;

private:
    Korv::CUnicodeString m_name;
};

// The names under which the .doc and RTF importers keep a block's record, an IKeptBlockKind.
inline constexpr const char16_t* docBlockStorageClassName = u"ZVK.Qlx.Doc.Block";
inline constexpr const char16_t* rtfBlockStorageClassName = u"ZVK.Qlx.Rtf.Block";

// A block record kept by a Word-family importer that names its block's kind in the export tree's
// numbering (1 section, 3 row, ...), so that a writer of another Word-family format can give the
// block its item without knowing the importer's record class. A section's record also tells
// whether its first page has a header and footer of its own.
class IKeptBlockKind : public virtual Text::ITextAttribute
{
public:
    virtual int GetKeptBlockKind() const = 0;
    virtual bool HasTitlePage() const { return false; }
};

// Marks an aux body with the source story (part kind) and item it came from. Not carried into
// copied text.
class CAuxPartStorage : public virtual Text::ITextAttribute
{
public:
    CAuxPartStorage() = default;
    CAuxPartStorage(int partKind, int index) : m_partKind(partKind), m_index(index) {}

    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    void Serialize(Korv::CArchive& ar) override;

    int GetPartKind() const { return m_partKind; }
    int GetIndex() const { return m_index; }

private:
    int m_partKind = 0;
    int m_index = 0;
};

// The first aux body anchored at the block whose attribute of that name is a CAuxPartStorage with
// that index and part kind; null when none.
Text::IAuxBody* FindAuxPart(Text::IBlock* block, const Korv::CUnicodeString& attributeName, int index,
                            int partKind);

// The answers of FindAuxPart for one block and attribute name, read from the block's list once:
// a writer that looks up every note would otherwise scan every aux body for each. The block's
// aux bodies must not change while the index is used.
class CAuxPartIndex
{
public:
    CAuxPartIndex(Text::IBlock* block, const Korv::CUnicodeString& attributeName);
    // The comments of a document: those of its main body, then those anchored at other blocks (a
    // workbook's cells hold theirs), for the parts that the main body has none of.
    static CAuxPartIndex Comments(Text::ITextDocument* document, const Korv::CUnicodeString& attributeName);
    Text::IAuxBody* Find(int index, int partKind) const;

private:
    static std::uint64_t Key(int index, int partKind);

    std::unordered_map<std::uint64_t, Text::IAuxBody*> m_parts;
};

// Format codes of the Word family: 0 .doc, 1 RTF; any other is an internal error.
Korv::CUnicodeString GetStyleIdAttributeName(int formatCode);
Korv::CUnicodeString GetListIdAttributeName(int formatCode);

void RegisterWordStorages();
void UnregisterWordStorages();
} // namespace Quillex
