// Shared pieces of the tests of tables, lists, frames and block copying: a document whose
// paragraphs are the counted stand-in until the engine registers its own, and small builders.
#pragma once

#include "blocktree_helpers.h"

#include "engine/documentimpl.h"

#include <text/paragraph.h>

#include <korv/object.h>

#include <gtest/gtest.h>

namespace TextTests
{
// The counted stand-in, copied as its own kind.
class CCopyableParagraph : public CCountedParagraph
{
public:
    Korv::CPtr<Text::CBlock> CreateEmpty(int) const override
    {
        return Korv::CPtr<Text::CBlock>(new CCopyableParagraph());
    }
};

// Registers the stand-in paragraph under the paragraph's name while no paragraph class is.
class CParagraphStandIn
{
public:
    CParagraphStandIn()
    {
        if (!Korv::IsRegisteredClassName(Text::paragraphClassName))
        {
            Korv::RegisterClass<CCopyableParagraph>(Text::paragraphClassName);
            m_registered = true;
        }
    }
    ~CParagraphStandIn()
    {
        if (m_registered)
            Korv::UnregisterCreateObjectFunction(typeid(CCopyableParagraph));
    }
    CParagraphStandIn(const CParagraphStandIn&) = delete;
    CParagraphStandIn& operator=(const CParagraphStandIn&) = delete;

private:
    bool m_registered = false;
};

struct DocumentFixture : testing::Test
{
    CParagraphStandIn paragraphs;
    Korv::CPtr<Text::CTextDocument> document{new Text::CTextDocument()};
    Text::CBlock* body = document->GetMainBody();

    // A block of the registered class, linked as the last child of the parent.
    template <class I = Text::IBlock> Korv::CPtr<I> Append(Text::IBlock* parent, const char16_t* className)
    {
        Korv::CPtr<I> block = Korv::CreateObject<I>(className);
        parent->AppendChild(block.Get());
        return block;
    }
    Korv::CPtr<Text::IBlock> AppendParagraph(Text::IBlock* parent)
    {
        return Append(parent, Text::paragraphClassName);
    }
};
} // namespace TextTests
