/*
 * Extracts the slide text of a presentation without building a document. The importer's own
 * functions load the persist objects into a map, the slide list of the document gives the order,
 * and each slide adds its texts and then its WordArt. Line ends and the length limit are dealt
 * with at the end, over the joined text.
 */
#include "ppt/pptpreview.h"

#include "officeart/shapetext.h"
#include "ppt/pptimporter.h"

#include <korv/archive.h>

namespace Ppt
{
void ReadPreviewPersistObjects(const Ole::CStorageReader& root, CPersistMap& map)
{
    const std::unique_ptr<CCurrentUserAtom> user = ReadCurrentUser(root);
    std::unique_ptr<Ole::CStreamReader> stream = root.OpenStream(documentStreamName);
    const std::int64_t length = stream->GetLength();
    Korv::CArchive ar(stream.get(), Korv::CArchive::load, 4096);
    ReadPersistObjects(*user, ar, length, map);
}

Korv::CUnicodeString GetSlidePreviewText(const CPersistMap& map, const CSlidePersistAtom& atom)
{
    const CRecord& record = GetPersistObject(map, atom.persistIdRef);
    Korv::CUnicodeString text;
    // The records of a text are siblings after its header, so the walk goes on until EndsText
    // meets the next header or slide.
    for (const CTextHeaderAtom* header : CollectTextHeaders(record, &atom))
        for (const CRecord* r = header->GetNext(); r && !EndsText(*r); r = r->GetNext())
            if (const auto* atomText = dynamic_cast<const CTextAtom*>(r))
            {
                text += atomText->GetText();
                text += u'\x0B';
            }
    std::vector<CRecord*> shapes;
    if (record.GetType() == RecordType::shape)
    {
        if (!Quillex::GetShapeText(record).IsEmpty())
            shapes.push_back(const_cast<CRecord*>(&record));
    }
    else
        shapes = CollectShapeTextContainers(record);
    for (const CRecord* shape : shapes)
    {
        text += Quillex::GetShapeText(*shape);
        text += u'\x0B';
    }
    return text;
}

Korv::CUnicodeString ReadPreviewText(const Ole::CStorageReader& root, int maxLength)
{
    CPersistMap map;
    ReadPreviewPersistObjects(root, map);
    Korv::CUnicodeString text;
    // The document is taken to be persist object 1; a map without it raises the corrupt-file
    // error.
    const CRecord& document = GetPersistObject(map, 1);
    for (const CSlidePersistAtom* atom : GetSlideList(document, 0))
        text += GetSlidePreviewText(map, *atom);
    Korv::CUnicodeString out;
    out.Reserve(text.Length());
    for (char16_t ch : text.Std())
    {
        if (ch == u'\r' || ch == u'\x0B')
            out += u"\r\n";
        else if (ch != u'\x2027')
            out += ch;
    }
    // The cut comes after the conversion, so a line end counts as two: "ab" and U+000B cut to 3
    // give "ab" and a lone CR. A negative maxLength means no limit.
    if (maxLength >= 0 && out.Length() > maxLength)
        out.SetLength(maxLength);
    return out;
}

Korv::CUnicodeString ReadPreviewText(const Korv::CUnicodeString& path, int maxLength)
{
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    return ReadPreviewText(file.Root(), maxLength);
}
} // namespace Ppt
