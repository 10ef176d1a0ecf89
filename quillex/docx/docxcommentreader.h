// "ZVK.Qlx.Docx.CommentReader": the author, initials and date of a comment in the comments part of the
// package that the DOCX importer kept, for the writers of other formats
// (word/wordforeignstories.h).
#pragma once

#include "word/wordforeignstories.h"

#include <memory>

namespace OXml
{
class CDocxPackage;

class CDocxCommentReader : public Quillex::IKeptCommentReader
{
public:
    CDocxCommentReader();
    ~CDocxCommentReader() override;

    // w:author, w:initials and w:date of the item of the body's w:id; each that the item lacks,
    // and all when the document keeps no package or the package no such item, are left as they
    // are. The package is opened on the first call for a document.
    void Read(Text::ITextDocument* document, Text::IAuxBody* body, Quillex::CCommentProperties& properties) override;

private:
    const Text::ITextDocument* m_opened = nullptr;
    std::unique_ptr<CDocxPackage> m_package; // null when the document keeps none
};

void RegisterDocxCommentReader();
void UnregisterDocxCommentReader();
} // namespace OXml
