// The properties that an RTF import keeps on a comment's body (its author "atnauthor", initials
// "atnid" and so on), each as the source bytes of its destination group, and their plain text, so
// that every writer of comments reads them without the RTF module.
#pragma once

#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class IAuxBody;
}

namespace Quillex
{
// Followed by the property's word.
inline constexpr const char16_t* commentPropertyAttributePrefix = u"ZVK.Qlx.Rtf.CommentProperty.";

// What a kept property offers its readers: the group's source bytes.
class IKeptSourceText : public virtual Korv::IObject
{
public:
    virtual const Korv::CString& GetSourceText() const = 0;
};

// The plain text of kept source bytes: control words and braces left out, escaped and Unicode
// characters kept (a Unicode character's one fallback character dropped), other bytes read in the
// Latin code page; trimmed. Bytes that end inside a control give the text before it.
Korv::CUnicodeString GetPlainSourceText(const Korv::CString& source);

// The plain text of the comment property (such as u"atnauthor") kept on a comment's body. Without
// one, the author ("atnauthor") and initials ("atnid") are what another import keeps under
// commentAuthorAttributeName and commentInitialsAttributeName; anything else is empty.
Korv::CUnicodeString GetCommentPropertyText(Text::IAuxBody* body, const char16_t* word);
} // namespace Quillex
