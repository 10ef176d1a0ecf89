/*
 * Tracks where the blocks and text of one story go while its elements are imported. Blocks follow
 * a cursor: AppendBlock adds to the current container and then steps into the new block. Text
 * ignores that cursor and goes before the mark of the last paragraph under the root, found through
 * LastParagraph. CWmlContextState saves the shared state on entry to a scope and restores it on
 * exit, so nested work can move the cursor freely. Finish checks that the story has come back to
 * body level.
 */
#include "docx/wmlimportcontext.h"

#include "docx/docxpackage.h"
#include "oxml/oxmlcommon.h"

#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/exception.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace OXml
{
namespace
{
std::atomic<std::uint64_t> textBoxNames{0};
std::atomic<std::uint64_t> wordArtNames{0};
std::atomic<std::uint64_t> graphicObjectNames{0};

Korv::CUnicodeString MakeAuxName(const char* prefix, std::atomic<std::uint64_t>& counter)
{
    return Korv::CUnicodeString::FromUtf8(prefix + std::to_string(counter.fetch_add(1)));
}
} // namespace

Korv::CUnicodeString MakeTextBoxAuxName()
{
    return MakeAuxName("TextBox.ID.", textBoxNames);
}

Korv::CUnicodeString MakeWordArtAuxName()
{
    return MakeAuxName("WordArt.ID.", wordArtNames);
}

Korv::CUnicodeString MakeGraphicObjectAuxName()
{
    return MakeAuxName("GraphicObject.ID.", graphicObjectNames);
}

// Depth-first search. With last set, children are visited from the back, so the first hit is the
// last paragraph in text order. An empty container gives no hit, and the search moves on to its
// neighbour.
Text::IParagraph* FindParagraph(Text::IBlock* block, bool last)
{
    if (!block)
        return nullptr;
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
        return paragraph;
    for (Text::IBlock* child = last ? block->GetLastChild() : block->GetFirstChild(); child;
         child = last ? child->GetPrevious() : child->GetNext())
        if (Text::IParagraph* found = FindParagraph(child, last))
            return found;
    return nullptr;
}

Text::IParagraph* FindLastParagraph(Text::IBlock* block)
{
    return FindParagraph(block, true);
}

CWmlImportContext::CWmlImportContext(Text::IBlock* root, int storyKind, CDocxPackage& package,
                                     CRelationships& relationships)
    : m_root(root), m_package(package), m_relationships(relationships), m_storyKind(storyKind),
      m_container(root), m_newSection(storyKind == wmlStoryMain)
{
    if (!root || !root->GetDocument())
        KORV_INTERNAL_ERROR();
    m_document = root->GetDocument();
    // Aux bodies share the main body's styles.
    auto* frame = dynamic_cast<Text::IFrame*>(root->GetRoot());
    // A root that is no frame, or a frame without a collection, falls back to the main body;
    // without any collection the story cannot start.
    m_styles = frame ? frame->GetStyleCollection() : nullptr;
    if (!m_styles && m_document->GetBody())
        m_styles = m_document->GetBody()->GetStyleCollection();
    if (!m_styles)
        KORV_INTERNAL_ERROR();
}

void CWmlImportContext::Finish()
{
    if (m_level != wmlLevelBody)
        KORV_INTERNAL_ERROR();
    if (m_container != m_root && m_container->GetParent() != m_root.Get())
        KORV_INTERNAL_ERROR();
}

Text::IStyle* CWmlImportContext::FindStyle(const Korv::CUnicodeString& id) const
{
    return id.IsEmpty() ? nullptr : m_styles->FindStyle(id);
}

const CWmlFormat& CWmlImportContext::GetFormat() const
{
    return m_package.GetFormat();
}

void CWmlImportContext::SetCurrentContainer(Text::IBlock* block)
{
    // The cursor must stay inside this story's tree, so a block from another body is refused.
    if (!block || block->GetRoot() != m_root->GetRoot())
        KORV_INTERNAL_ERROR();
    m_container = block;
}

void CWmlImportContext::AppendBlock(Text::IBlock* block)
{
    // AppendBlock leaves an added paragraph as the current container, so the caller has to move
    // the cursor out of it before the next append.
    if (dynamic_cast<Text::IParagraph*>(m_container.Get()))
        KORV_INTERNAL_ERROR();
    // A due section waits until the cursor is at the top. Inside a table cell, for example,
    // m_newSection stays set and the section begins with the next block appended at root or
    // section level.
    if (m_newSection && (m_container == m_root || m_container == m_section))
        StartSectionBlock();
    m_container->AppendChild(block);
    m_container = block;
}

void CWmlImportContext::StartSectionBlock()
{
    auto section = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    // Added to the root directly, whatever the cursor is, so sections are siblings and do not
    // nest.
    m_root->AppendChild(section.Get());
    m_section = section;
    m_container = section;
    m_newSection = false;
}

Text::IBlock* CWmlImportContext::EnsureSectionBlock()
{
    if (!m_section)
    {
        // Starting a section moves the cursor, which is acceptable only while nothing below the
        // root is being filled.
        if (m_container != m_root)
            KORV_INTERNAL_ERROR();
        StartSectionBlock();
    }
    return m_section.Get();
}

void CWmlImportContext::AddHeaderFooterBytes(std::int64_t bytes, std::int64_t limit)
{
    // Compared by subtraction, so a huge byte count cannot overflow the sum: with a limit of 100
    // and 70 counted, 30 passes and 31 fails.
    CheckFileData(bytes >= 0 && bytes <= limit - m_headerFooterBytes);
    m_headerFooterBytes += bytes;
}

Text::IParagraph* CWmlImportContext::LastParagraph() const
{
    // Asked for every run and piece of text. Paragraphs hold no blocks, so the one found last time
    // is still the last while it ends the chain of last children; the search is needed only when a
    // block was added or moved.
    if (m_lastParagraph)
    {
        Text::IBlock* leaf = m_root.Get();
        while (Text::IBlock* child = leaf->GetLastChild())
            leaf = child;
        if (leaf == m_lastParagraphBlock)
            return m_lastParagraph.Get();
    }
    m_lastParagraph = FindLastParagraph(m_root.Get());
    m_lastParagraphBlock = m_lastParagraph.Get();
    return m_lastParagraph.Get();
}

Korv::CPtr<Text::ITextPosition> CWmlImportContext::GetEndPosition()
{
    Text::IParagraph* paragraph = LastParagraph();
    if (!paragraph)
    {
        auto created = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        // Goes straight under the root and leaves the block cursor where it was.
        m_root->PrependChild(created.Get());
        paragraph = created.Get();
    }
    // Before the paragraph mark; asked for every run and every piece of text, so made directly
    // rather than by stepping back from the paragraph's range.
    const int length = paragraph->GetLength();
    // The length includes the paragraph mark: "abc" has length 4, and offset 3 lies just before
    // the mark.
    if (length > 0)
        return m_document->CreatePosition(paragraph, length - 1);
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    Korv::CPtr<Text::ITextPosition> end = range->GetEnd()->Clone();
    end->Move(-1, 0);
    return end;
}

Korv::CPtr<Text::ITextPosition> CWmlImportContext::GetStartPosition()
{
    // Called for its side effect: it makes the missing paragraph, so the search below cannot
    // return null.
    if (!HasParagraph())
        GetEndPosition();
    Korv::CPtr<Text::ITextRange> range = FindParagraph(m_root.Get(), false)->GetRange();
    return range->GetStart()->Clone();
}

bool CWmlImportContext::HasParagraph() const
{
    return LastParagraph() != nullptr;
}

void CWmlImportContext::InsertText(const Korv::CUnicodeString& text)
{
    if (text.IsEmpty())
        return;
    Korv::CPtr<Text::ITextPosition> position = GetEndPosition();
    m_document->InsertTextWithFormat(text, position.Get(), m_charFormat, m_charStyle.Get());
}

CWmlContextState::CWmlContextState(CWmlImportContext& context)
    : m_context(context), m_level(context.m_level), m_container(context.m_container),
      m_section(context.m_section), m_charFormat(context.m_charFormat), m_charStyle(context.m_charStyle)
{
}

CWmlContextState::~CWmlContextState()
{
    m_context.m_level = m_level;
    // SetCurrentContainer can raise an error, and none may leave a destructor.
    Korv::CallWarningOnException([&] {
        Text::IBlock* restore = m_container.Get();
        // If the scope began in section 1 and section 2 was started inside it, going back to
        // section 1 would add later content to a section already ended. A saved container deeper
        // in the tree, such as a table cell, is restored as it was.
        if (m_context.m_section != m_section && m_context.m_section &&
            (restore == m_context.m_root.Get() || restore->GetParent() == m_context.m_root.Get()))
            restore = m_context.m_section.Get();
        m_context.SetCurrentContainer(restore);
    });
    m_context.m_charFormat = m_charFormat;
    m_context.m_charStyle = m_charStyle;
}
} // namespace OXml
