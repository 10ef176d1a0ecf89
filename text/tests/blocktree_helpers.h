// Shared pieces of the block tree and document tests: a stand-in paragraph that counts itself
// in its document, and listeners and receivers that write what they are told into one trace.
#pragma once

#include "engine/blockimpl.h"
#include "engine/documentimpl.h"
#include "engine/undoevents.h"

#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/undo.h>

#include <korv/exception.h>

#include <string>
#include <vector>

namespace TextTests
{
// Counts itself in the document while attached, as a paragraph does; holds no children.
class CCountedParagraph : public Text::CBlock, public virtual Text::IParagraph
{
public:
    bool IsParagraph() const override { return true; }
    int GetLength() override { return 1; }
    // The count comes before the base hook. When the document refuses a paragraph over its limit,
    // the exception leaves before the base hook runs, and the refusal test accordingly expects no
    // trace line for s.p2.
    void OnAttach() override
    {
        Text::CTextDocument::FromInterface(GetDocument()).CountAttachedParagraph();
        Text::CBlock::OnAttach();
    }
    // Mirrors OnAttach: the base hook first, the count last. The document can still be asked for
    // here, since a block keeps it even after removal.
    void OnDetach() override
    {
        Text::CBlock::OnDetach();
        Text::CTextDocument::FromInterface(GetDocument()).CountDetachedParagraph();
    }
    void PrependChild(Text::IBlock*) override { KORV_INTERNAL_ERROR(); }
    void AppendChild(Text::IBlock*) override { KORV_INTERNAL_ERROR(); }
    // Normalizing a document puts a paragraph into containers without children. A paragraph has
    // none by design, so its own step must do nothing.
    void Normalize() override {}
};

using CTrace = std::vector<std::string>;

// The name the tests give a block, kept in its attribute bag would change it; a side table is
// simpler.
struct CNames
{
    std::vector<std::pair<const Text::IBlock*, std::string>> names;
    // The first match wins and entries are not taken out, so a name holds while its block is
    // alive. Notifications without a parent print as "null", for example "block style null/block".
    std::string operator()(const Text::IBlock* block) const
    {
        if (!block)
            return "null";
        for (const auto& [b, n] : names)
            if (b == block)
                return n;
        return "?";
    }
};

// Serves a document and a block alike; the name given to the constructor starts each line and
// tells them apart, as in "doc attached body/s" and "body child attached body/s".
class CTraceListener : public Text::ITextNotification, public Text::IBlockNotification
{
public:
    CTraceListener(CTrace& trace, const CNames& names, std::string who)
        : m_trace(trace), m_names(names), m_who(who)
    {
    }
    void OnBlockAttached(Text::IBlock* parent, Text::IBlock* block) override
    {
        Log("attached", parent, block);
    }
    void OnBlockDetached(Text::IBlock* parent, Text::IBlock* block) override
    {
        Log("detached", parent, block);
    }
    void OnChildAttached(Text::IBlock* parent, Text::IBlock* child) override
    {
        Log("child attached", parent, child);
    }
    void OnChildDetached(Text::IBlock* parent, Text::IBlock* child) override
    {
        Log("child detached", parent, child);
    }
    void OnStyleChanged(Text::IBlock* block) override { Log("style", nullptr, block); }
    void OnFormatChanged(Text::IBlock* block) override { Log("format", nullptr, block); }
    bool throwOnAttach = false;

private:
    void Log(const char* what, Text::IBlock* parent, Text::IBlock* block)
    {
        m_trace.push_back(m_who + " " + what + " " + m_names(parent) + "/" + m_names(block));
        if (throwOnAttach)
            Korv::GenerateCheck(Korv::ERR_BAD_ARCHIVE);
    }
    // Both are references: blocks named after the listener was made are still found, and the trace
    // and the names must outlive it.
    CTrace& m_trace;
    const CNames& m_names;
    std::string m_who;
};

class CTraceReceiver : public Text::IUndoReceiver
{
public:
    CTraceReceiver(CTrace& trace) : m_trace(trace) {}
    void OnSourceDestroyed() override { m_trace.push_back("receiver source destroyed"); }
    void AddEvent(Text::IUndoEvent* event) override
    {
        m_trace.push_back(std::string("undo ") + Kind(event));
        events.emplace_back(event);
    }
    // Whatever matches none of the casts is reported as a detach, so a new kind of event needs its
    // own test above the last return.
    static const char* Kind(Text::IUndoEvent* event)
    {
        if (dynamic_cast<Text::CBlockAttachUndoEvent*>(event))
            return "attach";
        if (dynamic_cast<Text::CBlockSetStyleUndoEvent*>(event))
            return "block style";
        if (dynamic_cast<Text::CBlockSetCharFormatUndoEvent*>(event))
            return "block char format";
        if (dynamic_cast<Text::CBlockSetBlockFormatUndoEvent*>(event))
            return "block format";
        return "detach";
    }
    // Undo appends to this list while it runs. Growing the vector relocates the pointers, not the
    // events, so the running event stays alive.
    std::vector<Korv::CPtr<Text::IUndoEvent>> events;

private:
    CTrace& m_trace;
};
} // namespace TextTests
