/*
 * Builds the workbook's shared-string table and turns text ranges into rich-text XML. AddString
 * gives a cell's text an index, reusing that of an equal entry, and Write later puts the entries
 * out in index order, so it has to run after the last AddString whose index a sheet refers to.
 * Entries hold ranges, not copies of their formatted runs: Write reads the document again through
 * WriteRichText, so the text must stay unchanged between the two steps. Comparing and writing both
 * take a run's format from GetRunCharFormat.
 */
#include "xlsx/sharedstringsexporter.h"

#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "general/texttoolsiterator.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/packagepartwriter.h"
#include "xlsx/commentreference.h"
#include "xlsx/textimporter.h"
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxstyles.h"

#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmlwriter.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

// Checks each link from the range to its document and raises an internal error at the first null
// one, so callers may use the start, end and paragraph afterwards without testing them. Some call
// it for that check alone.
Text::ITextDocument* DocumentOf(Text::ITextRange* range)
{
    if (!range || !range->GetStart() || !range->GetEnd() || !range->GetStart()->GetParagraph() ||
        !range->GetStart()->GetParagraph()->GetDocument())
        KORV_INTERNAL_ERROR();
    return range->GetStart()->GetParagraph()->GetDocument();
}

CUnicodeString RangeText(Text::ITextRange* range)
{
    return NormalizeSharedStringText(DocumentOf(range)->GetText(range->GetStart(), range->GetEnd(), 0));
}
} // namespace

// Whether b's characters carry a's run formats, run by run; the texts are known to be alike.
bool IsSameRunFormats(Text::ITextRange* a, Text::ITextRange* b)
{
    Text::ITextDocument* document = DocumentOf(a);
    Text::ITextDocument* other = DocumentOf(b);
    Korv::CPtr<Text::ITextPosition> p = a->GetStart()->Clone();
    while (p->Compare(a->GetEnd()) < 0)
    {
        // The counterpart in b is found by distance: a p five characters into a is matched with
        // the position five characters after b's start.
        Korv::CPtr<Text::ITextPosition> q = other->CreateMovedPosition(b->GetStart(), a->GetStart()->GetDistance(p.Get()));
        if (!q)
            KORV_INTERNAL_ERROR();
        if (!Quillex::GetStyleTools()->IsEqualCharFormat(GetRunCharFormat(document, p.Get()), GetRunCharFormat(other, q.Get())))
            return false;
        // A run may reach beyond the range, and the search may give no position or one that does
        // not advance. In those cases p jumps to the end of a, which ends the loop.
        Korv::CPtr<Text::ITextPosition> n = document->FindCharStyleRunEnd(p.Get(), 0x10000001);
        if (n && n->Compare(a->GetEnd()) <= 0 && n->Compare(p.Get()) > 0)
            p = n;
        else
            p = a->GetEnd()->Clone();
    }
    return true;
}


CUnicodeString NormalizeSharedStringText(const CUnicodeString& text)
{
    // A separator becomes two units, so the reserved size is a first guess and out may grow. The
    // text "a", paragraph mark, "b" comes out as "a\r\nb". An object character leaves no trace, so
    // equal results do not prove equal ranges and the comparisons check lengths too.
    std::u16string out;
    out.reserve(static_cast<size_t>(text.Length()));
    for (const char16_t unit : text.Std())
        if (unit == Text::lineSeparator || unit == Text::paragraphMark)
            out += u"\r\n";
        else if (unit != Text::objectReplacementChar)
            out += unit;
    return CUnicodeString(std::move(out));
}

Text::CCharFormat GetRunCharFormat(Text::ITextDocument* document, Text::ITextPosition* position)
{
    if (!document || !position)
        KORV_INTERNAL_ERROR();
    const Text::CCharFormat run = document->GetCharFormatAt(position);
    // The nearest enclosing block with cell properties is taken as the cell. Its format goes under
    // the run's own, and the outcome is combined with the format the document gives for the
    // position. Text outside such a block keeps the bare run format.
    for (Text::IBlock* block = position->GetParagraph(); block; block = block->GetParent())
        if (block->GetAttribute(cellPropertiesName))
        {
            const Text::CCharFormat own = Quillex::OverlayCharFormat(run, block->GetCharFormat(false));
            Text::CCharFormat result;
            Quillex::GetStyleTools()->CombineCharFormats(result, own, document->GetCharFormat(position, true));
            return result;
        }
    return run;
}

bool IsSameRichText(Text::ITextRange* a, Text::ITextRange* b)
{
    // Both calls are made for their checks, before the starts and ends are used.
    DocumentOf(a);
    DocumentOf(b);
    const int length = a->GetStart()->GetDistance(a->GetEnd());
    if (length != b->GetStart()->GetDistance(b->GetEnd()) || RangeText(a) != RangeText(b))
        return false;
    return IsSameRunFormats(a, b);
}

int CSharedStringsExporter::AddString(Text::ITextRange* cellRange)
{
    if (!cellRange)
        KORV_INTERNAL_ERROR();
    // A comment's reference belongs to the text writers; the workbook keeps the comment apart.
    const Korv::CPtr<Text::ITextRange> kept = WithoutCommentReferences(cellRange);
    Text::ITextRange* range = kept.Get();
    // Counts repeated strings too: adding "x", "x" and "y" gives a count of 3 and a uniqueCount of
    // 2.
    ++m_total;
    DocumentOf(range);
    // Each entry keeps its text and length, so a look-up reads the candidate's text once.
    CUnicodeString text = RangeText(range);
    const int length = range->GetStart()->GetDistance(range->GetEnd());
    // The slot is offered the index a new entry would get. If the hash is new, the search is
    // skipped and the push_back below makes that index true; if not, the stored head stays and the
    // chain is followed from it.
    const auto [head, added] = m_byHash.try_emplace(text.HashKey(), static_cast<int>(m_entries.size()));
    int last = -1;
    if (!added)
        for (int index = head->second; index >= 0; index = m_entries[static_cast<size_t>(index)].nextSameHash)
        {
            const CEntry& entry = m_entries[static_cast<size_t>(index)];
            // Equal hashes do not prove equal texts, so the text itself is compared. The formats
            // come last, as they need a walk through the document.
            if (entry.length == length && entry.text == text && IsSameRunFormats(entry.range.Get(), range))
                return index;
            last = index;
        }
    // The index is the entry's place in m_entries and is what the sheets store, so entries may be
    // appended but not removed or reordered. With entries 0 and 4 on one chain, a new entry 7
    // becomes the nextSameHash of 4.
    const int index = static_cast<int>(m_entries.size());
    m_entries.push_back({Korv::CPtr<Text::ITextRange>(range), std::move(text), length});
    if (last >= 0)
        m_entries[static_cast<size_t>(last)].nextSameHash = index;
    return index;
}

void CSharedStringsExporter::Write(const CUnicodeString& path) const
{
    CPackagePartWriter writer(path, SpreadsheetMLNamespaces);
    CXMLAttributes attributes(SpreadsheetMLNamespaces);
    attributes.SetAttribute(u"count", IntToXmlString(m_total));
    attributes.SetAttribute(u"uniqueCount", IntToXmlString(GetCount()));
    writer.StartElement(u"sst", attributes);
    for (const auto& entry : m_entries)
    {
        writer.StartElement(u"si");
        WriteRichText(writer, m_styles, entry.range.Get());
        writer.EndElement(u"si");
    }
    writer.EndElement(u"sst");
    writer.Close();
}

void WriteRichText(CXMLWriter& writer, const CXlsxStyles& styles, Text::ITextRange* range)
{
    Text::ITextDocument* document = DocumentOf(range);
    Korv::CPtr<Text::ITextRange> whole = range->Clone();
    Korv::CPtr<Text::ITextPosition> end = whole->GetEnd()->Clone();
    end->Move(-1, 0);
    Korv::CPtr<Text::ITextRange> text = document->CreateRange(whole->GetStart(), end.Get());
    // With the final mark cut off, an empty cell leaves nothing, and the open element stays
    // without children.
    if (!text || text->IsEmpty())
        return;
    const CUnicodeString keptName = GetRunPropertiesAttributeName();
    Quillex::CTextIterator pieces(text.Get(), Quillex::CTextIterator::breakCharFormat | Quillex::CTextIterator::breakCharStyle);
    // The kept rPr is read at a piece's start and used for the whole piece, so its attribute is
    // named to the iterator as well.
    pieces.names.Add(keptName);
    while (Korv::CPtr<Text::ITextRange> piece = pieces.Next())
    {
        const CUnicodeString chars =
            ReplaceInvalidXmlChars(NormalizeSharedStringText(document->GetText(piece->GetStart(), piece->GetEnd(), 0)));
        // A piece made of object characters alone normalises to nothing and gets no run.
        if (chars.IsEmpty())
            continue;
        CXMLAttributes tAttributes(writer.GetNamespacesMap());
        if (NeedsSpacePreserve(chars))
            tAttributes.SetAttribute(u"xml:space", u"preserve");
        const Text::CCharFormat format = GetRunCharFormat(document, piece->GetStart());
        CXMLMemoryDocument scratch(SpreadsheetMLNamespaces);
        CXMLElement properties = GetKeptRangeElementOrCreate(scratch, piece->GetStart(), u"rPr");
        const Text::CCharFormat kept = styles.ReadFont(properties);
        // The format the text has now is laid over the font read from the kept rPr and written
        // into the same element, so an imported rPr is updated rather than replaced.
        styles.WriteFont(Quillex::OverlayCharFormat(format, kept), properties);
        const bool hasProperties = !properties.GetFirstChildElement().IsEmpty();
        // A bare t is possible only when this one piece is the entire text. With two pieces, one
        // without properties still goes into an r of its own, just without rPr.
        if (!hasProperties && piece->GetStart()->IsEqual(text->GetStart()) && piece->GetEnd()->IsEqual(text->GetEnd()))
        {
            writer.StartElement(u"t", tAttributes);
            writer.Characters(chars);
            writer.EndElement(u"t");
            continue;
        }
        writer.StartElement(u"r");
        if (hasProperties)
            writer.WriteElement(properties);
        writer.StartElement(u"t", tAttributes);
        writer.Characters(chars);
        writer.EndElement(u"t");
        writer.EndElement(u"r");
    }
}
} // namespace OXml
