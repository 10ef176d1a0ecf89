#include "odf/mastersections.h"

#include "general/storagefunctions.h"
#include "general/texttoolsformats.h"
#include "odf/importcontext.h"
#include "odf/importtools.h"
#include "odf/odfnamespaces.h"
#include "odf/wordmarks.h"
#include "word/wordstorages.h"

#include <text/body.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace Odf
{
namespace
{
// The kinds of FindHeaderFooterKind.
enum THeaderFooterKind : int
{
    kindHeader = 0,
    kindHeaderLeft = 1,
    kindFooter = 2,
    kindFooterLeft = 3,
    kindHeaderFirst = 4,
    kindFooterFirst = 5,
    kindCount = 6,
};

using CParts = std::array<Text::IBlock*, kindCount>;

struct CRun
{
    Text::IBlock* start;
    const CMasterPageParts* page;
};

// The runs of one master page each, in document order; a name the file does not define stands
// for the default master page, as for a paragraph that names none.
std::vector<CRun> FindRuns(const COdfImportContext& context)
{
    std::map<Korv::CUnicodeString, const CMasterPageParts*> byName;
    for (const CMasterPageParts& page : context.MasterPages)
        byName.emplace(page.Name, &page);
    const auto standard = byName.find(u"Standard");
    const CMasterPageParts* fallback = standard != byName.end() ? standard->second
                                       : context.MasterPages.empty() ? nullptr
                                                                     : &context.MasterPages.front();
    std::vector<CRun> runs;
    std::set<const CMasterPageParts*> pages;
    for (const CMasterPageStart& start : context.MasterPageStarts)
    {
        const auto named = start.Name.IsEmpty() ? byName.end() : byName.find(start.Name);
        const CMasterPageParts* page = named != byName.end() ? named->second : fallback;
        if (!page)
            continue;
        if (!pages.count(page) && pages.size() >= static_cast<size_t>(maxSectionMasterPages))
            break;
        pages.insert(page);
        // A change inside a list holds from that block on: the change after it wins.
        if (!runs.empty() && runs.back().start == start.Block.Get())
            runs.back().page = page;
        else if (runs.empty() || runs.back().page != page)
        {
            if (runs.size() >= static_cast<size_t>(maxMasterPageSections))
                break;
            runs.push_back({start.Block.Get(), page});
        }
        if (runs.size() > 1 && runs[runs.size() - 2].page == runs.back().page)
            runs.pop_back();
    }
    return runs;
}

// What a section of the page shows by kind: the shown parts; a page of facing pages without a
// left part shows its one part on both sides, and one with a first page of its own shows its
// other part there where it has no first one.
CParts SectionParts(const CMasterPageParts& page, bool facing)
{
    CParts parts{};
    for (const auto& [kind, block] : page.Shown)
        if (kind >= 0 && kind < kindCount)
            parts[static_cast<size_t>(kind)] = block.Get();
    if (facing)
    {
        if (!parts[kindHeaderLeft])
            parts[kindHeaderLeft] = parts[kindHeader];
        if (!parts[kindFooterLeft])
            parts[kindFooterLeft] = parts[kindFooter];
    }
    if (parts[kindHeaderFirst] || parts[kindFooterFirst])
    {
        if (!parts[kindHeaderFirst])
            parts[kindHeaderFirst] = parts[kindHeader];
        if (!parts[kindFooterFirst])
            parts[kindFooterFirst] = parts[kindFooter];
    }
    return parts;
}

// The runs whose copies stay within their bound, at least one; the text of the runs after them
// goes on in the last one kept. Every section is counted as if it had facing pages.
void KeepWithinCopyBound(const COdfImportContext& context, std::vector<CRun>& runs)
{
    std::map<Text::IBlock*, long long> lengths;
    long long total = 0;
    for (size_t i = 0; i < runs.size(); ++i)
    {
        for (Text::IBlock* part : SectionParts(*runs[i].page, true))
        {
            if (!part)
                continue;
            auto found = lengths.find(part);
            if (found == lengths.end())
            {
                Korv::CPtr<Text::ITextRange> range = part->GetFirstChild() ? part->GetRange() : nullptr;
                const long long length =
                    range ? context.Document->GetText(range->GetStart(), range->GetEnd(), 0).Length() : 0;
                found = lengths.emplace(part, length).first;
            }
            total += found->second;
        }
        if (total > maxCopiedPartCharacters)
        {
            runs.resize(std::max<size_t>(i, 1));
            return;
        }
    }
}

// The content of a part as a document of its own, between two empty paragraphs: inserting a
// document joins its first and last paragraphs to the text around the place, and these two take
// that join, so the part's own paragraphs keep their styles and formats.
struct CPartCopy
{
    Korv::CPtr<Text::ITextDocument> document;
    int blocks = 0;
};

CPartCopy CopyPart(COdfImportContext& context, Text::IBlock* part)
{
    CPartCopy copy;
    Korv::CPtr<Text::ITextRange> range = part->GetFirstChild() ? part->GetRange() : nullptr;
    if (!range)
        return copy;
    Korv::CArray<Korv::CPtr<Text::ITextRange>> ranges;
    ranges.Add(range);
    copy.document = context.Document->CreateDocumentFromRanges(ranges, true);
    Text::IBody* body = copy.document ? copy.document->GetBody() : nullptr;
    if (!body)
        KORV_INTERNAL_ERROR();
    for (Text::IBlock* child = body->GetFirstChild(); child; child = child->GetNext())
        ++copy.blocks;
    if (copy.blocks == 0)
        return {};
    body->PrependChild(NewBlock<Text::IParagraph>(context.Make.paragraph).Get());
    body->AppendChild(NewBlock<Text::IParagraph>(context.Make.paragraph).Get());
    // The paragraphs hold their styles, which the document finds again by name: the copied
    // collection need not be imported again at every insertion.
    body->CreateStyleCollection();
    return copy;
}

// A block holding a copy of the part, outside any tree; one empty paragraph for none.
Korv::CPtr<Text::IBlock> InsertCopy(COdfImportContext& context, const CPartCopy* copy)
{
    Text::IBlock* body = context.Document->GetBody();
    Korv::CPtr<Text::IBlock> holder = NewBlock<Text::IBlock>(context.Make.block);
    body->PrependChild(holder.Get());
    Korv::CPtr<Text::IParagraph> place = NewBlock<Text::IParagraph>(context.Make.paragraph);
    holder->AppendChild(place.Get());
    if (copy && copy->document)
    {
        Korv::CPtr<Text::ITextPosition> at = context.Document->CreatePosition(place.Get(), 0);
        context.Document->InsertDocument(copy->document.Get(), at.Get(), at.Get(), nullptr);
        std::vector<Korv::CPtr<Text::IBlock>> children;
        for (Text::IBlock* child = holder->GetFirstChild(); child; child = child->GetNext())
            children.emplace_back(child);
        const size_t blocks = static_cast<size_t>(copy->blocks);
        if (children.size() < blocks + 2)
            KORV_INTERNAL_ERROR();
        holder->RemoveChild(children.front().Get());
        for (size_t i = blocks + 1; i < children.size(); ++i)
            holder->RemoveChild(children[i].Get());
    }
    body->RemoveChild(holder.Get());
    return holder;
}

// The master pages' kept headers and footers at the main body lose their Word slots, and the
// document its facing pages, before other parts are marked in their place.
void UnmarkWholeDocumentParts(Text::ITextDocument* document)
{
    Text::IBlock* body = document->GetBody();
    for (Text::IBlock* child = body->GetFirstChild(); child; child = child->GetNext())
        if (child->GetAttribute(auxIdAttributeName))
            child->SetAttribute(Quillex::headerFooterSlotAttributeName, nullptr);
    Quillex::SetMarkAttribute(false, document, Quillex::facingPagesAttributeName);
}

// The headers and footers of the one master page the text uses carry the Word slots, in place of
// those of the first master page that shows one.
void MarkWholeDocumentPage(COdfImportContext& context, const CMasterPageParts& page)
{
    if (page.Page == context.WordHeadersMasterPage)
        return;
    UnmarkWholeDocumentParts(context.Document.Get());
    for (const auto& [kind, part] : page.Shown)
        MarkWordHeaderFooter(context.Document.Get(), part.Get(), kind);
    context.WordHeadersMasterPage = page.Page;
}

// Which section each block of the main text starts, by the runs; none for the blocks that go on
// in the section before. The aux blocks at the body's start are no part of the text.
std::vector<std::pair<Korv::CPtr<Text::IBlock>, const CMasterPageParts*>> AssignSections(Text::IBlock* body,
                                                                                       const std::vector<CRun>& runs)
{
    std::map<Text::IBlock*, size_t> runOf;
    for (size_t i = 0; i < runs.size(); ++i)
        runOf.emplace(runs[i].start, i);
    std::vector<std::pair<Korv::CPtr<Text::IBlock>, const CMasterPageParts*>> blocks;
    size_t current = 0;
    const CMasterPageParts* shown = nullptr;
    for (Text::IBlock* child = body->GetFirstChild(); child; child = child->GetNext())
    {
        if (child->GetAttribute(auxIdAttributeName))
            continue;
        const CMasterPageParts* starts = nullptr;
        if (!shown)
            starts = runs.front().page;
        else if (const auto found = runOf.find(child); found != runOf.end() && found->second > current)
        {
            current = found->second;
            if (runs[current].page != shown)
                starts = runs[current].page;
        }
        if (starts)
            shown = starts;
        blocks.emplace_back(child, starts);
    }
    return blocks;
}
} // namespace

void NoteMasterPageStart(COdfImportContext& context, Text::IParagraph* paragraph, const Korv::CUnicodeString& styleName)
{
    const bool first = context.MasterPageStarts.empty();
    if (!first && context.MasterPageOfStyle.empty())
        return;
    const auto named = context.MasterPageOfStyle.find(styleName);
    if (!first && named == context.MasterPageOfStyle.end())
        return;
    Text::IBlock* body = context.Document->GetBody();
    Text::IBlock* top = paragraph;
    for (Text::IBlock* parent = top->GetParent(); parent != body; parent = top->GetParent())
    {
        if (!parent || Text::CachedCast<Text::ITableCell>(parent))
            return;
        top = parent;
    }
    if (top->GetAttribute(auxIdAttributeName))
        return;
    const Korv::CUnicodeString name = named != context.MasterPageOfStyle.end() ? named->second : Korv::CUnicodeString();
    // A page break that keeps its master page starts no run.
    if (!first && context.MasterPageStarts.back().Name == name)
        return;
    context.MasterPageStarts.push_back({Korv::CPtr<Text::IBlock>(top), name});
}

void SplitBodyByMasterPages(COdfImportContext& context)
{
    if (context.MasterPageStarts.empty())
        return;
    std::vector<CRun> runs = FindRuns(context);
    KeepWithinCopyBound(context, runs);
    if (runs.size() == 1)
        MarkWholeDocumentPage(context, *runs.front().page);
    if (runs.size() < 2)
        return;
    Text::IBlock* body = context.Document->GetBody();
    const auto blocks = AssignSections(body, runs);
    size_t sectionCount = 0;
    for (const auto& block : blocks)
        sectionCount += block.second ? 1 : 0;
    if (sectionCount < 2)
        return;

    // The headers and footers go with the sections now, not with the whole document.
    Text::ITextDocument* document = context.Document.Get();
    UnmarkWholeDocumentParts(document);
    bool facing = false;
    for (const auto& block : blocks)
        if (block.second)
            facing = facing || block.second->Shown.count(kindHeaderLeft) || block.second->Shown.count(kindFooterLeft);

    std::vector<std::pair<Korv::CPtr<Text::IBlock>, const CMasterPageParts*>> sections;
    for (const auto& [block, starts] : blocks)
    {
        // Each new section goes after what is left of the text, which then moves into it.
        if (starts)
        {
            sections.emplace_back(NewBlock<Text::IBlock>(context.Make.block), starts);
            body->AppendChild(sections.back().first.Get());
        }
        body->RemoveChild(block.Get());
        sections.back().first->AppendChild(block.Get());
    }
    // A copy takes the document's attributes along: the style records, which may be large, stay
    // out of it.
    struct CDetached
    {
        Text::ITextDocument* document;
        Korv::CPtr<Korv::IObject> records;
        ~CDetached()
        {
            Korv::CallWarningOnException([&] { document->SetAttribute(stylesExtraDataAttributeName, records.Get()); });
        }
    } detached{document, Korv::CPtr<Korv::IObject>(document->GetAttribute(stylesExtraDataAttributeName))};
    document->SetAttribute(stylesExtraDataAttributeName, nullptr);
    // Every copy is made before the first aux body: inserting a document lists the aux bodies
    // anew each time.
    struct CHung
    {
        Text::IBlock* section;
        int kind;
        Korv::CPtr<Text::IBlock> content;
    };
    std::vector<CHung> hung;
    std::map<Text::IBlock*, CPartCopy> copies;
    std::array<bool, kindCount> shown{};
    for (const auto& [section, page] : sections)
    {
        const CParts parts = SectionParts(*page, facing);
        for (int kind = 0; kind < kindCount; ++kind)
        {
            Text::IBlock* part = parts[static_cast<size_t>(kind)];
            // A kind that an earlier section shows would go on here: an empty one stops it.
            if (!part && !shown[static_cast<size_t>(kind)])
                continue;
            const CPartCopy* copy = nullptr;
            if (part)
            {
                auto found = copies.find(part);
                if (found == copies.end())
                    found = copies.emplace(part, CopyPart(context, part)).first;
                copy = &found->second;
            }
            hung.push_back({section.Get(), kind, InsertCopy(context, copy)});
            shown[static_cast<size_t>(kind)] = true;
        }
    }
    for (const CHung& part : hung)
    {
        Text::IAuxBody* aux = part.section->CreateAuxBody();
        if (!aux)
            KORV_INTERNAL_ERROR();
        Quillex::NormalizeDefaultFormats(aux);
        aux->AppendChild(part.content.Get());
        MarkWordHeaderFooter(document, aux, part.kind);
    }
}
} // namespace Odf
