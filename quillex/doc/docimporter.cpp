/*
 * Builds a document from what the .doc parser reports. During the parser's read, stories, runs,
 * paragraph marks, fields, pictures and breaks arrive as callbacks and go on to the generator,
 * while filtered copies of the source property lists are attached as storage attributes. The main
 * text has to begin first, because its start creates the styles that later callbacks look up by
 * index. Marks reported on the way are collected by CP in m_marks; bookmarks, note references and
 * comments are resolved against them after the read.
 */
#include "doc/docimporter.h"

#include "doc/docblockstorage.h"
#include "doc/docmetadata.h"
#include "doc/docproperties.h"
#include "doc/docstorage.h"
#include "general/compoundfile.h"
#include "general/listnumbering.h"
#include "general/metadatainfo.h"
#include "general/outlinelevel.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttoolsformats.h"
#include "word/footnoteanchor.h"
#include "word/wordforeignstories.h"
#include "word/wordstorages.h"

#include <glyphery/letterssets.h>
#include <quillex/errors.h>
#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>

#include <algorithm>
#include <atomic>

namespace Doc
{
namespace
{
constexpr int docFormatCode = 0;
constexpr const char16_t* versionAttributeName = u"ZVK.Qlx.Doc.DocVer";
constexpr int blockKindSection = 1;
constexpr int blockKindRow = 3;
constexpr int blockKindParagraph = 5;

// Property codes that RemoveRevisionSprms takes out of the section, paragraph, row and character
// lists before they are stored with the document.
constexpr std::uint16_t revisionSprms[] = {
    0x0800, 0x0801, 0x4804, 0x6805, 0x4807, 0x6815, 0x6816, 0x6817, 0xCA57, 0xCA62, 0x4863, 0x6864, 0x4867,
    0x2A83, 0xCA89, 0x2443, 0xC645, 0x2664, 0x6467, 0xC66F, 0xD667, 0x3668, 0x7479, 0x3239, 0x703A, 0xD243,
};
constexpr std::uint16_t droppedCharSprms[] = {0x0806, 0x286F, 0x485F, 0x486D, 0x486E, 0x4873, 0x4874, 0x6A09};

// Owned through BuildRevisionSprmSet and DestroyRevisionSprmSet; null outside that span, which
// GetRevisionSprmSet reports as an internal error.
std::unordered_set<std::uint16_t>* revisionSprmSet = nullptr;

// Rebuilds a property list from the entries whose code keep accepts, copying their operands
// unchanged. The source list is not touched.
template <class F> CByteList CopySprmsIf(const CByteList& sprms, F&& keep)
{
    CByteList kept;
    ForEachSprm(sprms, [&](std::uint16_t code, const std::uint8_t* operand, int size) {
        if (keep(code))
            AppendSprmOperand(kept, code, operand, size);
    });
    return kept;
}

Korv::CPtr<Quillex::CIntStorage> IntStorage(int value, bool copyable)
{
    return Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(value, copyable));
}
} // namespace

// Has to run before the first import, since the filtering of styles, runs, paragraphs, rows and
// sections goes through this set.
void BuildRevisionSprmSet()
{
    revisionSprmSet = new std::unordered_set<std::uint16_t>(std::begin(revisionSprms), std::end(revisionSprms));
}

void DestroyRevisionSprmSet()
{
    delete revisionSprmSet;
    // Back to null, so that a later lookup ends in the internal error instead of reading freed
    // memory.
    revisionSprmSet = nullptr;
}

const std::unordered_set<std::uint16_t>& GetRevisionSprmSet()
{
    if (!revisionSprmSet)
        KORV_INTERNAL_ERROR();
    return *revisionSprmSet;
}

CByteList RemoveRevisionSprms(const CByteList& sprms)
{
    const auto& revisions = GetRevisionSprmSet();
    return CopySprmsIf(sprms, [&](std::uint16_t code) { return !revisions.count(code); });
}

// Works in two passes: first the fixed dropped codes go, 0x6A03 stays for object characters alone
// and 0x0855 goes when dropSpec is set, then the revision codes are removed from what is left.
// Styles and field separators pass false for both flags; character formatting attached to the text
// passes true for dropSpec.
CByteList FilterCharSprms(const CByteList& sprms, bool isObject, bool dropSpec)
{
    const CByteList kept = CopySprmsIf(sprms, [&](std::uint16_t code) {
        if (std::find(std::begin(droppedCharSprms), std::end(droppedCharSprms), code) != std::end(droppedCharSprms))
            return false;
        if (code == 0x6A03)
            return isObject;
        return !(code == 0x0855 && dropSpec);
    });
    return RemoveRevisionSprms(kept);
}

CImporter::CImporter(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress)
    : CImporter(document, Ole::CCompoundReader::OpenFile(path), progress)
{
}

// The parser gets this object as the receiver of its callbacks. Reading takes the range from 0 to
// 90 of the progress, and the later steps in Import report 92 and 95.
CImporter::CImporter(Text::ITextDocument* document, Ole::CCompoundReader file, IProgressCallback* progress)
    : m_document(document), m_parser(*this, std::move(file)), m_generator(document, docFormatCode),
      m_cancel(progress), m_progress(&m_cancel), m_readStage(&m_progress, 0, 90)
{
}

CImporter::~CImporter() = default;

void CImporter::Import()
{
    try
    {
        // The text is built inside this call, through BeginPart, OnText and the other callbacks.
        // What follows depends on it: the bookmark, note and comment steps need the filled
        // m_marks, and ImportComments also needs the bodies made by BeginItem.
        m_parser.Read();
        m_readStage.Done();
        ImportBookmarks();
        ImportNoteAnchors();
        ImportComments();
        m_progress.ReportProgress(92);
        StoreSourceFile();
        ImportMetadata();
        m_progress.ReportProgress(95);
        m_generator.Finish(this);
        m_progress.Done();
    }
    catch (const Korv::CUserException&)
    {
        // A cancelled import keeps nothing of what was read.
        m_document->CreateBody();
        throw;
    }
}

// Styles ---------------------------------------------------------------------------------------

void CImporter::ImportStyles()
{
    // The style sheet is filtered in place, in the parser's own tables. BeginPart makes its
    // CHeaderStorage from these tables afterwards, so that storage is built from the filtered
    // character lists; swapping the two steps would change what it gets.
    CStyleSheet& sheet = const_cast<CTableStreamData&>(m_parser.GetTableStreamData()).styleSheet;
    for (auto& entry : sheet.styles)
        if (entry)
            entry->characterList = FilterCharSprms(entry->characterList, false, false);
    Text::IStyleCollection* styles = m_document->GetBody()->GetStyleCollection();
    if (!styles)
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString idName = Quillex::GetStyleIdAttributeName(docFormatCode);
    const Korv::CUnicodeString listName = Quillex::GetListIdAttributeName(docFormatCode);
    m_styles.clear();
    // The first pass gives every slot a style, empty slots included, so that m_styles[i] is the
    // style of index i and the second pass can link to styles further on. The name is the index in
    // decimal, "12" for slot 12, and a style already there under that name is reused.
    for (size_t i = 0; i < sheet.styles.size(); ++i)
    {
        const Korv::CUnicodeString name = Korv::UnicodeStr(static_cast<int>(i));
        Text::IStyle* style = styles->FindStyle(name);
        if (!style)
            style = styles->CreateStyle(name);
        style->SetAttribute(idName, IntStorage(static_cast<int>(i), false).Get());
        m_styles.push_back(style);
    }
    const CFontTable& fonts = m_parser.GetTableStreamData().fonts;
    for (size_t i = 0; i < sheet.styles.size(); ++i)
    {
        const CStyleEntry* entry = sheet.styles[i].get();
        // An empty slot keeps its place in m_styles but gets no name to display, no format and no
        // links.
        if (!entry)
            continue;
        Text::IStyle* style = m_styles[i];
        style->SetDisplayName(entry->name);
        style->SetCharFormat(ReadCharProperties(entry->characterList, fonts).format);
        CParagraphProperties paragraph;
        ApplyParagraphSprms(entry->paragraphList, sheet, paragraph);
        Quillex::SetStyleBlockFormat(style, paragraph.format);
        // Zero means no list and is not stored: ReadParagraphProperties stops at the first style
        // carrying this attribute, so a stored zero would hide the list of a base style.
        if (paragraph.listOverride != 0)
            style->SetAttribute(listName, IntStorage(paragraph.listOverride, true).Get());
        // A style that is a heading by its level alone, whatever its name.
        Quillex::SetStyleOutlineLevel(style, paragraph.outlineLevel + 1);
        // Links that would close a cycle are dropped.
        Quillex::SetBaseStyleSafe(style, GetStyle(GetWord(&entry->base[2]) >> 4));
        // The index is the upper twelve bits of the word: 0x0031 >> 4 is style 3. The walk along
        // the chain drops a link that would lead back here. If style 1 is already followed by 2,
        // then for style 2 a link to 1 walks 1, 2, meets itself and becomes null; a style naming
        // itself ends the same way.
        Text::IStyle* next = GetStyle(GetWord(&entry->base[4]) >> 4);
        for (Text::IStyle* s = next; s && next; s = s->GetNextStyle())
            if (s == style)
                next = nullptr;
        if (next != style)
            style->SetNextStyle(next);
    }
}

Text::IStyle* CImporter::GetStyle(int istd) const
{
    // Null for a negative index, for noStyleIndex and for one past the sheet. Callers pass the
    // result on unchecked, so null is how "no style" reaches the generator and the style setters.
    return istd >= 0 && istd != noStyleIndex && istd < static_cast<int>(m_styles.size()) ? m_styles[static_cast<size_t>(istd)]
                                                                                          : nullptr;
}

void CImporter::SetDefaultFormats()
{
    // Starts from the document's own default and sets size 20 in half points, which is 10 points.
    // Arial is the fallback for a file whose font index, the word at offset 16 of the style
    // sheet's head, lies outside the font table.
    Text::CCharFormat format = m_document->GetDefaultCharFormat(0);
    format.Size = {Text::unitHalfPoint, 20};
    format.FontName = u"Arial";
    format.Mask |= Text::cfFontName | Text::cfSize;
    const CTableStreamData& tables = m_parser.GetTableStreamData();
    const int other = GetWord(&tables.styleSheet.head[16]);
    if (other < static_cast<int>(tables.fonts.fonts.size()))
        format.FontName = tables.fonts.fonts[static_cast<size_t>(other)].name;
    Text::IBody* body = m_document->GetBody();
    body->SetCharFormat(format);
    body->SetBlockFormat(m_document->GetDefaultBlockFormat(0));
}

// Parts and items --------------------------------------------------------------------------------

void CImporter::BeginPart(int kind, int)
{
    // Remembered for BeginItem, EndPart and the section break test, which behave differently from
    // story to story.
    m_partKind = kind;
    if (kind != partMainText)
        return;
    // Document-wide setup, done when the main text begins. Until ImportStyles has run, m_styles is
    // empty and GetStyle answers null for every index.
    ImportStyles();
    SetDefaultFormats();
    const CTableStreamData& tables = m_parser.GetTableStreamData();
    m_document->SetAttribute(headerStorageClassName, Korv::CPtr<CHeaderStorage>(new CHeaderStorage(tables)).Get());
    const CFib& fib = m_parser.GetFib();
    // The newer version field counts when the FIB says it has at least one new word; otherwise the
    // base version is taken.
    const int version = fib.GetWordNewCount() >= 1 ? fib.GetVersionNew() : fib.GetVersion();
    m_document->SetAttribute(versionAttributeName, IntStorage(version, true).Get());
    // fFacingPages, bit 0 of the DOP's first byte.
    Quillex::SetMarkAttribute((tables.dopBase[0] & 1) != 0, m_document.Get(), Quillex::facingPagesAttributeName);
}

void CImporter::CloseParagraph()
{
    // Ends text that has no paragraph mark of its own as a plain paragraph: table depth 0, no
    // list, an empty format and no style. Without an open paragraph nothing is added, so no empty
    // one appears at the end of a story.
    if (m_generator.GetOpenParagraph())
        m_generator.AddListParagraph(0, 0, Text::CBlockFormat(), nullptr, false);
}

void CImporter::EndPart()
{
    // The other stories are closed item by item in EndItem; the main text has no items and is
    // closed here.
    if (m_partKind != partMainText)
        return;
    CloseParagraph();
    // Text after the last section break still has an open container and becomes the final section.
    if (m_generator.GetContainer())
        EndSection();
}

void CImporter::EndSection()
{
    Text::IBlock* section = m_generator.EndPart();
    if (!section)
        return;
    // The lookup uses the CP the parser stands at, which at a section break is the break character
    // itself and so still inside the section it ends. A negative CP is raised to 0. Without a
    // section table there is nothing to look up.
    const CByteList* sepx = m_parser.GetSections().GetCount() > 0 ? m_parser.GetSections().FindSection(std::max(m_parser.GetCurrentCp(), 0))
                                                                   : nullptr;
    // A section without properties still gets its storage, with an empty list, so the block kind
    // is recorded in both cases.
    const CByteList kept = sepx ? RemoveRevisionSprms(*sepx) : CByteList();
    section->SetAttribute(Quillex::docBlockStorageClassName, Korv::CPtr<CBlockStorage>(new CBlockStorage(blockKindSection, &kept)).Get());
}

void CImporter::BeginItem(int index)
{
    Text::IBlock* body = m_document->GetBody();
    switch (m_partKind)
    {
    case partHeaders:
    {
        Text::IAuxBody* aux = nullptr;
        // The first six header stories belong to no section and become auxiliary bodies of the
        // document body. From 6 on a story goes to a section: index 14 gives 14 / 6 = 2, the
        // second section, and slot 14 % 6 = 2.
        if (index < 6)
            aux = m_generator.BeginAuxBody(body);
        else
        {
            // Section s holds header stories 6s to 6s + 5.
            const int wanted = index / 6;
            Text::IBlock* section = body->GetFirstChild();
            for (int s = 1; s < wanted; ++s)
            {
                // The header part may name more sections than the text produced blocks. Missing
                // ones are appended, so that the story has a block to belong to.
                if (!section->GetNext())
                    body->AppendChild(Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block").Get());
                section = section->GetNext();
            }
            if (!section)
            {
                body->AppendChild(Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block").Get());
                section = body->GetLastChild();
            }
            aux = m_generator.BeginHeaderFooter(section, index % 6);
        }
        // The slot is stored for both branches, so the document-wide stories 0 to 5 can also be
        // told apart.
        aux->SetAttribute(Quillex::headerFooterSlotAttributeName, IntStorage(index % 6, true).Get());
        break;
    }
    case partFootnotes:
    case partComments:
    case partEndnotes:
        // The part kind and index are the key by which a body is found again: ImportComments looks
        // up the body of comment i this way.
        m_generator.BeginAuxBody(body)->SetAttribute(
            Quillex::auxPartStorageClassName, Korv::CPtr<Quillex::CAuxPartStorage>(new Quillex::CAuxPartStorage(m_partKind, index)).Get());
        break;
    case partTextboxes:
    case partHeaderTextboxes:
        // The text box record is taken while the parser still stands at this text box, as
        // GetCurrentTextbox speaks of the current one.
        m_generator.BeginAuxBody(body)->SetAttribute(
            Quillex::auxPartStorageClassName,
            Korv::CPtr<CTextboxStorage>(new CTextboxStorage(m_partKind, index, m_parser.GetCurrentTextbox().data())).Get());
        break;
    // The main text has no items, so a call for it is an error of the caller rather than of the
    // file.
    default:
        KORV_INTERNAL_ERROR();
    }
}

void CImporter::EndItem(int)
{
    // Must come before the auxiliary body is closed, so that an unfinished last paragraph ends
    // inside the item it belongs to.
    CloseParagraph();
    m_generator.EndAuxBody();
}

void CImporter::OnMark(std::int32_t cp)
{
    // Records where the generator stands when the parser passes this CP. An offset is kept and not
    // a position; MarkPosition makes the position after the read. A second mark at the same CP
    // replaces the first.
    Quillex::CBlockOffset offset;
    m_generator.GetCurrentOffset(offset);
    m_marks[cp] = offset;
}

// Runs ---------------------------------------------------------------------------------------------

void CImporter::OnText(std::int32_t cp, const Korv::CUnicodeString& text, const CByteList& sprms)
{
    m_readStage.ReportProgress(m_parser.GetProgress());
    const CCharProperties properties = ReadCharProperties(sprms, m_parser.GetTableStreamData().fonts);
    if (properties.special)
    {
        // Special characters go one by one with their own CP, because fields, shapes and pictures
        // are matched by it: the third character of a run at CP 200 is handled as 202.
        for (int i = 0; i < text.Length(); ++i)
            OnSpecialCharInRun(text[i], cp + i, properties, sprms);
        return;
    }
    Korv::CUnicodeString run;
    run.Reserve(text.Length());
    // A symbol run takes its character from the properties; the text tells just how many times it
    // is repeated.
    if (properties.symbol)
        for (int i = 0; i < text.Length(); ++i)
            run += properties.symbolChar;
    else
        for (int i = 0; i < text.Length(); ++i)
        {
            // Character 0x0B becomes the document's line separator and soft hyphens are left out.
            // A run can thus be shorter than its CP range, so a document position must come from
            // m_marks and not from arithmetic on CPs.
            const char16_t c = text[i];
            if (c == 0x000B)
                run += Text::lineSeparator;
            else if (c != 0x00AD)
                run += c;
        }
    AddRun(run, properties, sprms);
}

void CImporter::AddRun(const Korv::CUnicodeString& text, const CCharProperties& properties, const CByteList& sprms)
{
    Korv::CUnicodeString run = text;
    // For a symbol character set the low byte alone is kept: 0xF0B7 becomes 0x00B7.
    if (properties.symbolCharset)
        for (int i = 0; i < run.Length(); ++i)
            run.Buffer()[i] = static_cast<char16_t>(run[i] & 0xFF);
    InsertRun(run, properties, sprms);
}

// The common path for text and placeholder characters: the generator adds the run with its
// converted format, then the source properties are attached over the same range. The result is
// null when the generator added nothing, and a caller that goes on using the range has to test it.
Korv::CPtr<Text::ITextRange> CImporter::InsertRun(const Korv::CUnicodeString& text, const CCharProperties& properties,
                                                  const CByteList& sprms)
{
    Korv::CPtr<Text::ITextRange> range =
        m_generator.AddTextRun(text, properties.deleted, properties.format, GetStyle(properties.styleIndex));
    if (!range)
        return range;
    AttachFormatting(range->GetStart(), range->GetEnd(), sprms, properties.object);
    // The properties stored by AttachFormatting have lost code 0x0855, so a special run is marked
    // by an attribute of its own.
    if (properties.special)
        m_document->SetObjectAttribute(Quillex::noteMarkSpecAttributeName, Korv::CPtr<Quillex::CMarkAttribute>(new Quillex::CMarkAttribute).Get(),
                                       range->GetStart(), range->GetEnd());
    return range;
}

// Keeps the filtered source properties beside the converted character format. Runs, picture
// characters and paragraph marks all store theirs through here.
void CImporter::AttachFormatting(Text::ITextPosition* start, Text::ITextPosition* end, const CByteList& sprms, bool isObject)
{
    m_document->SetObjectAttribute(formattingStorageClassName,
                                   Korv::CPtr<CFormattingStorage>(new CFormattingStorage(FilterCharSprms(sprms, isObject, true))).Get(),
                                   start, end);
}

void CImporter::OnSpecialCharInRun(char16_t c, std::int32_t cp, const CCharProperties& properties, const CByteList& sprms)
{
    switch (c)
    {
    case 0x01:
        // An object character is kept as a placeholder even when it has a picture location; the
        // picture is read for the others alone. A location of -1 means there is none, and the
        // character then adds nothing.
        if (properties.object)
            AddSpecialCharacter(c, properties, sprms);
        else if (properties.pictureLocation != -1)
            AddInlinePicture(cp, properties, sprms);
        break;
    case 0x02:
    case 0x03:
    case 0x04:
        AddSpecialCharacter(c, properties, sprms);
        break;
    case 0x05:
        // Just the placeholder is inserted, without its code. ImportComments later finds the
        // character by its CP and puts the comment mark on it.
        InsertRun(Text::objectReplacementText, properties, sprms);
        break;
    case 0x08:
        AddShape(cp, properties, sprms);
        break;
    case 0x13:
        BeginField(cp);
        break;
    case 0x14:
        SeparateField(sprms);
        break;
    case 0x15:
        EndField(cp);
        break;
    // Angle brackets marked as special are swallowed, whereas the same characters in an ordinary
    // run are text.
    case 0x3C:
    case 0x3E:
        break;
    default:
        // The spaces U+2002 and U+2003 are let through by name beside the graphical characters;
        // other codes are dropped.
        if (c == 0x2002 || c == 0x2003 || LettersSets::GraphicalCharacters.Has(c))
            AddRun(Korv::CUnicodeString(std::u16string(1, c)), properties, sprms);
        break;
    }
}

// The text gets an object placeholder while the original code goes into an attribute on it, so a
// reader of the document can still tell code 2 from code 12.
void CImporter::AddSpecialCharacter(char16_t code, const CCharProperties& properties, const CByteList& sprms)
{
    Korv::CPtr<Text::ITextRange> range = InsertRun(Text::objectReplacementText, properties, sprms);
    if (!range)
        return;
    m_document->AddObjectAttribute(Quillex::noteMarkAttributeName, Korv::CPtr<Quillex::CCharStorage>(new Quillex::CCharStorage(code, true)).Get(),
                                   range->GetStart(), range->GetEnd());
}

// Fields -------------------------------------------------------------------------------------------

void CImporter::BeginField(std::int32_t cp)
{
    // Archives and the writer recurse through nested fields.
    if (m_generator.GetFieldCount() >= maxNesting)
        ThrowFileCorrupt();
    // The character in the text opens the field, and the PLC supplies its type when it has an
    // entry at exactly this CP. Without one the field keeps noFieldType and the import goes on.
    const CPlc& fields = m_parser.GetFields();
    const int index = FindSortedValue(cp, fields.cps.Data(), fields.GetCount());
    Korv::CPtr<CDocFieldStorage> field(new CDocFieldStorage(CDocFieldStorage::noFieldType, cp));
    if (index >= 0)
    {
        const std::uint8_t* fld = fields.GetEntry(index);
        // The low five bits hold the character and the upper three are masked off: 0x93 & 0x1F is
        // 0x13. Any other value means that text and PLC disagree.
        if ((fld[0] & 0x1F) != 0x13)
            ThrowFileCorrupt();
        field->flt = fld[1];
    }
    m_generator.BeginField(field.Get());
}

void CImporter::SeparateField(const CByteList& sprms)
{
    // The separator is a character of no run, so its properties are kept in the field. The cast
    // also covers a null result, in which case they are dropped.
    Quillex::CFieldStorage* field = m_generator.SeparateField();
    if (auto* docField = dynamic_cast<CDocFieldStorage*>(field))
        docField->separatorSprms = FilterCharSprms(sprms, false, false);
}

void CImporter::EndField(std::int32_t cp)
{
    // An end without an open field would leave the generator nothing to close.
    if (m_generator.GetFieldCount() == 0)
        ThrowFileCorrupt();
    // A field that ends while the generator is in field code, with at least one more field open,
    // is closed as part of the enclosing code; others are closed as fields of the text.
    Quillex::CFieldStorage* field = m_generator.IsInFieldCode() && m_generator.GetFieldCount() > 1 ? m_generator.EndNestedField()
                                                                                                    : m_generator.EndField();
    const CPlc& fields = m_parser.GetFields();
    const int index = FindSortedValue(cp, fields.cps.Data(), fields.GetCount());
    auto* docField = dynamic_cast<CDocFieldStorage*>(field);
    if (index < 0 || !docField)
        return;
    const std::uint8_t* fld = fields.GetEntry(index);
    if ((fld[0] & 0x1F) != 0x15)
        ThrowFileCorrupt();
    // The end character's second byte carries the field's flags one bit each: 0x30 sets locked and
    // privateResult and clears the other two.
    const std::uint8_t grffld = fld[1];
    docField->fDiffer = grffld & 0x01;
    docField->fZombieEmbed = grffld & 0x02;
    docField->locked = grffld & 0x10;
    docField->privateResult = grffld & 0x20;
}

// Pictures and shapes ------------------------------------------------------------------------------

Text::IPicture* CImporter::AddPictureCharacter(const CCharProperties& properties, const CByteList& sprms)
{
    // Adds the picture's character without an image, which the callers set afterwards. The
    // generator returns no range here, so the range is rebuilt as the one character before the
    // current offset: an offset of 8 after adding gives 7 to 8.
    Text::IPicture* picture = m_generator.AddPicture(properties.deleted, properties.format, GetStyle(properties.styleIndex));
    if (!picture)
        return nullptr;
    Quillex::CBlockOffset offset;
    m_generator.GetCurrentOffset(offset);
    Korv::CPtr<Text::ITextPosition> end = offset.CreatePosition();
    Korv::CPtr<Text::ITextPosition> start = m_document->CreateMovedPosition(end.Get(), -1);
    AttachFormatting(start.Get(), end.Get(), sprms, properties.object);
    return picture;
}

void CImporter::AddShape(std::int32_t cp, const CCharProperties& properties, const CByteList& sprms)
{
    // The character goes in before the anchor is searched, so a shape without an anchor entry at
    // its CP still leaves a formatted picture character, with no image.
    Text::IPicture* picture = AddPictureCharacter(properties, sprms);
    if (!picture)
        return;
    const CPlc& anchors = m_parser.GetShapeAnchors();
    const int index = FindSortedValue(cp, anchors.cps.Data(), anchors.GetCount());
    if (index < 0)
        return;
    const std::uint8_t* fspa = anchors.GetEntry(index);
    // The anchor record starts with the shape id, which ties it to the drawing's picture and to
    // the texts of its group. Without drawings the anchor is made with a null picture.
    const int spid = static_cast<int>(GetLong(fspa));
    const COfficeArtContent* drawings = m_parser.GetTableStreamData().drawings.get();
    Korv::CPtr<CShapeAnchor> anchor(new CShapeAnchor(fspa, drawings ? drawings->FindPicture(spid) : nullptr));
    picture->SetImage(anchor.Get());
    // Kept for AddInlinePicture, where picture data directly after the shape may belong to it.
    m_lastShape = anchor;
    m_lastShapeCp = cp;
    CStringArray texts;
    if (drawings && drawings->GetGroupTexts(spid, texts))
    {
        Quillex::CBlockOffset offset;
        m_generator.GetCurrentOffset(offset);
        Korv::CPtr<Text::ITextPosition> end = offset.CreatePosition();
        Korv::CPtr<Text::ITextPosition> start = m_document->CreateMovedPosition(end.Get(), -1);
        // The texts go on the picture character under numbered names, the attribute name followed
        // by 0, 1 and so on, so several can share one character.
        for (int i = 0; i < texts.GetSize(); ++i)
            Quillex::AddAuxStringAt(start.Get(), end.Get(), shapeTextAttributeName + Korv::UnicodeStr(i), texts[i]);
    }
}

void CImporter::AddInlinePicture(std::int32_t cp, const CCharProperties& properties, const CByteList& sprms)
{
    std::unique_ptr<CPictureData> data = m_parser.ReadPictureAt(static_cast<std::uint32_t>(properties.pictureLocation));
    if (!data)
        return;
    // Data of no picture kind directly after a shape belongs to that shape: with the shape at CP
    // 100 this holds for 101. It is handed to the anchor, and no second picture character is
    // added.
    if (data->GetPictureKind() == CPictureData::kindNone && m_lastShape && cp == m_lastShapeCp + 1)
    {
        m_lastShape->SetPictureData(std::move(data));
        return;
    }
    Text::IPicture* picture = AddPictureCharacter(properties, sprms);
    if (!picture)
        return;
    const Korv::CUnicodeString wordArt = data->GetText();
    // Text found in the picture data is stored on the character under the plain attribute name,
    // without the number that group texts get.
    if (!wordArt.IsEmpty())
    {
        Quillex::CBlockOffset offset;
        m_generator.GetCurrentOffset(offset);
        Korv::CPtr<Text::ITextPosition> end = offset.CreatePosition();
        Korv::CPtr<Text::ITextPosition> start = m_document->CreateMovedPosition(end.Get(), -1);
        Quillex::AddAuxStringAt(start.Get(), end.Get(), shapeTextAttributeName, wordArt);
    }
    // The storage takes over the picture data, so the text had to be read from it before.
    picture->SetImage(Korv::CPtr<CInlineShapeStorage>(new CInlineShapeStorage(std::move(data))).Get());
}

// Paragraphs, cells, rows and sections -------------------------------------------------------------

const CPapx& CImporter::FindParagraphMark() const
{
    // The parser already stands behind the mark, so one byte back lies within it, whether the
    // character took one byte or two. A mark without a paragraph run makes the file corrupt.
    const CPapx* papx = m_parser.GetParagraphRuns().FindRun(static_cast<std::int32_t>(m_parser.GetMainStreamPosition() - 1));
    if (!papx)
        ThrowFileCorrupt();
    return *papx;
}

CParagraphProperties CImporter::ReadParagraphProperties(const CPapx& papx) const
{
    CParagraphProperties properties;
    const Korv::CUnicodeString listName = Quillex::GetListIdAttributeName(docFormatCode);
    // The first style of the chain that names a list gives the paragraph its list.
    int steps = 0;
    // Walks from the paragraph's own style towards its bases and stops at the first with a list.
    // The step count is bounded by the number of styles, so the loop ends even on a circular
    // chain.
    for (Text::IStyle* style = GetStyle(papx.istd); style && steps <= static_cast<int>(m_styles.size());
         style = style->GetBaseStyle(), ++steps)
    {
        int list = 0;
        if (Quillex::TryGetStoredValue(style, listName, list))
        {
            properties.listOverride = list;
            const Text::CBlockFormat format = Quillex::GetStyleBlockFormat(style);
            properties.format.ListType = format.ListType;
            properties.format.ListLevel = format.ListLevel;
            // The mask bits tell that type and level are set, which would otherwise count as
            // unspecified in the format.
            properties.format.Mask |= Text::bfListType | Text::bfListLevel;
            break;
        }
    }
    // Applied after the style's list, so that the paragraph's own properties win over inherited
    // ones.
    ApplyParagraphSprms(papx.list, m_parser.GetTableStreamData().styleSheet, properties);
    return properties;
}

void CImporter::OnSpecialChar(std::uint32_t code, const CByteList& sprms)
{
    // Handles the five codes that the parser reports outside text runs. Another code breaks the
    // agreement with the parser and is an internal error, not a corrupt file.
    switch (code)
    {
    case 0:
    case 14:
        AddSpecialCharacter(static_cast<char16_t>(code), ReadCharProperties(sprms, m_parser.GetTableStreamData().fonts), sprms);
        break;
    case 13:
        OnParagraphMark(sprms);
        break;
    case 7:
        OnCellMark(sprms);
        break;
    case 12:
        OnPageOrSectionBreak(sprms);
        break;
    default:
        KORV_INTERNAL_ERROR();
    }
}

void CImporter::OnParagraphMark(const CByteList& sprms)
{
    const CPapx& papx = FindParagraphMark();
    const CParagraphProperties properties = ReadParagraphProperties(papx);
    const bool deleted = ReadCharProperties(sprms, m_parser.GetTableStreamData().fonts).deleted;
    // A row end produces no paragraph of its own. For an inner cell the paragraph is ended first
    // and the cell after it, since the cell has to contain its last paragraph.
    if (properties.rowEnd)
        EndRow(papx, deleted);
    else
    {
        EndParagraph(properties, papx, sprms);
        if (properties.innerCell)
            m_generator.EndCell(deleted);
    }
}

void CImporter::OnCellMark(const CByteList& sprms)
{
    const CPapx& papx = FindParagraphMark();
    const CParagraphProperties properties = ReadParagraphProperties(papx);
    // A cell mark whose paragraph is not in a table is ignored, and the text before it stays in
    // the open paragraph.
    if (!properties.inTable)
        return;
    const bool deleted = ReadCharProperties(sprms, m_parser.GetTableStreamData().fonts).deleted;
    if (properties.rowEnd)
        EndRow(papx, deleted);
    else
    {
        EndParagraph(properties, papx, sprms);
        m_generator.EndCell(deleted);
    }
}

void CImporter::OnPageOrSectionBreak(const CByteList& sprms)
{
    const CSectionTable& sections = m_parser.GetSections();
    const Korv::CArray<std::int32_t>& cps = sections.GetCps();
    // Character 12 serves both breaks. It ends a section when the CP after it is a boundary of the
    // section table: a break at 499 does so if the table holds 500. Elsewhere, and in the other
    // stories, it is kept as a special character in the text.
    if (m_partKind == partMainText && FindSortedValue(m_parser.GetCurrentCp() + 1, cps.Data(), cps.GetSize()) >= 0)
    {
        const CPapx& papx = FindParagraphMark();
        // The paragraph is ended before the section, so that it becomes the section's last one.
        EndParagraph(ReadParagraphProperties(papx), papx, sprms);
        EndSection();
        return;
    }
    AddSpecialCharacter(12, ReadCharProperties(sprms, m_parser.GetTableStreamData().fonts), sprms);
}

void CImporter::EndParagraph(const CParagraphProperties& properties, const CPapx& papx, const CByteList& sprms)
{
    // The properties of the mark itself: they give the paragraph its deleted state and format the
    // mark character below.
    const CCharProperties mark = ReadCharProperties(sprms, m_parser.GetTableStreamData().fonts);
    Text::IParagraph* paragraph = m_generator.AddListParagraph(properties.tableDepth, properties.listOverride, properties.format,
                                                               GetStyle(papx.istd), mark.deleted);
    if (!paragraph)
        return;
    // The stored level is one higher than the file's, as in ImportStyles: 0 in the file becomes 1
    // here.
    Quillex::SetOutlineLevel(paragraph, properties.outlineLevel + 1);
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    // The mark is the last character of the paragraph's range, so style, format and source
    // properties go on the range from end - 1 to end and leave the text before it alone.
    Korv::CPtr<Text::ITextPosition> markStart = m_document->CreateMovedPosition(range->GetEnd(), -1);
    m_document->SetCharStyle(GetStyle(mark.styleIndex), markStart.Get(), range->GetEnd());
    m_document->SetCharFormat(mark.format, markStart.Get(), range->GetEnd(), 0);
    AttachFormatting(markStart.Get(), range->GetEnd(), sprms, mark.object);
    // The source properties are stored without the revision codes, beside the format already
    // converted from them.
    const CByteList kept = RemoveRevisionSprms(papx.list);
    paragraph->SetAttribute(Quillex::docBlockStorageClassName, Korv::CPtr<CBlockStorage>(new CBlockStorage(blockKindParagraph, &kept)).Get());
}

void CImporter::EndRow(const CPapx& papx, bool deleted)
{
    // The row's cells, format and style come from the property list of its end mark; the cells are
    // copied into the array type the generator takes.
    const CTableRowProperties row = ReadTableRowProperties(papx.list);
    Korv::CArray<Quillex::CWordCellDefinition> cells;
    for (const Quillex::CWordCellDefinition& cell : row.cells)
        cells.Add(cell);
    Text::IBlock* block = m_generator.EndRow(cells, row.format, GetStyle(row.styleIndex), deleted);
    if (!block)
        return;
    // As with paragraphs, the row's block keeps its source properties, under a block kind of its
    // own.
    const CByteList kept = RemoveRevisionSprms(papx.list);
    block->SetAttribute(Quillex::docBlockStorageClassName, Korv::CPtr<CBlockStorage>(new CBlockStorage(blockKindRow, &kept)).Get());
}

// After the read -----------------------------------------------------------------------------------

Korv::CPtr<Text::ITextPosition> CImporter::MarkPosition(std::int32_t cp) const
{
    // Null when the parser reported no mark at this CP or the generator had no paragraph there.
    // Callers then skip the item or its range instead of failing.
    const auto found = m_marks.find(cp);
    if (found == m_marks.end() || !found->second.GetParagraph())
        return nullptr;
    return found->second.CreatePosition();
}

void CImporter::ImportBookmarks()
{
    for (const CBookmark& bookmark : m_parser.GetBookmarks())
    {
        Korv::CPtr<Text::ITextPosition> start = MarkPosition(bookmark.start);
        Korv::CPtr<Text::ITextPosition> end = MarkPosition(bookmark.end);
        // A bookmark in a story no range reported (a reused text box) is left out.
        if (!start || !end)
            continue;
        // One whose end a damaged file puts before its start covers nothing: left out too.
        if (start->Compare(end.Get()) > 0)
            continue;
        // An empty bookmark is widened to one character. At the start of a paragraph it takes the
        // character after it, so 0 to 0 becomes 0 to 1; elsewhere the one before, so 5 to 5
        // becomes 4 to 5.
        if (start->IsEqual(end.Get()))
        {
            if (start->GetOffset() == 0)
                end = m_document->CreateMovedPosition(end.Get(), 1);
            else
                start = m_document->CreateMovedPosition(start.Get(), -1);
        }
        // A name starting with an underscore becomes a hidden bookmark, stored as a ranged
        // attribute and not among the document's bookmarks.
        if (bookmark.name.Length() > 0 && bookmark.name[0] == u'_')
            m_document->AddObjectAttribute(Quillex::rangedAttributeName,
                                           Korv::CPtr<Quillex::CHiddenBookmark>(new Quillex::CHiddenBookmark(bookmark.name)).Get(),
                                           start.Get(), end.Get());
        else
            m_document->CreateBookmark(start.Get(), end.Get(), bookmark.name);
    }
}

void CImporter::ImportNoteAnchors()
{
    // Footnotes and endnotes differ in their PLC and attribute name alone, so one loop serves
    // both. The anchor gets the reference's place in its PLC, counted separately for the two
    // kinds.
    const std::pair<const CPlc*, const char16_t*> notes[] = {
        {&m_parser.GetFootnoteReferences(), Quillex::footnoteAnchorClassName},
        {&m_parser.GetEndnoteReferences(), Quillex::endnoteAnchorAttributeName},
    };
    for (auto [plc, name] : notes)
        for (int i = 0; i < plc->GetCount(); ++i)
        {
            Korv::CPtr<Text::ITextPosition> start = MarkPosition(plc->cps[i]);
            if (!start)
                continue;
            Korv::CPtr<Text::ITextPosition> end = m_document->CreateMovedPosition(start.Get(), 1);
            // The word is read as signed: 0xFFFF gives -1.
            const int frd = static_cast<std::int16_t>(GetWord(plc->GetEntry(i)));
            m_document->AddObjectAttribute(name, Korv::CPtr<Quillex::CFootnoteAnchor>(new Quillex::CFootnoteAnchor(i, frd)).Get(), start.Get(), end.Get());
        }
}

namespace
{
// Who wrote the comment and when, as the writers of other formats read them.
void MarkCommentProperties(Text::IAuxBody* body, const std::uint8_t* atrd, const std::uint8_t* extra,
                           const CStringArray& authors)
{
    // Read as signed, so 0xFFFF becomes -1 and fails the range test below. An author outside the
    // table counts as an empty name.
    const auto author = static_cast<std::int16_t>(GetWord(atrd + 20));
    const std::pair<const char16_t*, Korv::CUnicodeString> properties[] = {
        {Quillex::commentAuthorAttributeName, author >= 0 && author < authors.GetSize() ? authors[author] : Korv::CUnicodeString()},
        {Quillex::commentInitialsAttributeName, GetCommentInitials(atrd)},
        {Quillex::commentDateAttributeName, Quillex::FormatWordDateTime(GetLong(extra))}};
    // Empty values leave no attribute, so a missing author and an empty one look the same
    // afterwards.
    for (const auto& [name, value] : properties)
        if (!value.IsEmpty())
            body->SetAttribute(name, Korv::MakeObject<Quillex::CStringStorage>(value, true).Get());
}
} // namespace

void CImporter::ImportComments()
{
    const CPlc& references = m_parser.GetCommentReferences();
    const std::vector<CAtrdExtra>& extras = m_parser.GetCommentExtras();
    std::vector<Korv::CPtr<CCommentAnchor>> anchors;
    std::vector<int> depths;
    static const CAtrdExtra noExtra{};
    const CStringArray authors = ReadCommentAuthors(m_parser.GetTableStreamData().commentAuthors);
    const Quillex::CAuxPartIndex bodies(m_document->GetBody(), Quillex::auxPartStorageClassName);
    for (int i = 0; i < references.GetCount(); ++i)
    {
        const std::uint8_t* atrd = references.GetEntry(i);
        // The extra records may be fewer than the references. A comment past their end uses a
        // zeroed one, whose depth of 0 makes it a comment of its own and not a reply.
        const std::uint8_t* extra = i < static_cast<int>(extras.size()) ? extras[static_cast<size_t>(i)].data() : noExtra.data();
        if (Text::IAuxBody* body = bodies.Find(i, Quillex::wordPartComment))
            MarkCommentProperties(body, atrd, extra, authors);
        Korv::CPtr<CCommentAnchor> anchor(new CCommentAnchor(i, atrd, extra));
        // Both vectors grow by one for each reference, replies included, so that index i stays the
        // comment's number and later replies can find their parent.
        anchors.push_back(anchor);
        depths.push_back(0);
        const auto cDepth = static_cast<std::int32_t>(GetLong(extra + 6));
        if (cDepth > 0)
        {
            // The parent is given as a distance backwards: for comment 5, -2 means comment 3.
            // Zero, a forward distance and one reaching before the first comment are refused, so
            // the parent is among the anchors made already. The sum is formed in 64 bits to keep
            // it from overflowing.
            const auto parent = static_cast<std::int32_t>(GetLong(extra + 10));
            if (parent >= 0 || std::int64_t{i} + parent < 0)
                ThrowFileCorrupt();
            const size_t at = static_cast<size_t>(i + parent);
            // Archives and the writer recurse through reply chains.
            depths.back() = depths[at] + 1;
            if (depths.back() > maxNesting)
                ThrowFileCorrupt();
            // A reply hangs on its parent's anchor and gets neither a reference mark nor a range
            // in the text.
            anchors[at]->AddReply(anchor.Get());
            continue;
        }
        // The reference character also carries the mark by which the other Word-family writers
        // find the comment.
        if (Korv::CPtr<Text::ITextPosition> reference = MarkPosition(references.cps[i]))
            m_document->AddObjectAttribute(Quillex::commentAnchorAttributeName,
                                           Korv::MakeObject<Quillex::CIntStorage>(i, false).Get(), reference.Get(),
                                           m_document->CreateMovedPosition(reference.Get(), 1).Get());
        Korv::CPtr<Text::ITextPosition> start;
        Korv::CPtr<Text::ITextPosition> end;
        const auto tag = static_cast<std::int32_t>(GetLong(atrd + 26));
        // A tag of -1 stands for a comment without a range, which is then placed on its own
        // reference character.
        if (tag == -1)
        {
            start = MarkPosition(references.cps[i]);
            if (start)
                end = m_document->CreateMovedPosition(start.Get(), 1);
        }
        else
        {
            const auto& ranges = m_parser.GetCommentRanges();
            // Other tags have to name a range that the parser found. A missing range makes the
            // file corrupt, and so does one whose two ends fall on the same position.
            const auto range = std::find_if(ranges.begin(), ranges.end(), [&](const CCommentRange& r) { return r.tag == tag; });
            if (range == ranges.end())
                ThrowFileCorrupt();
            start = MarkPosition(range->start);
            end = MarkPosition(range->end);
            if (start && end && start->IsEqual(end.Get()))
                ThrowFileCorrupt();
        }
        // If one of the positions is unknown, the comment gets no range, but its body keeps the
        // properties set above.
        if (start && end)
            m_document->AddObjectAttribute(Quillex::rangedAttributeName, anchor.Get(), start.Get(), end.Get());
    }
}

void CImporter::StoreSourceFile()
{
    // Builds a second container with the class id of the source, copies entries into it from the
    // parser's storage and attaches the committed bytes to the document. The parser must still
    // hold its storage open at this point.
    Ole::CCompoundWriter writer(u"source.doc");
    writer.Root().SetClassId(m_parser.GetStorage().GetClassId());
    Quillex::CopyCompoundEntries(writer.Root(), m_parser.GetStorage(), {u"WordDocument", u"0Table", u"1Table", u"Data"});
    m_document->SetAttribute(Quillex::compoundFileStorageClassName,
                             Korv::MakeObject<Quillex::CCompoundFileStorage>(writer.CommitToMemory()).Get());
}

void CImporter::ImportMetadata()
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    // Reads from two places: the container's storage and the associated strings that the parser
    // took from the tables.
    MetadataFormats::CDocMetadata().ReadFromStorage(m_parser.GetStorage(), m_parser.GetAssociatedStrings(), info.Get());
    m_document->SetAttribute(Quillex::metadataInfoClassName, info.Get());
}

// Lists ---------------------------------------------------------------------------------------------

namespace
{
// The level that the override or else its list defines; none past the list's levels.
const CListLevel* FindListLevel(const CTableStreamData& tables, const CListOverride& override, int level)
{
    // Formatting given by the override wins over the list's own level. Otherwise the list is
    // looked up by its id; a simple list has level 0 alone, so asking it for another is a corrupt
    // file, while a level beyond an ordinary list gives null.
    if (level >= 0 && level < static_cast<int>(override.levels.size()) &&
        override.levels[static_cast<size_t>(level)].HasFormatting() && override.levels[static_cast<size_t>(level)].level)
        return &*override.levels[static_cast<size_t>(level)].level;
    const CListDefinition& list = tables.FindList(override.GetLsid());
    if (level != 0 && list.IsSimple())
        ThrowFileCorrupt();
    if (level < 0 || level >= static_cast<int>(list.levels.size()))
        return nullptr;
    return &list.levels[static_cast<size_t>(level)];
}

// List numbers count from 1, with 0 for no list: number 3 is entry 2. A number outside the table
// gives null, so callers treat it as no list.
const CListOverride* FindListOverride(const CTableStreamData& tables, int listNumber)
{
    if (listNumber <= 0 || listNumber > static_cast<int>(tables.listOverrides.size()))
        return nullptr;
    return tables.listOverrides[static_cast<size_t>(listNumber - 1)].get();
}
} // namespace

Quillex::CListLevelNumbering CImporter::GetLevelNumbering(int listNumber, int level)
{
    // Returned unchanged when the paragraph has no valid list or a negative level, leaving the
    // counter name empty.
    Quillex::CListLevelNumbering numbering;
    const CTableStreamData& tables = m_parser.GetTableStreamData();
    const CListOverride* override = FindListOverride(tables, listNumber);
    if (!override || level < 0)
        return numbering;
    // The overrides of one list go on with one count, as Word's lists do.
    numbering.counter = u"doc list " + Korv::UnicodeStr(static_cast<int>(override->GetLsid()));
    if (const CListLevel* lvl = FindListLevel(tables, *override, level))
        numbering.start = Quillex::ClampListStart(static_cast<std::int32_t>(GetLong(&lvl->lvlf[0])));
    // An override that sets the level's start, or the whole level, starts the count again.
    for (const CListOverride::CLevelOverride& own : override->levels)
        if ((own.lfolvl[4] & 0x0F) == level && (own.lfolvl[4] & 0x30) != 0)
        {
            // The key is the override number, so paragraphs of one override share a restart while
            // two overrides of the same list have different ones.
            numbering.restart = u"doc override " + Korv::UnicodeStr(listNumber);
            if (own.lfolvl[4] & 0x10)
                numbering.start = Quillex::ClampListStart(static_cast<std::int32_t>(GetLong(&own.lfolvl[0])));
        }
    return numbering;
}

int CImporter::GetLevelNumberFormat(int listNumber, int level)
{
    const CTableStreamData& tables = m_parser.GetTableStreamData();
    const CListOverride* override = FindListOverride(tables, listNumber);
    // The two failures differ: no valid list gives 0, whereas a list that lacks the level gives 1,
    // the same as the default case.
    if (!override)
        return 0;
    const CListLevel* lvl = FindListLevel(tables, *override, level);
    if (!lvl)
        return 1;
    // Format bytes 1 to 4 map in reverse, to 6 minus the byte: 1 gives 5 and 4 gives 2. 255 gives
    // 0, as for a paragraph without a list, and bytes not named here fall back to 1.
    switch (lvl->lvlf[4])
    {
    case 1:
        return 5;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 2;
    case 23:
        // The level's one character tells the bullet kinds apart.
        return lvl->numberText.IsEmpty() ? Text::listBullet : Quillex::ListTypeOfBullet(lvl->numberText[0]);
    case 255:
        return 0;
    default:
        return 1;
    }
}
} // namespace Doc
