// "ZVK.Qlx.Rtf.CommentReader": the author and date that the RTF reader kept on a comment's body,
// for the writers of other formats (word/wordforeignstories.h).
#pragma once

#include "word/wordforeignstories.h"

namespace Rtf
{
class CCommentReader : public Quillex::IKeptCommentReader
{
public:
    // The text of "atnauthor" (or a workbook comment's author) and of "atndate".
    void Read(Text::ITextDocument* document, Text::IAuxBody* body, Korv::CUnicodeString& author,
              Korv::CUnicodeString& date) override;
};

void RegisterRtfCommentReader();
void UnregisterRtfCommentReader();
} // namespace Rtf
