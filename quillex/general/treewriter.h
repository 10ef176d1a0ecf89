// The cursor through which importers build a document: where the next block or text goes, with a
// paragraph made only when text arrives, and the formatting state an importer carries along.
// Every change goes through the engine's interfaces, so its undo events and notifications fire.
#pragma once

#include <text/formats.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class IBlock;
class IParagraph;
class IStyle;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Quillex
{
class CTextTreeWriter
{
public:
    // The document's main body is the first container; the formats start as its defaults.
    explicit CTextTreeWriter(Text::ITextDocument* document);
    ~CTextTreeWriter();
    CTextTreeWriter(const CTextTreeWriter&) = delete;
    CTextTreeWriter& operator=(const CTextTreeWriter&) = delete;

    // Forgets the current paragraph. Null leaves the writer without a container; a paragraph is an
    // internal error.
    void SetContainer(Text::IBlock* block);
    // Null forgets it; a paragraph of another container is an internal error.
    void SetParagraph(Text::IParagraph* paragraph);
    // Appends the block to the container (the main body when there is none) and enters it.
    void AppendChild(Text::IBlock* block);
    // Before the current paragraph's mark, making the paragraph when there is none; null without a
    // container.
    Korv::CPtr<Text::ITextPosition> GetEndPosition();
    // Inserts at the end position and gives the text the current character style.
    void AppendText(const Korv::CUnicodeString& text);
    void AddPendingObject(Korv::IObject* object);

    // Released in reverse order: pending objects, style, paragraph, container, document.
    Korv::CPtr<Text::ITextDocument> document;
    Korv::CPtr<Text::IBlock> container;
    Korv::CPtr<Text::IParagraph> paragraph;
    Korv::CPtr<Text::IStyle> charStyle;
    // The importer's own state, which the writer keeps for it and never reads.
    Korv::CArray<Korv::CPtr<Korv::IObject>> pendingObjects;
    Text::CBlockFormat blockFormat;
    Text::CCharFormat charFormat;

private:
    // Before the current paragraph's mark.
    Korv::CPtr<Text::ITextPosition> BeforeMark();
};
} // namespace Quillex
