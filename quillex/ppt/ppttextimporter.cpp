// The text import of the PowerPoint binary importer: one text header's characters, style runs,
// master styles, bullets, fields and actions become a text block; a WordArt shape's text too.
#include "general/progresscallbacks.h"
#include "general/texttools.h"
#include "officeart/shapetext.h"
#include "ppt/pptimporter.h"
#include "ppt/ppttreetools.h"

#include <quillex/errors.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/styletools.h>

#include <korv/exception.h>

#include <algorithm>
#include <climits>

namespace Ppt
{
namespace
{
// The format has five levels; deeper ones are taken as the deepest the lists may go here.
constexpr int maxIndentLevel = 8;

int GetTextTypeFontSize(std::uint32_t textType)
{
    switch (textType)
    {
    case 0:
    case 6:
        return 44;
    case 1:
    case 5:
        return 32;
    case 2:
        return 12;
    case 7:
        return 16;
    case 8:
        return 8;
    default:
        return 18;
    }
}

// The text of the atoms after the header, and its last style atom.
Korv::CUnicodeString CollectText(const CTextHeaderAtom& header, const CStyleTextPropAtom*& style)
{
    Korv::CUnicodeString text;
    style = nullptr;
    for (const CRecord* r = header.GetNext(); r && !EndsText(*r); r = r->GetNext())
    {
        if (const auto* atom = dynamic_cast<const CTextAtom*>(r))
            text += atom->GetText();
        else if (const auto* props = dynamic_cast<const CStyleTextPropAtom*>(r))
            style = props;
    }
    // One character takes the place of one character, so the offsets in the style runs, fields and
    // actions still fit the text.
    text.Replace(u'\x0B', Text::lineSeparator);
    return text;
}

// Deletes what follows the header up to the next text's records; the header stays in the tree.
// Pointers into those records, such as the style atom from CollectText, are dead afterwards.
void RemoveTextRecords(CTextHeaderAtom& header)
{
    while (CRecord* r = header.GetNext())
    {
        if (EndsText(*r))
            break;
        delete r->Detach();
    }
}

// Gives null both for a missing object and for one of another class. The pointer leads into the
// storage object, so it must not outlive it.
template <class T> const T* GetStorageValue(Korv::IObject* object)
{
    const auto* storage = dynamic_cast<const Quillex::CObjectStorage<T>*>(object);
    return storage ? &storage->value : nullptr;
}

// The levels of the master's text master styles of the text type.
template <class F> void ForEachMasterStyle(const CRecord* master, std::uint32_t textType, F&& visit)
{
    if (!master)
        return;
    const CRecord* r = FindChild(*master, RecordType::textMasterStyleAtom);
    for (; r; r = r->GetNext())
        if (const auto* style = dynamic_cast<const CTextMasterStyleAtom*>(r))
            if (static_cast<std::uint32_t>(style->GetInstance()) == textType)
                visit(*style);
}
} // namespace

// The order of the steps matters. Paragraphs come first because runs, fields and actions count
// characters from the block's start. BuildLists needs the character properties that
// ApplyCharacterRuns stored. The records go last, since style points into one of them and
// ImportTextSpecials walks them. An empty text makes no block and keeps its records.
void CImporter::ImportText(int index, CTextHeaderAtom& header)
{
    const CStyleTextPropAtom* style = nullptr;
    const Korv::CUnicodeString text = CollectText(header, style);
    if (text.IsEmpty())
        return;
    Korv::CPtr<Text::IBlock> block = CreateTextBlock(header.textType);
    SetIntAttribute(block.Get(), Attr::textIdx, index, false);
    ImportParagraphs(block.Get(), text, style);
    if (style)
        ApplyCharacterRuns(block.Get(), *style, text.Length());
    ImportTextSpecials(block.Get(), header, text);
    BuildLists(block.Get(), header.textType);
    RemoveTextRecords(header);
}

// There is no style atom here: the character format comes from the shape's properties, and no
// lists are built. A shape without a property table is an internal error.
void CImporter::ImportShapeText(CRecord& shape, int index)
{
    const Quillex::COfficeArtFOPT* properties = Quillex::FindShapeProperties(shape);
    if (!properties)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::IBlock> block = CreateTextBlock(1);
    SetIntAttribute(block.Get(), Attr::spTxt, index, false);
    block->SetCharFormat(Quillex::GetShapeTextCharFormat(*properties));
    Korv::CUnicodeString text = Quillex::GetShapeText(shape);
    text.Replace(u'\x0B', Text::lineSeparator);
    // A closing return would make ImportParagraphs add an empty paragraph, so it becomes a space:
    // "Hi\r" is imported as the one paragraph "Hi ".
    if (text.Last() == u'\r')
        text.SetAt(text.Length() - 1, u' ');
    ImportParagraphs(block.Get(), text, nullptr);
}

Korv::CPtr<Text::IBlock> CImporter::CreateTextBlock(std::uint32_t textType)
{
    Korv::CPtr<Text::IBlock> block = AppendBlock(m_currentBlock.Get());
    Text::CCharFormat size;
    size.Mask = Text::cfSize;
    size.Size = {Text::unitPoint, GetTextTypeFontSize(textType)};
    block->SetCharFormat(size);
    Text::CBlockFormat format;
    format.Mask = Text::bfFlag10;
    if (textType == 0 || textType == 6)
    {
        format.Mask |= Text::bfAlignment;
        format.Alignment = Text::alignCenter;
    }
    block->SetBlockFormat(format);
    return block;
}

// Splits the text at its returns; n returns make n + 1 paragraphs, the last possibly empty. The
// paragraph properties are stored as read, beside the format converted from them, because
// BuildLists reads them later.
void CImporter::ImportParagraphs(Text::IBlock* block, const Korv::CUnicodeString& text, const CStyleTextPropAtom* style)
{
    size_t run = 0;
    bool started = false;
    std::int64_t covered = style ? -1 : INT64_MAX; // the last offset the runs taken so far cover
    std::int64_t start = 0;
    for (int from = 0;;)
    {
        QlxUtils::CCancelScope::Poll();
        int end = text.Find(u'\r', from);
        const bool last = end < 0;
        if (last)
            end = text.Length();
        // A run is taken only when the paragraph starts past what the runs so far cover, and at
        // most one for a paragraph. For "one\rtwo" with counts 4 and 4, covered goes from -1 to 3,
        // and the second paragraph, at 4, takes the second run. With one count of 8, covered is 7
        // at once and both paragraphs share the run. If the runs end early, the last one serves
        // the rest.
        if (style && covered < start && !style->paragraphRuns.empty())
        {
            if (started && run + 1 < style->paragraphRuns.size())
                ++run;
            started = true;
            covered += style->paragraphRuns[run].count;
        }
        auto paragraph = Korv::CreateObject<Text::IParagraph>(u"ZVK.Text.Paragraph");
        block->AppendChild(paragraph.Get());
        if (style && started)
        {
            const CStyleTextPropAtom::CParagraphRun& r = style->paragraphRuns[run];
            paragraph->SetAttribute(Attr::pf, Korv::CPtr<CPFStorage>(new CPFStorage(r.pf, true)).Get());
            SetIntAttribute(paragraph.Get(), Attr::indent, r.indentLevel, true);
            paragraph->SetBlockFormat(ConvertPFToBlockFormat(r.pf));
        }
        else
            SetIntAttribute(paragraph.Get(), Attr::indent, 0, true);
        Korv::CPtr<Text::ITextPosition> at = paragraph->GetRange()->GetStart()->Clone();
        m_document->ReplaceText(text.Mid(from, end - from), at.Get(), at.Get(), nullptr, 0);
        // The extra one is the return, which the runs count too: after "one" at 0 the next
        // paragraph starts at 4.
        start += end - from + 1;
        if (last)
            break;
        from = end + 1;
    }
}

void CImporter::ApplyCharacterRuns(Text::IBlock* block, const CStyleTextPropAtom& style, int textLength)
{
    // The runs cover the text and its final mark, no more and no less.
    std::int64_t total = 0;
    for (const CStyleTextPropAtom::CCharacterRun& run : style.characterRuns)
        total += run.count;
    // "one\rtwo" has length 7, so its runs must add up to 8. This is tested before any position is
    // moved.
    if (total != static_cast<std::int64_t>(textLength) + 1)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    const CRecord* fonts = FindFontCollection();
    Korv::CPtr<Text::ITextPosition> p = block->GetRange()->GetStart()->Clone();
    for (const CStyleTextPropAtom::CCharacterRun& run : style.characterRuns)
    {
        QlxUtils::CCancelScope::Poll();
        Korv::CPtr<Text::ITextPosition> q = m_document->CreateMovedPosition(p.Get(), static_cast<int>(run.count));
        m_document->AddObjectAttribute(Attr::cf, Korv::CPtr<CCFStorage>(new CCFStorage(run.cf, true)).Get(), p.Get(), q.Get());
        m_document->ChangeCharFormat(ConvertCFToCharFormat(run.cf, fonts), p.Get(), q.Get());
        p = q;
    }
    // The sum was checked against the text; this checks it against the block as built, where the
    // last run must end exactly at the block's end.
    if (!p->IsEqual(block->GetRange()->GetEnd()))
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
}

// Turns fields and actions into record attributes on their characters. The range of an action
// stands in an atom after its container, so the latest container is remembered and serves the
// range atoms that follow it.
void CImporter::ImportTextSpecials(Text::IBlock* block, const CTextHeaderAtom& header, const Korv::CUnicodeString& text)
{
    const CRecord* interactive = nullptr;
    const auto length = static_cast<std::uint32_t>(text.Length());
    for (const CRecord* r = header.GetNext(); r && !EndsText(*r); r = r->GetNext())
    {
        if (const auto* meta = dynamic_cast<const CMetaCharAtom*>(r))
        {
            // Only a character of this text is a field's place; its paragraph marks are not.
            if (meta->position < length && text[static_cast<int>(meta->position)] != u'\r')
                AttachRecord(block, *meta, static_cast<int>(meta->position), static_cast<int>(meta->position) + 1, true);
        }
        else if (r->GetType() == RecordType::interactiveInfo)
            interactive = r;
        else if (const auto* range = dynamic_cast<const CTextInteractiveInfoAtom*>(r))
        {
            // The end is exclusive and may equal the length: in "one\rtwo", 4 to 7 covers "two".
            if (interactive && range->rangeStart <= range->rangeEnd && range->rangeEnd <= length)
                AttachRecord(block, *interactive, static_cast<int>(range->rangeStart), static_cast<int>(range->rangeEnd), false);
        }
    }
}

// Start and end count from the block's start. With replace, the caller passes a single character,
// which the object replacement text takes over; the positions are then found again, because the
// text under them has changed.
void CImporter::AttachRecord(Text::IBlock* block, const CRecord& record, int start, int end, bool replace)
{
    Korv::CPtr<Text::ITextPosition> origin = block->GetRange()->GetStart()->Clone();
    Korv::CPtr<Text::ITextPosition> p1 = m_document->CreateMovedPosition(origin.Get(), start);
    Korv::CPtr<Text::ITextPosition> p2 = m_document->CreateMovedPosition(origin.Get(), end);
    if (replace)
    {
        m_document->ReplaceText(Text::objectReplacementText, p1.Get(), p2.Get(), nullptr, 0);
        origin = block->GetRange()->GetStart()->Clone();
        p1 = m_document->CreateMovedPosition(origin.Get(), start);
        p2 = m_document->CreateMovedPosition(origin.Get(), end);
    }
    // A clone is stored because RemoveTextRecords deletes the record itself at the end of
    // ImportText.
    Korv::CPtr<CRecordStorage> storage(new CRecordStorage(ClonePptRecord(record)));
    m_document->AddObjectAttribute(Attr::rec, storage.Get(), p1.Get(), p2.Get());
}

// Turns the flat row of paragraphs into nested lists. The container is the list open at the
// current depth, or the block itself at depth -1; a plain paragraph at level 0 closes all lists.
// Lists and items alternate, so going out one level takes two parents.
void CImporter::BuildLists(Text::IBlock* block, std::uint32_t textType)
{
    std::vector<Korv::CPtr<Text::IParagraph>> paragraphs;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        auto* paragraph = dynamic_cast<Text::IParagraph*>(child);
        if (!paragraph)
            KORV_INTERNAL_ERROR();
        paragraphs.emplace_back(paragraph);
    }
    block->RemoveAllChildren();
    Korv::CPtr<Text::IBlock> container(block);
    int depth = -1;
    for (const Korv::CPtr<Text::IParagraph>& paragraph : paragraphs)
    {
        Korv::CPtr<Text::ITextPosition> start = paragraph->GetRange()->GetStart()->Clone();
        const CTextCFException* storedCF = GetStorageValue<CTextCFException>(m_document->GetObjectAttribute(Attr::cf, start.Get()));
        const CTextPFException* storedPF = GetStorageValue<CTextPFException>(paragraph->GetAttribute(Attr::pf));
        const CTextCFException cf = storedCF ? *storedCF : CTextCFException{};
        const CTextPFException pf = storedPF ? *storedPF : CTextPFException{};
        const int level = std::clamp(GetIntAttributeOr(paragraph.Get(), Attr::indent, 0), 0, maxIndentLevel);
        const int type = paragraph->GetLength() == 1 ? 0 : GetListType(cf, pf, level, textType);
        if (level == 0 && type == 0)
        {
            block->AppendChild(paragraph.Get());
            ApplyMasterStyles(paragraph.Get(), 0, textType);
            container = block;
            depth = -1;
            continue;
        }
        // Only the innermost new list gets the type: from depth -1 to level 2, the lists opened
        // have types 0, 0 and type.
        while (depth < level)
        {
            container = AppendList(container.Get(), depth == level - 1 ? type : 0);
            ++depth;
        }
        while (depth > level)
        {
            container = container->GetParent()->GetParent();
            --depth;
        }
        // For another type at the same level, a new list is opened beside the old one, in the
        // outer list's last item or, at level 0, in the block.
        if (container->GetBlockFormat(false).ListType != type)
            container = AppendList(level == 0 ? block : container->GetParent()->GetParent(), type);
        auto item = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.ListItem");
        container->AppendChild(item.Get());
        item->AppendChild(paragraph.Get());
        ApplyMasterStyles(item.Get(), level, textType);
    }
}

// A list put into another list goes into that list's last item, or into a new item when it has
// none yet. In a block that is not a list, it is appended directly.
Korv::CPtr<Text::IBlock> CImporter::AppendList(Text::IBlock* container, int listType)
{
    Text::IBlock* target = container;
    Text::IBlock* last = container->GetLastChild();
    if (last && dynamic_cast<Text::IListItem*>(last))
        target = last;
    else if (dynamic_cast<Text::IList*>(container))
    {
        auto item = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.ListItem");
        container->AppendChild(item.Get());
        target = item.Get();
    }
    auto list = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.List");
    Text::CBlockFormat format;
    format.Mask = Text::bfListType;
    format.ListType = listType;
    target->AppendChild(list.Get());
    list->SetBlockFormat(format);
    return list;
}

// The sources are asked in a fixed order and the first answer wins: the slide's extended
// numbering, the paragraph's own bullet bit, the master's extended numbering, then the master's
// bullet bits. Without an answer the result is listNone.
int CImporter::GetListType(const CTextCFException& cf, const CTextPFException& pf, int level, std::uint32_t textType)
{
    // Bits 10 to 13 of the font style choose the extended run, so 0x0C00 gives 3. With none of the
    // four mask bits set, run 0 is used.
    const size_t x = (cf.masks & 0x3C00) ? (cf.fontStyle >> 10) & 0xF : 0;
    bool consultMaster = true;
    const auto sid = static_cast<std::uint32_t>(GetIntAttributeOr(m_currentBlock.Get(), Attr::sid, 0));
    if (const CStyleTextProp9Atom* props = FindOutlineTextProps9(sid, textType); props && x < props->runs.size())
    {
        const CTextPFException9& pf9 = props->runs[x].style.pf9;
        if (pf9.masks & CTextPFException9::hasAutoNumberMask)
        {
            if (pf9.fBulletHasAutoNumber != 0)
                return GetAutoNumberListType(pf9);
            // An explicit no shuts out the master's numbering only; the bullet bits of the
            // paragraph and the master are still asked.
            consultMaster = false;
        }
    }
    if (pf.masks & CTextPFException::hasBulletMask)
        return (pf.bulletFlags & 0x1) ? Text::listBullet : Text::listNone;
    if (consultMaster && m_currentMaster)
    {
        const CRecord* tags = FindChild(*m_currentMaster, RecordType::progTags);
        if (const CRecord* data = tags ? FindBinaryTagData(*tags, u"___PPT9") : nullptr)
            for (const CRecord* r = data->GetFirstChild(); r; r = r->GetNext())
            {
                const auto* style = dynamic_cast<const CTextMasterStyle9Atom*>(r);
                if (!style || static_cast<std::uint32_t>(style->GetInstance()) != textType ||
                    static_cast<int>(style->levels.size()) <= level)
                    continue;
                const CTextPFException9 pf9 = style->GetLevelPF9(level);
                if ((pf9.masks & CTextPFException9::hasAutoNumberMask) && pf9.fBulletHasAutoNumber != 0)
                    return GetAutoNumberListType(pf9);
            }
    }
    // -1 means undecided, as opposed to an explicit listNone. The returns in the lambda end one
    // visit only, so the test on result stops later atoms.
    int result = -1;
    ForEachMasterStyle(m_currentMaster, textType, [&](const CTextMasterStyleAtom& style) {
        if (result >= 0 || style.levels.empty())
            return;
        // A level that says nothing about bullets falls back to the next shallower one. Level 6 in
        // an atom with five levels begins at 4 and goes down to 0.
        for (int n = std::min(level, static_cast<int>(style.levels.size()) - 1); n >= 0; --n)
        {
            const CTextPFException& levelPF = style.levels[static_cast<size_t>(n)].pf;
            if (levelPF.masks & CTextPFException::hasBulletMask)
            {
                result = (levelPF.bulletFlags & 0x1) ? Text::listBullet : Text::listNone;
                return;
            }
        }
    });
    return result >= 0 ? result : Text::listNone;
}

// Walks down from persist object 1 and gives null as soon as a step finds nothing. The style atom
// must directly follow the header naming the slide and text type; the first matching header
// decides.
const CStyleTextProp9Atom* CImporter::FindOutlineTextProps9(std::uint32_t slideId, std::uint32_t textType) const
{
    const CRecord& document = GetPersistObject(1);
    const CRecord* list = FindChild(document, RecordType::docInfoList);
    const CRecord* tags = list ? FindChild(*list, RecordType::progTags) : nullptr;
    const CRecord* data = tags ? FindBinaryTagData(*tags, u"___PPT9") : nullptr;
    const CRecord* props = data ? FindChild(*data, RecordType::outlineTextProps9) : nullptr;
    if (!props)
        return nullptr;
    for (const CRecord* r = props->GetFirstChild(); r; r = r->GetNext())
        if (const auto* header = dynamic_cast<const COutlineTextPropsHeaderExAtom*>(r))
            if (header->slideIdRef == slideId && header->txType == textType)
                return dynamic_cast<const CStyleTextProp9Atom*>(r->GetNext());
    return nullptr;
}

void CImporter::ApplyMasterStyles(Text::IBlock* target, int level, std::uint32_t textType)
{
    // Types 7 and 8 build on type 1, whose levels are laid on first. The inner call passes 1, so
    // it goes no deeper.
    if (textType == 7 || textType == 8)
        ApplyMasterStyles(target, level, 1);
    const CRecord* fonts = FindFontCollection();
    Text::IStyleTools* tools = Quillex::GetStyleTools();
    ForEachMasterStyle(m_currentMaster, textType, [&](const CTextMasterStyleAtom& style) {
        const int last = std::min(level, static_cast<int>(style.levels.size()) - 1);
        for (int i = 0; i <= last; ++i)
        {
            const CTextMasterStyleAtom::CLevel& l = style.levels[static_cast<size_t>(i)];
            Text::CCharFormat cf;
            tools->CombineCharFormats(cf, target->GetCharFormat(false), ConvertCFToCharFormat(l.cf, fonts));
            target->SetCharFormat(cf);
            Text::CBlockFormat bf;
            tools->CombineBlockFormats(bf, target->GetBlockFormat(false), ConvertPFToBlockFormat(l.pf));
            // GetListType already chose the list type and it is set on the list, so the master's
            // format must not bring in another.
            bf.Mask &= ~Text::bfListType;
            target->SetBlockFormat(bf);
        }
    });
}
} // namespace Ppt
