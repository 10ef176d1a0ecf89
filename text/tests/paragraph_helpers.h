// Shared pieces of the paragraph, position and iterator tests: a document whose main body holds
// paragraphs made from strings, a receiver that keeps every undo event, and a listener that
// writes what a paragraph tells into a trace.
#pragma once

#include "engine/bodyimpl.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/textposition.h"

#include <text/paragraph.h>
#include <text/undo.h>

#include <string>
#include <vector>

namespace TextTests
{
inline Korv::CUnicodeString U(const std::u16string& s)
{
    return Korv::CUnicodeString(s.c_str(), static_cast<int>(s.size()));
}

// A bare aux body: a body listed in the document's aux bodies, anchored nowhere.
class CTestAuxBody : public Text::CBodyItem, public virtual Text::IAuxBody
{
public:
    Text::IBlock* GetAnchorParagraph() const override { return nullptr; }
    Korv::CPtr<Text::ITextRange> GetAnchorRange() override { return nullptr; }

    // Listed in the document's aux bodies and attached there, or taken out again.
    void AttachTo(Text::CTextDocument& document)
    {
        SetDocument(&document);
        document.GetAuxBodies().Add(this);
        AttachAsRoot();
    }
    void DetachFrom(Text::CTextDocument& document)
    {
        RemoveAllChildren();
        DetachSubtree();
        document.GetAuxBodies().Release(this);
    }
};

class CKeepingReceiver : public Text::IUndoReceiver
{
public:
    void OnSourceDestroyed() override {}
    void AddEvent(Text::IUndoEvent* event) override { events.emplace_back(event); }
    // Undoes every event kept, last first.
    void UndoAll()
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            (*it)->Undo();
        events.clear();
    }
    std::vector<Korv::CPtr<Text::IUndoEvent>> events;
};

struct CParagraphDocument
{
    Korv::CPtr<Text::CTextDocument> document{new Text::CTextDocument()};
    Text::CBlock* body = document->GetMainBody();

    // A paragraph holding the text and its mark, appended under the parent (the body by default).
    Text::CParagraph* Add(const std::u16string& text, Text::CBlock* parent = nullptr)
    {
        Korv::CPtr<Text::CParagraph> paragraph(new Text::CParagraph());
        (parent ? parent : body)->AppendChild(paragraph.Get());
        paragraph->ReplaceText(0, 0, U(text), nullptr, 0);
        return paragraph.Get();
    }
    Korv::CPtr<Text::ITextPosition> At(Text::CParagraph* paragraph, int offset)
    {
        return Korv::CPtr<Text::ITextPosition>(new Text::CTextPosition(paragraph, offset));
    }
};

class CParagraphTrace : public Text::IParagraphNotification
{
public:
    void OnBeforeTextReplace(Text::IParagraph*, int b, int e) override { Log("before", b, e); }
    void OnTextReplaced(Text::IParagraph*, int b, int e, int n) override { Log("replaced", b, e, n); }
    void OnDataAttributeChanged(Text::IParagraph*, const Korv::CUnicodeString&, int b, int e) override
    {
        Log("data", b, e);
    }
    void OnStringAttributeChanged(Text::IParagraph*, const Korv::CUnicodeString&, int b, int e) override
    {
        Log("string", b, e);
    }
    void OnObjectAttributeChanged(Text::IParagraph*, const Korv::CUnicodeString&, int b, int e) override
    {
        Log("object", b, e);
    }
    void OnCharStyleChanged(Text::IParagraph*, Text::IStyle*, int b, int e) override { Log("style", b, e); }
    void OnCharFormatSet(Text::IParagraph*, const Text::CCharFormat&, int b, int e) override
    {
        Log("format set", b, e);
    }
    void OnCharFormatChanged(Text::IParagraph*, const Text::CCharFormat&, int b, int e) override
    {
        Log("format changed", b, e);
    }
    void OnExtraNoticeA(Text::IParagraph*, int) override {}
    void OnExtraNoticeB(Text::IParagraph*, int) override {}

    std::vector<std::string> trace;
    bool throwOnReplaced = false;

private:
    void Log(const char* what, int b, int e, int n = -1)
    {
        std::string line = std::string(what) + " " + std::to_string(b) + " " + std::to_string(e);
        if (n >= 0)
            line += " " + std::to_string(n);
        trace.push_back(line);
        if (throwOnReplaced && n >= 0)
            Korv::GenerateCheck(Korv::ERR_BAD_ARCHIVE);
    }
};
} // namespace TextTests
