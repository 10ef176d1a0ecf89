/*
 * Writes the objects that stand in a document's text, such as links, bookmarks, fields, comments,
 * shapes and pictures, as .doc characters and header entries. CreateExporter picks an exporter for
 * an object, whose WriteStart and WriteEnd run around the text it covers. Characters go to the
 * text archive, pictures to the data archive, and positions to the shared CFileHeader. Both kinds
 * of entry use the archive's current position, so a field, shape or comment mark is reported
 * before its character and a character run is added after it. BuildFieldTypeTable must run before
 * a field type is looked up by name.
 */
#include "doc/docrangedexporters.h"

#include "doc/docforeignstories.h"

#include "doc/docartcontent.h"
#include "doc/docfileheader.h"
#include "doc/docimporter.h"
#include "doc/docproperties.h"
#include "doc/docstorage.h"

#include "general/imagetools.h"
#include "general/storagefunctions.h"
#include "word/fieldcodes.h"
#include "word/wordstorages.h"

#include <imageplatform/gifconverter.h>
#include <officeart/blip.h>

#include <text/attributeobjects.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>

#include <string>
#include <unordered_map>

namespace Doc
{
namespace
{
constexpr std::uint16_t sprmCFSpec = 0x0855;
constexpr std::uint16_t sprmCPicLocation = 0x6A03;
// The kept type of a field the source .doc listed in no field table: written again without an entry.
constexpr int noPlcEntry = CDocFieldStorage::noFieldType;

struct CFieldKeyword
{
    const char16_t* name;
    int type;
};

// Names are matched exactly, so a field code in lower case finds no type here.
const CFieldKeyword fieldKeywords[] = {
    {u"REF", 3}, {u"FTNREF", 5}, {u"SET", 6}, {u"IF", 7}, {u"INDEX", 8}, {u"STYLEREF", 10}, {u"SEQ", 12},
    {u"TOC", 13}, {u"INFO", 14}, {u"TITLE", 15}, {u"SUBJECT", 16}, {u"AUTHOR", 17}, {u"KEYWORDS", 18},
    {u"COMMENTS", 19}, {u"LASTSAVEDBY", 20}, {u"CREATEDATE", 21}, {u"SAVEDATE", 22}, {u"PRINTDATE", 23},
    {u"REVNUM", 24}, {u"EDITTIME", 25}, {u"NUMPAGES", 26}, {u"NUMWORDS", 27}, {u"NUMCHARS", 28},
    {u"FILENAME", 29}, {u"TEMPLATE", 30}, {u"DATE", 31}, {u"TIME", 32}, {u"PAGE", 33}, {u"=", 34},
    {u"QUOTE", 35}, {u"INCLUDE", 36}, {u"PAGEREF", 37}, {u"ASK", 38}, {u"FILLIN", 39}, {u"DATA", 40},
    {u"NEXT", 41}, {u"NEXTIF", 42}, {u"SKIPIF", 43}, {u"MERGEREC", 44}, {u"DDE", 45}, {u"DDEAUTO", 46},
    {u"GLOSSARY", 47}, {u"PRINT", 48}, {u"EQ", 49}, {u"GOTOBUTTON", 50}, {u"MACROBUTTON", 51},
    {u"AUTONUMOUT", 52}, {u"AUTONUMLGL", 53}, {u"AUTONUM", 54}, {u"IMPORT", 55}, {u"LINK", 56},
    {u"SYMBOL", 57}, {u"EMBED", 58}, {u"MERGEFIELD", 59}, {u"USERNAME", 60}, {u"USERINITIALS", 61},
    {u"USERADDRESS", 62}, {u"BARCODE", 63}, {u"DOCVARIABLE", 64}, {u"SECTION", 65}, {u"SECTIONPAGES", 66},
    {u"INCLUDEPICTURE", 67}, {u"INCLUDETEXT", 68}, {u"FILESIZE", 69}, {u"FORMTEXT", 70},
    {u"FORMCHECKBOX", 71}, {u"NOTEREF", 72}, {u"TOA", 73}, {u"MERGESEQ", 75}, {u"AUTOTEXT", 79},
    {u"COMPARE", 80}, {u"ADDIN", 81}, {u"FORMDROPDOWN", 83}, {u"ADVANCE", 84}, {u"DOCPROPERTY", 85},
    {u"CONTROL", 87}, {u"HYPERLINK", 88}, {u"AUTOTEXTLIST", 89}, {u"LISTNUM", 90}, {u"HTMLCONTROL", 91},
    {u"BIDIOUTLINE", 92}, {u"ADDRESSBLOCK", 93}, {u"GREETINGLINE", 94}, {u"SHAPE", 95},
    // Entry marks (index, contents, referenced document, authorities) and private data show no
    // result, but readers hide a field's code only where the field table lists it.
    {u"XE", 4}, {u"TC", 9}, {u"RD", 11}, {u"TA", 74}, {u"PRIVATE", 77},
};

// Built at the module's start-up from the keywords above.
std::unique_ptr<const std::unordered_map<std::u16string, int>>& FieldTypes()
{
    // Held by pointer and returned by reference, so that BuildFieldTypeTable can put a map in and
    // DestroyFieldTypeTable can free it at a chosen moment.
    static std::unique_ptr<const std::unordered_map<std::u16string, int>> types;
    return types;
}

// Packs a field descriptor with the mark character in the low byte and the type or flags in the
// high one: a PAGE field, type 33, starts with 0x2113.
std::uint16_t Fld(int ch, int high)
{
    return static_cast<std::uint16_t>((ch & 0xFF) | ((high & 0xFF) << 8));
}

void WriteChar(Korv::CArchive& ar, char16_t ch)
{
    // The cast makes each character two bytes in the archive, whatever overload char16_t itself
    // would choose.
    ar << static_cast<std::uint16_t>(ch);
}

// The text as it is, with an empty run after it.
void WritePlainText(CFileHeader& header, Korv::CArchive& ar, const Korv::CUnicodeString& text)
{
    for (int i = 0; i < text.Length(); ++i)
        WriteChar(ar, text[i]);
    // The run is added at the position after the text, and its empty sprm list keeps the text
    // apart from the special characters around it.
    header.AddCharRun(ar.GetPosition(), {});
}

int GetFieldTypeOf(Quillex::CFieldStorage* field)
{
    // A field read from a .doc keeps its own type, which may be noPlcEntry, even if its code names
    // no known keyword. Other fields must have a known keyword. CreateExporter tests this for
    // outer fields, so for them -1 here is a program error; nested fields arrive without that
    // test.
    if (auto* kept = dynamic_cast<CDocFieldStorage*>(field))
        return kept->flt;
    const int type = FindFieldType(GetFieldCodeName(field->code));
    if (type == -1)
        KORV_INTERNAL_ERROR();
    return type;
}

void ReportField(CFileHeader& header, Korv::CArchive& ar, int type, std::uint16_t fld)
{
    // Must come before the mark character is written, because the entry takes the position where
    // that character will stand. The last argument keeps a field without a table entry out of the
    // field table.
    header.AddFieldCharacter(ar.GetPosition(), fld, type != noPlcEntry);
}

// Writes one field in two steps: WriteStart gives the start mark, the code and, if the field is
// separated, the separator and result; WriteEnd gives the end mark. It holds a plain pointer to
// the field, which the caller must keep alive.
class CFieldWriter
{
public:
    CFieldWriter(CFileHeader& header, Quillex::CFieldStorage* field)
        : m_header(header), m_field(field), m_type(GetFieldTypeOf(field))
    {
    }

    void WriteStart(Korv::CArchive& ar)
    {
        ReportField(m_header, ar, m_type, m_type == noPlcEntry ? Fld(0x13, 0) : Fld(0x13, m_type));
        WriteSpecialCharacter(m_header, ar, 0x13);
        // Counts the nested fields written so far. It runs on from the code into the result,
        // because one object list serves both texts, the code's fields first.
        int next = 0;
        WriteText(ar, m_field->code, next);
        m_header.AddCharRun(ar.GetPosition(), {});
        if (m_field->separated)
        {
            ReportField(m_header, ar, m_type, 0xFF14);
            if (auto* kept = dynamic_cast<CDocFieldStorage*>(m_field))
            {
                WriteChar(ar, 0x14);
                // The kept sprms hold the source's own sprmCFSpec: written after ours, it would
                // gain one more at every round trip.
                CByteList sprms;
                AppendSprm(sprms, sprmCFSpec, 1);
                for (std::uint8_t b : FilterCharSprms(kept->separatorSprms, false, true))
                    sprms.Add(b);
                m_header.AddCharRun(ar.GetPosition(), std::move(sprms));
            }
            else
                WriteSpecialCharacter(m_header, ar, 0x14);
            WriteText(ar, m_field->result, next);
            m_header.AddCharRun(ar.GetPosition(), {});
        }
        // Each embedded object needs its own U+FFFC in the code or result; one left over means
        // that text and objects no longer match.
        if (next != m_field->GetObjects().GetSize())
            KORV_INTERNAL_ERROR();
    }

    void WriteEnd(Korv::CArchive& ar)
    {
        // The flags form the high byte of the end mark. The nesting depth is asked before the end
        // is reported, while this field still counts: 1 is a field on its own, 2 a field inside
        // another. A separated nested field gets 0x80 and 0x40, so its descriptor is 0xC015.
        int flags = 0;
        if (m_field->separated)
            flags |= 0x80;
        if (m_header.GetFieldNestingDepth() > 1)
            flags |= 0x40;
        if (m_field->privateResult)
            flags |= 0x20;
        if (m_field->locked)
            flags |= 0x10;
        if (auto* kept = dynamic_cast<CDocFieldStorage*>(m_field))
        {
            if (kept->fZombieEmbed)
                flags |= 0x02;
            if (kept->fDiffer)
                flags |= 0x01;
        }
        ReportField(m_header, ar, m_type, Fld(0x15, flags));
        WriteSpecialCharacter(m_header, ar, 0x15);
    }

private:
    // Pieces between U+FFFC as they are; each U+FFFC the next embedded field, whole.
    void WriteText(Korv::CArchive& ar, const Korv::CUnicodeString& text, int& next)
    {
        const auto& objects = m_field->GetObjects();
        int start = 0;
        for (;;)
        {
            // With one mark in the middle, the loop writes the text before it, then the nested
            // field, then the rest, and returns when no further mark is found. A nested field
            // comes back to this method through WriteWholeField.
            const int mark = text.Find(Text::objectReplacementChar, start);
            WritePlainText(m_header, ar, text.Mid(start, mark < 0 ? -1 : mark - start));
            if (mark < 0)
                return;
            if (next >= objects.GetSize())
                KORV_INTERNAL_ERROR();
            auto* nested = dynamic_cast<Quillex::CFieldStorage*>(objects[next++].Get());
            if (!nested)
                KORV_INTERNAL_ERROR();
            WriteWholeField(m_header, ar, nested);
            start = mark + 1;
        }
    }

    CFileHeader& m_header;
    Quillex::CFieldStorage* m_field;
    int m_type;
};

// Writes a link as a HYPERLINK field. WriteStart gives the start mark, the code and the separator;
// the linked text then follows as the field's result, and WriteEnd closes it. The field marks pair
// by order, so the range has to nest.
class CHyperlinkExporter : public Quillex::CRangedExporter
{
public:
    CHyperlinkExporter(CFileHeader& header, Text::IHyperLink* link) : CRangedExporter(link), m_header(header), m_link(link) {}
    void WriteStart(Korv::CArchive& ar) override
    {
        // 0x5813 is Fld(0x13, 88), the start mark with the type of HYPERLINK.
        m_header.AddFieldCharacter(ar.GetPosition(), 0x5813, true);
        WriteSpecialCharacter(m_header, ar, 0x13);
        WritePlainText(m_header, ar, Quillex::BuildHyperlinkFieldCode(m_link->GetTarget()));
        m_header.AddFieldCharacter(ar.GetPosition(), 0xFF14, true);
        WriteSpecialCharacter(m_header, ar, 0x14);
    }
    void WriteEnd(Korv::CArchive& ar) override
    {
        // The separator is always written, so 0x80 is set in both cases; 0x40 joins it when the
        // link lies inside another field.
        const int flags = m_header.GetFieldNestingDepth() < 2 ? 0x80 : 0xC0;
        m_header.AddFieldCharacter(ar.GetPosition(), Fld(0x15, flags), true);
        WriteSpecialCharacter(m_header, ar, 0x15);
    }
    bool MustNest() override { return true; }

private:
    CFileHeader& m_header;
    Korv::CPtr<Text::IHyperLink> m_link;
};

// Adds no characters to the text, only a start and an end position under the bookmark's name. The
// name ties the two together, so bookmarks may overlap other ranges.
class CBookmarkExporter : public Quillex::CRangedExporter
{
public:
    CBookmarkExporter(CFileHeader& header, Korv::IObject* object, Korv::CUnicodeString name)
        : CRangedExporter(object), m_header(header), m_object(object), m_name(std::move(name))
    {
    }
    void WriteStart(Korv::CArchive& ar) override { m_header.AddBookmarkStart(ar.GetPosition(), m_name); }
    void WriteEnd(Korv::CArchive& ar) override { m_header.AddBookmarkEnd(ar.GetPosition(), m_name); }
    bool MustNest() override { return false; }

private:
    CFileHeader& m_header;
    Korv::CPtr<Korv::IObject> m_object;
    Korv::CUnicodeString m_name;
};

class CFieldExporter : public Quillex::CRangedExporter
{
public:
    CFieldExporter(CFileHeader& header, Quillex::CFieldStorage* field) : CRangedExporter(field), m_field(field), m_writer(header, field) {}
    void WriteStart(Korv::CArchive& ar) override { m_writer.WriteStart(ar); }
    void WriteEnd(Korv::CArchive& ar) override { m_writer.WriteEnd(ar); }
    bool MustNest() override { return true; }

private:
    // Keeps the field alive for the plain pointer inside m_writer.
    Korv::CPtr<Quillex::CFieldStorage> m_field;
    CFieldWriter m_writer;
};

class CCommentAnchorExporter : public Quillex::CRangedExporter
{
public:
    CCommentAnchorExporter(CFileHeader& header, CCommentAnchor* anchor) : CRangedExporter(anchor), m_header(header), m_anchor(anchor) {}
    // A comment over a range has its references after the range, as readers look for them; a
    // comment at one point covers its reference character alone.
    void WriteStart(Korv::CArchive& ar) override
    {
        // A range only notes its start here; its reference characters wait for WriteEnd.
        if (IsRanged())
            m_rangeStart = ar.GetPosition();
        else
            Start(ar, m_anchor.Get(), 0);
    }
    void WriteEnd(Korv::CArchive& ar) override
    {
        if (!IsRanged())
        {
            End(ar, m_anchor.Get(), 0);
            return;
        }
        // Taken before the first reference character moves the position, so the comment and its
        // replies end where the commented text ends.
        const std::int64_t end = ar.GetPosition();
        Referenced(ar, m_anchor.Get(), end, 0);
    }
    bool MustNest() override { return false; }

private:
    // The four bytes at offset 26 of the comment's record are -1 when it stands at one point.
    bool IsRanged() const { return static_cast<std::int32_t>(GetLong(&m_anchor->atrd[26])) != -1; }
    // Gives the comment and then each reply a reference character of its own, parent first, with
    // the same range for the whole thread.
    void Referenced(Korv::CArchive& ar, CCommentAnchor* anchor, std::int64_t end, int depth)
    {
        if (depth >= maxWrittenNesting)
            ThrowFileCorrupt();
        m_header.AddCommentReference(ar.GetPosition(), anchor, m_rangeStart);
        m_header.SetCommentRangeEnd(end, anchor);
        WriteSpecialCharacter(m_header, ar, 0x0005);
        for (const auto& reply : anchor->GetReplies())
            Referenced(ar, reply.Get(), end, depth + 1);
    }
    // Replies nest at most as deep as fields: a loaded archive decides their depth.
    void Start(Korv::CArchive& ar, CCommentAnchor* anchor, int depth)
    {
        if (depth >= maxWrittenNesting)
            ThrowFileCorrupt();
        m_header.AddCommentReference(ar.GetPosition(), anchor);
        WriteSpecialCharacter(m_header, ar, 0x0005);
        for (const auto& reply : anchor->GetReplies())
            Start(ar, reply.Get(), depth + 1);
    }
    // Walks the thread in the same order as Start but writes no characters: the comment and its
    // replies get the same end, the position at which WriteEnd runs.
    void End(Korv::CArchive& ar, CCommentAnchor* anchor, int depth)
    {
        if (depth >= maxWrittenNesting)
            ThrowFileCorrupt();
        m_header.SetCommentRangeEnd(ar.GetPosition(), anchor);
        for (const auto& reply : anchor->GetReplies())
            End(ar, reply.Get(), depth + 1);
    }

    CFileHeader& m_header;
    Korv::CPtr<CCommentAnchor> m_anchor;
    std::int64_t m_rangeStart = 0;
};

// The range of another importer's comment: the comment and its reference where the range ends.
class CForeignCommentRangeExporter : public Quillex::CRangedExporter
{
public:
    CForeignCommentRangeExporter(CFileHeader& header, CForeignStories& foreign, Korv::IObject* object,
                                 const Quillex::CWordStoryMark& mark)
        : CRangedExporter(object), m_header(header), m_foreign(foreign), m_mark(mark)
    {
    }
    void WriteStart(Korv::CArchive& ar) override { m_start = ar.GetPosition(); }
    void WriteEnd(Korv::CArchive& ar) override { m_foreign.WriteRangedComment(m_header, ar, m_mark, m_start); }
    bool MustNest() override { return false; }

private:
    CFileHeader& m_header;
    CForeignStories& m_foreign;
    // A copy, because CreateExporter fills the mark in a local variable that is gone before the
    // exporter is used.
    Quillex::CWordStoryMark m_mark;
    std::int64_t m_start = 0;
};

// Writes the picture data at the "Data" position and its character.
void WritePicture(CFileHeader& header, Korv::CArchive& ar, Korv::CArchive& data, const CPictureData& picture)
{
    // The position is read before the picture is written, since the character must point to the
    // picture's first byte. The character goes first, so a position out of range is refused before
    // data is added.
    const std::int64_t position = data.GetPosition();
    WritePictureCharacter(header, ar, position);
    picture.Write(data);
}

// Reads the edited text from the text position in the constructor, so the position is not needed
// later. Without a position the text is empty and the stored picture data is written as it is.
class CInlineShapeExporter : public Quillex::CRangedExporter
{
public:
    CInlineShapeExporter(CFileHeader& header, Korv::CArchive& data, CInlineShapeStorage* shape, Text::ITextPosition* place)
        : CRangedExporter(shape), m_header(header), m_data(data), m_shape(shape),
          m_text(place ? Quillex::GetAuxStringText(place, shapeTextAttributeName) : Korv::CUnicodeString())
    {
    }
    void WriteStart(Korv::CArchive& ar) override
    {
        if (m_text.IsEmpty())
        {
            WritePicture(m_header, ar, m_data, m_shape->GetPictureData());
            return;
        }
        // The stored shape keeps its own text: the copy carries the edited one.
        Korv::CPtr<Korv::IObject> copy = Korv::DuplicateObject(m_shape.Get());
        auto* duplicate = dynamic_cast<CInlineShapeStorage*>(copy.Get());
        if (!duplicate)
            KORV_INTERNAL_ERROR();
        // The cast changes the duplicate alone, which lives until the end of this method; the
        // shape in the document is not touched.
        const_cast<CPictureData&>(duplicate->GetPictureData()).SetText(m_text);
        WritePicture(m_header, ar, m_data, duplicate->GetPictureData());
    }
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return false; }

private:
    CFileHeader& m_header;
    Korv::CArchive& m_data;
    Korv::CPtr<CInlineShapeStorage> m_shape;
    Korv::CUnicodeString m_text;
};

class CShapeExporter : public Quillex::CRangedExporter
{
public:
    CShapeExporter(CFileHeader& header, Korv::CArchive& data, CShapeAnchor* anchor, Text::ITextPosition* place)
        : CRangedExporter(anchor), m_header(header), m_data(data), m_anchor(anchor), m_place(place)
    {
    }
    void WriteStart(Korv::CArchive& ar) override
    {
        // The texts of a shape group are brought up to date before the anchor is written. Text j
        // comes from the attribute whose name ends in j, so the third one ends in 2; without a
        // text position the texts become empty.
        if (COfficeArtContent* drawings = m_header.GetTables().drawings.get())
        {
            const int shapeId = m_anchor->GetFspaLong(0);
            CStringArray texts;
            if (drawings->GetGroupTexts(shapeId, texts))
            {
                for (int j = 0; j < texts.GetSize(); ++j)
                {
                    const Korv::CUnicodeString name = Korv::CUnicodeString(shapeTextAttributeName) + Korv::CUnicodeString::FromUtf8(std::to_string(j));
                    texts[j] = m_place ? Quillex::GetAuxStringText(m_place.Get(), name) : Korv::CUnicodeString();
                }
                drawings->SetGroupTexts(shapeId, texts);
            }
        }
        m_header.AddShapeAnchor(ar.GetPosition(), m_anchor.Get());
        WriteSpecialCharacter(m_header, ar, 0x0008);
        // An anchor that carries picture data gets a picture character directly after its own
        // character.
        if (const CPictureData* picture = m_anchor->GetPictureData())
            WritePicture(m_header, ar, m_data, *picture);
    }
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return false; }

private:
    CFileHeader& m_header;
    Korv::CArchive& m_data;
    Korv::CPtr<CShapeAnchor> m_anchor;
    Korv::CPtr<Text::ITextPosition> m_place;
};

// The blip of a picture in a type a .doc holds, or null (with a warning) when it has none.
std::unique_ptr<Quillex::CBlipRecord> MakeBlip(Quillex::IImageFetcher* picture)
{
    // The stored type decides the record type and whether the bytes need changing: GIF is
    // converted to PNG and shares its record type, BMP loses its file header, and the others go in
    // as stored.
    const int stored = picture->GetImageType();
    int recordType = 0;
    switch (stored)
    {
    case Quillex::imagePng:
    case Quillex::imageGif:
        recordType = 0xF01E;
        break;
    case Quillex::imageJpeg:
        recordType = 0xF01D;
        break;
    case Quillex::imageTiff:
        recordType = 0xF029;
        break;
    case Quillex::imageDib:
    case Quillex::imageBmp:
        recordType = 0xF01F;
        break;
    default:
        return nullptr;
    }
    Korv::CMemoryFile file(1024);
    picture->WriteImage(stored, &file);
    std::string bytes = file.ToString().Std();
    if (stored == Quillex::imageGif)
    {
        std::string png;
        if (!ImagePlatform::ConvertGifToPng(bytes.data(), bytes.size(), png))
            throw Korv::CUserException();
        bytes = std::move(png);
    }
    else if (stored == Quillex::imageBmp)
    {
        // A BMP file is a bitmap behind a 14-byte file header.
        constexpr size_t fileHeaderSize = 14;
        // Both the length and the BM signature are tested before the cut; what remains has the
        // form of a DIB, the type chosen above.
        if (bytes.size() <= fileHeaderSize || bytes.compare(0, 2, "BM") != 0)
            throw Korv::CUserException();
        bytes.erase(0, fileHeaderSize);
    }
    return std::make_unique<Quillex::CBlipRecord>(recordType, bytes.data(), static_cast<int>(bytes.size()));
}

class CImageExporter : public Quillex::CRangedExporter
{
public:
    CImageExporter(CFileHeader& header, Korv::CArchive& data, Quillex::IImageFetcher* picture)
        : CRangedExporter(picture), m_header(header), m_data(data), m_picture(picture)
    {
    }
    // A picture that cannot be converted or measured is left out with a warning, and the export
    // goes on. The handler for memory errors stands first so that running out of memory is passed
    // on and not reported as a bad picture.
    void WriteStart(Korv::CArchive& ar) override
    {
        std::unique_ptr<Quillex::CBlipRecord> blip;
        std::pair<int, int> size;
        try
        {
            blip = MakeBlip(m_picture.Get());
            if (blip)
                size = Quillex::GetImageSize(m_picture.Get(), Text::unitTwip);
        }
        catch (const Korv::CMemoryException&)
        {
            throw;
        }
        catch (const Korv::CException& e)
        {
            Korv::Warning(e);
            return;
        }
        if (!blip)
        {
            // Metafiles have no written form here: say so rather than drop them silently.
            Korv::Warning(Korv::CUserException());
            return;
        }
        COfficeArtContent* drawings = m_header.GetTables().drawings.get();
        if (!drawings)
            KORV_INTERNAL_ERROR();
        // The shape is added only once the blip and its size are known, so a picture that failed
        // leaves no shape behind in the drawings.
        const int shapeId = drawings->AddShape();
        const CPictureData picture(std::move(blip), shapeId, size.first, size.second);
        WritePicture(m_header, ar, m_data, picture);
    }
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return false; }

private:
    CFileHeader& m_header;
    Korv::CArchive& m_data;
    Korv::CPtr<Quillex::IImageFetcher> m_picture;
};
} // namespace

int FindFieldType(const Korv::CUnicodeString& name)
{
    // An unknown name gives -1, while a table that has not been built is a program error, so the
    // two cases cannot be confused.
    const auto& types = FieldTypes();
    if (!types)
        KORV_INTERNAL_ERROR();
    const auto it = types->find(std::u16string(name.Std()));
    return it == types->end() ? -1 : it->second;
}

void BuildFieldTypeTable()
{
    // Filled in a local pointer and moved in at the end, so an exception on the way leaves the
    // present table as it was.
    auto types = std::make_unique<std::unordered_map<std::u16string, int>>();
    for (const CFieldKeyword& keyword : fieldKeywords)
        types->emplace(keyword.name, keyword.type);
    FieldTypes() = std::move(types);
}

void DestroyFieldTypeTable()
{
    // After this a lookup by name is a program error until the table is built again.
    FieldTypes().reset();
}

Korv::CUnicodeString GetFieldCodeName(const Korv::CUnicodeString& code)
{
    // Takes the first word of a field code: leading blanks are cut and the name ends at the next
    // space, so " PAGE \* MERGEFORMAT" gives "PAGE". A code without a space is returned whole.
    Korv::CUnicodeString trimmed = code;
    trimmed.TrimLeft();
    const int space = trimmed.Find(char16_t{0x20});
    return space < 0 ? trimmed : trimmed.Left(space);
}

void WriteSpecialCharacter(CFileHeader& header, Korv::CArchive& ar, char16_t ch)
{
    // Gives the character a run of its own with sprmCFSpec set, which tells readers that it is a
    // mark and not text.
    WriteChar(ar, ch);
    CByteList sprms;
    AppendSprm(sprms, sprmCFSpec, 1);
    header.AddCharRun(ar.GetPosition(), std::move(sprms));
}

void WritePictureCharacter(CFileHeader& header, Korv::CArchive& ar, std::int64_t dataPosition)
{
    // The sprm stores the position in four bytes that are read back as a signed number, so a
    // larger one cannot be expressed. The test comes before the character is written.
    if (dataPosition < 0 || dataPosition > 0x7FFFFFFF)
        throw Korv::CCheckException(ERR_TEXT_TOO_LARGE);
    WriteChar(ar, 0x0001);
    CByteList sprms;
    AppendSprm(sprms, sprmCPicLocation, static_cast<std::uint32_t>(dataPosition));
    AppendSprm(sprms, sprmCFSpec, 1);
    header.AddCharRun(ar.GetPosition(), std::move(sprms));
}

// Writes both ends at once, for a nested field whose contents lie in its own strings and not in
// the surrounding text.
void WriteWholeField(CFileHeader& header, Korv::CArchive& ar, Quillex::CFieldStorage* field)
{
    KORV_ASSERT(field);
    CFieldWriter writer(header, field);
    writer.WriteStart(ar);
    writer.WriteEnd(ar);
}

// Tries the object against one type after another and returns null for an object that gets no
// exporter, such as a link whose target cannot be exported.
std::unique_ptr<Quillex::CRangedExporter> CRangedExporterFactory::CreateExporter(Korv::IObject* object, Text::ITextPosition* place)
{
    if (auto* link = dynamic_cast<Text::IHyperLink*>(object))
    {
        if (!Quillex::IsExportableLinkTarget(link->GetTarget()))
            return nullptr;
        return std::make_unique<CHyperlinkExporter>(m_header, link);
    }
    if (auto* hidden = dynamic_cast<Quillex::CHiddenBookmark*>(object))
        return std::make_unique<CBookmarkExporter>(m_header, object, hidden->GetName());
    if (auto* bookmark = dynamic_cast<Text::IBookmark*>(object))
        return std::make_unique<CBookmarkExporter>(m_header, object, bookmark->GetName());
    if (auto* field = dynamic_cast<Quillex::CFieldStorage*>(object))
    {
        // A field kept from a .doc passes with any code, as its type is stored. Another field
        // needs a known keyword, or GetFieldTypeOf would raise an internal error later.
        if (dynamic_cast<CDocFieldStorage*>(field) || FindFieldType(GetFieldCodeName(field->code)) != -1)
            return std::make_unique<CFieldExporter>(m_header, field);
        return nullptr;
    }
    if (auto* comment = dynamic_cast<CCommentAnchor*>(object))
        return std::make_unique<CCommentAnchorExporter>(m_header, comment);
    if (auto* range = dynamic_cast<Quillex::ICommentRange*>(object))
    {
        Quillex::CWordStoryMark mark;
        // Tested here because the exporter takes the foreign stories by reference; without them,
        // or without a mark, the range is not written.
        if (!m_foreign || !range->GetCommentMark(mark))
            return nullptr;
        return std::make_unique<CForeignCommentRangeExporter>(m_header, *m_foreign, object, mark);
    }
    if (auto* shape = dynamic_cast<CShapeAnchor*>(object))
        return std::make_unique<CShapeExporter>(m_header, m_data, shape, place);
    if (auto* inlineShape = dynamic_cast<CInlineShapeStorage*>(object))
        return std::make_unique<CInlineShapeExporter>(m_header, m_data, inlineShape, place);
    if (auto* picture = dynamic_cast<Quillex::IImageFetcher*>(object))
        return std::make_unique<CImageExporter>(m_header, m_data, picture);
    return nullptr;
}
} // namespace Doc
