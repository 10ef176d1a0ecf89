/*
 * Turns header, footer, note and annotation groups into aux bodies of the text tree. The opening
 * control word switches the generator into a new aux body and adds a handler for the end of that
 * group, which closes the last paragraph and switches back. Notes and top-level comments are then
 * anchored to the single character before the insertion point, so that character must already be
 * written. LinkCommentRanges is a separate pass over the finished document.
 */
#include "rtf/rtfnotereaders.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtfformatreader.h"
#include "rtf/rtfparser.h"
#include "word/footnoteanchor.h"
#include "word/texttreegenerator.h"
#include "word/wordstorages.h"

#include <quillex/errors.h>

#include <text/attributedrange.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

#include <string>
#include <unordered_map>

namespace Rtf
{
namespace
{
// Pairs a control word with a body slot; words may share one, as header and headerr both give 1.
struct CHeaderFooterWord
{
    const char16_t* word;
    int index;
};
// l: even pages, r: odd pages, f: the first page; without a letter, all pages, kept as r.
constexpr CHeaderFooterWord headerFooterWords[] = {
    {u"headerl", 0}, {u"header", 1}, {u"headerr", 1}, {u"footerl", 2},
    {u"footer", 3},  {u"footerr", 3}, {u"headerf", 4}, {u"footerf", 5},
};

// The key names no depth. The parser fills in the depth of the group open at the time a handler is
// added, so one constant serves at any nesting level.
const CHandlerKey groupEnd(ET_GroupEndAtDepth);

// Finishes a last paragraph that has no paragraph end of its own before the closing brace. It must
// run before EndAuxBody, while the generator is still in the aux body.
void EndOpenParagraph(Quillex::CWordTextTreeGenerator& generator, CParser& parser)
{
    if (generator.GetOpenParagraph())
        parser.Dispatch(CHandlerKey(ET_ParagraphEnd));
}

// The character just before the generator's insertion point, which a mark or note refers to;
// false without an open paragraph holding a character.
bool CharacterBeforeInsertion(Quillex::CWordTextTreeGenerator& generator, Korv::CPtr<Text::ITextPosition>& start,
                              Korv::CPtr<Text::ITextPosition>& end)
{
    Text::IParagraph* paragraph = generator.GetOpenParagraph();
    // A paragraph of length 1 holds no character to refer to yet.
    if (!paragraph || paragraph->GetLength() <= 1)
        return false;
    Quillex::CBlockOffset offset;
    generator.GetCurrentOffset(offset);
    if (offset.GetOffset() < 1)
        return false;
    end = offset.CreatePosition();
    // The range covers one character: with the insertion point at offset 5 it runs from 4 to 5.
    start = generator.GetDocument()->CreateMovedPosition(end.Get(), -1);
    return true;
}
} // namespace

int HeaderFooterIndex(const Korv::CUnicodeString& word)
{
    for (const CHeaderFooterWord& w : headerFooterWords)
        if (word == w.word)
            return w.index;
    return -1;
}

void CFootersReader::RegisterHandlers(CParser& parser)
{
    for (const CHeaderFooterWord& w : headerFooterWords)
        parser.AddHandler(CHandlerKey::Word(w.word), this, &CFootersReader::OnHeaderFooter);
}

void CFootersReader::OnHeaderFooter(const CHandlerKey& event, CParser& parser)
{
    // The empty run is written only to make the generator open a section, which a header needs
    // even when it comes before the first text.
    if (!m_generator.GetCurrentSection())
        m_generator.AddTextRun({}, false, {}, nullptr);
    // Inside an aux body or a field code no section can be made: the file is damaged.
    if (!m_generator.GetCurrentSection())
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    const int index = HeaderFooterIndex(event.keyword);
    // The handler is registered just for the words of the table, so a miss is a program error and
    // not a damaged file.
    if (index < 0)
        KORV_INTERNAL_ERROR();
    // The handler is tied to the depth of this group, so groups nested in the header do not end
    // it.
    parser.AddHandler(groupEnd, this, &CFootersReader::OnHeaderFooterEnd);
    Text::IBlock* section = m_generator.GetDocument()->GetBody()->GetLastChild();
    Text::IAuxBody* body = m_generator.BeginHeaderFooter(section, index);
    body->SetAttribute(Quillex::headerFooterSlotAttributeName,
                       Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(index, true)).Get());
}

void CFootersReader::OnHeaderFooterEnd(const CHandlerKey&, CParser& parser)
{
    EndOpenParagraph(m_generator, parser);
    m_generator.EndAuxBody();
}

void CFootnotesReader::RegisterHandlers(CParser& parser)
{
    // Registering restarts the numbering at 0, so it must not happen in the middle of a document.
    m_noteNumber = 0;
    m_endnote = false;
    parser.AddHandler(CHandlerKey::Word(u"chftn"), this, &CFootnotesReader::OnFootnoteMark);
    parser.AddHandler(CHandlerKey::Word(u"ftnalt"), this, &CFootnotesReader::OnEndnoteFlag);
    parser.AddHandler(CHandlerKey::Word(u"footnote"), this, &CFootnotesReader::OnFootnote);
}

bool CFootnotesReader::IsDeleted() const
{
    return m_formats.CharacterSet().Has(u"deleted");
}

// Writes a placeholder character for the reference mark and gives it two attributes. OnFootnoteEnd
// later looks for the first of them to tell an automatic mark from a typed one.
void CFootnotesReader::OnFootnoteMark(const CHandlerKey&, CParser& parser)
{
    if (IsDeleted())
        return;
    // The placeholder travels as an ordinary text event and must have reached the generator before
    // its position is asked for.
    parser.Dispatch(CHandlerKey(ET_Text, Text::objectReplacementText));
    Korv::CPtr<Text::ITextPosition> start, end;
    if (!CharacterBeforeInsertion(m_generator, start, end))
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    Text::ITextDocument* document = m_generator.GetDocument();
    document->AddObjectAttribute(Quillex::noteMarkAttributeName,
                                 Korv::CPtr<Quillex::CCharStorage>(new Quillex::CCharStorage(u'\u0002', true)).Get(),
                                 start.Get(), end.Get());
    document->AddObjectAttribute(Quillex::noteMarkSpecAttributeName,
                                 Korv::CPtr<Quillex::CMarkAttribute>(new Quillex::CMarkAttribute).Get(), start.Get(),
                                 end.Get());
}

void CFootnotesReader::OnEndnoteFlag(const CHandlerKey&, CParser&)
{
    // The flag counts only between the start and the end of a note: OnFootnote clears it and
    // OnFootnoteEnd reads it.
    m_endnote = true;
}

void CFootnotesReader::OnFootnote(const CHandlerKey&, CParser& parser)
{
    m_endnote = false;
    if (IsDeleted())
    {
        // The skip stops before the closing brace, so the group still ends normally. No end
        // handler is added and no number is used up.
        parser.SkipGroup();
        return;
    }
    // A note must follow the character it refers to.
    Korv::CPtr<Text::ITextPosition> start, end;
    // Checked while the insertion point is still in the surrounding text; the positions are looked
    // up again when the note ends.
    if (!CharacterBeforeInsertion(m_generator, start, end))
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    parser.AddHandler(groupEnd, this, &CFootnotesReader::OnFootnoteEnd);
    m_generator.BeginAuxBody(m_generator.GetDocument()->GetBody());
}

void CFootnotesReader::OnFootnoteEnd(const CHandlerKey&, CParser& parser)
{
    EndOpenParagraph(m_generator, parser);
    Text::IAuxBody* body = m_generator.EndAuxBody();
    const int partKind = m_endnote ? apEndnote : apFootnote;
    body->SetAttribute(Quillex::auxPartStorageClassName,
                       Korv::CPtr<Quillex::CAuxPartStorage>(new Quillex::CAuxPartStorage(partKind, m_noteNumber)).Get());
    Korv::CPtr<Text::ITextPosition> start, end;
    // OnFootnote has already made sure of this character, and the note's content went into its own
    // body, so a miss now is a program error.
    if (!CharacterBeforeInsertion(m_generator, start, end))
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = m_generator.GetDocument();
    // A mark on the same character means that chftn wrote it, and the anchor gets 1; a typed
    // asterisk gives 0.
    const bool automatic = document->GetObjectAttribute(Quillex::noteMarkAttributeName, start.Get()) != nullptr;
    document->AddObjectAttribute(m_endnote ? Quillex::endnoteAnchorAttributeName : Quillex::footnoteAnchorClassName,
                                 Korv::CPtr<Quillex::CFootnoteAnchor>(new Quillex::CFootnoteAnchor(m_noteNumber, automatic ? 1 : 0)).Get(),
                                 start.Get(), end.Get());
    // A footnote, an endnote and another footnote get the numbers 0, 1 and 2.
    ++m_noteNumber;
    m_endnote = false;
}

void CCommentsReader::RegisterHandlers(CParser& parser)
{
    // The count is not restarted here, so registering again after a comment has been read is a
    // program error.
    if (m_commentNumber != 0)
        KORV_INTERNAL_ERROR();
    parser.AddHandler(CHandlerKey::Word(u"annotation"), this, &CCommentsReader::OnAnnotation);
    parser.AddHandler(CHandlerKey::Word(u"atnparent"), this, &CCommentsReader::OnParent);
    for (const char16_t* word : {u"atnid", u"atnauthor", u"atntime", u"atnicn", u"atndate", u"atnref"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CCommentsReader::OnCommentProperty);
}

// Keeps the group's bytes, from behind its control word to just before its closing brace, without
// interpreting them. They wait in m_properties until an annotation ends and takes them.
void CCommentsReader::OnCommentProperty(const CHandlerKey& event, CParser& parser)
{
    const int start = parser.GetPosition();
    parser.SkipGroup();
    const int end = parser.GetPosition();
    CDestinationRecord record;
    record.name = event.keyword;
    record.ignorable = true;
    parser.CopySource(start, end, record.text);
    // A repeated word replaces the earlier value but keeps its first place in the order.
    if (!m_properties.Contains(event.keyword))
        m_propertyOrder.Add(event.keyword);
    m_properties.SetAt(event.keyword, Korv::CPtr<CDestinationStorage>(new CDestinationStorage(record)));
}

void CCommentsReader::OnParent(const CHandlerKey&, CParser& parser)
{
    m_parentText.Empty();
    parser.AddHandler(groupEnd, this, &CCommentsReader::OnParentEnd);
    // The takeover comes first; a handler added before it would be put aside with the others.
    // Without the takeover the parent's number would reach the handlers of document text.
    parser.OverrideHandlers(CHandlerKey(ET_Text));
    parser.AddHandler(CHandlerKey(ET_Text), this, &CCommentsReader::OnParentText);
}

void CCommentsReader::OnParentText(const CHandlerKey& event, CParser&)
{
    m_parentText += event.keyword;
}

void CCommentsReader::OnParentEnd(const CHandlerKey&, CParser& parser)
{
    // RestoreHandlers treats a handler still in place as damage, so this one has to go first.
    parser.RemoveHandler(CHandlerKey(ET_Text), this, &CCommentsReader::OnParentText);
    parser.RestoreHandlers(CHandlerKey(ET_Text));
}

void CCommentsReader::OnAnnotation(const CHandlerKey&, CParser& parser)
{
    // A parent number left from an earlier comment would turn this one into a reply.
    m_parentText.Empty();
    parser.AddHandler(groupEnd, this, &CCommentsReader::OnAnnotationEnd);
    m_generator.BeginAuxBody(m_generator.GetDocument()->GetBody());
}

void CCommentsReader::OnAnnotationEnd(const CHandlerKey&, CParser& parser)
{
    EndOpenParagraph(m_generator, parser);
    Text::IAuxBody* body = m_generator.EndAuxBody();
    body->SetAttribute(Quillex::commentPartAttributeName,
                       Korv::CPtr<Quillex::CAuxPartStorage>(new Quillex::CAuxPartStorage(apComment, m_commentNumber)).Get());
    for (const Korv::CUnicodeString& word : m_propertyOrder)
        body->SetAttribute(Quillex::commentPropertyAttributePrefix + word, m_properties.FindValue(word)->Get());
    // Emptied so that the next comment does not inherit these properties.
    m_properties.RemoveAll();
    m_propertyOrder.RemoveAll();
    // A reply names its parent by how many comments back it stands.
    int back = 0;
    // Only a negative step that stays within the comments read so far makes a reply. Comment 5
    // with the text -2 answers comment 3; with -6 it would reach -1, so it is anchored in the text
    // instead.
    if (m_parentText.Value(back, 10) && back < 0 && static_cast<std::int64_t>(m_commentNumber) + back >= 0)
    {
        body->SetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + u"atnparent",
                           Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(m_commentNumber + back, false)).Get());
    }
    else
    {
        // The aux body has ended, so the placeholder goes into the surrounding text and becomes
        // the anchor character.
        parser.Dispatch(CHandlerKey(ET_Text, Text::objectReplacementText));
        Korv::CPtr<Text::ITextPosition> start, end;
        if (!CharacterBeforeInsertion(m_generator, start, end))
            Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
        m_generator.GetDocument()->AddObjectAttribute(
            Quillex::commentAnchorAttributeName,
            Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(m_commentNumber, false)).Get(), start.Get(),
            end.Get());
    }
    ++m_commentNumber;
}
// Works in two passes: the first maps each kept reference name to its comment's number, the second
// writes that number into the marks of the main body with the same name.
void LinkCommentRanges(Text::ITextDocument* document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Text::IBody* body = document->GetBody();
    std::unordered_map<std::u16string, int> byName;
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        auto* part = aux ? dynamic_cast<Quillex::CAuxPartStorage*>(aux->GetAttribute(Quillex::commentPartAttributeName)) : nullptr;
        if (!part || part->GetPartKind() != apComment)
            continue;
        auto* kept = dynamic_cast<Quillex::IKeptSourceText*>(
            aux->GetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + u"atnref"));
        // Of two comments with the same name the first one met keeps it, since emplace does not
        // overwrite.
        if (kept)
            byName.emplace(Quillex::GetPlainSourceText(kept->GetSourceText()).Std(), part->GetIndex());
    }
    // Without names there is nothing to match, and the copy of the whole body is saved.
    if (byName.empty())
        return;
    Korv::CPtr<Text::ITextRange> whole = body->GetRange();
    Korv::CPtr<Text::IAttributedRange> copy = whole ? document->CopyAttributedRangeOf(whole.Get()) : nullptr;
    if (!copy)
        return;
    Text::CObjectValues values;
    Text::CTextRanges runs;
    copy->GetObjectAttributeRuns(Quillex::rangedAttributeName, values, runs);
    // Ranged attributes of another type or prefix, and marks whose name no comment has, are left
    // as they are.
    for (const Korv::CPtr<Korv::IObject>& value : values)
        if (auto* mark = dynamic_cast<CBookmarkStorage*>(value.Get()); mark && mark->prefix == u"atrf")
            if (const auto found = byName.find(mark->name.Std()); found != byName.end())
                mark->commentIndex = found->second;
}
} // namespace Rtf
