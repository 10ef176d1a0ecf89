// The leaf block, whose text ends with the paragraph mark U+2029. Its text and attribute
// operations live on the engine's paragraph class; outside callers see the length and listen.
#pragma once

#include <text/api.h>
#include <text/block.h>
#include <text/formats.h>

#include <korv/string.h>

namespace Text
{
inline constexpr const char16_t* paragraphClassName = u"ZVK.Text.Paragraph";
inline constexpr char16_t paragraphMark = u'\u2029';
inline constexpr char16_t objectReplacementChar = u'\uFFFC';
inline constexpr const char16_t* objectReplacementText = u"\uFFFC";
// A line break inside a paragraph.
inline constexpr char16_t lineSeparator = u'\u2028';
inline constexpr const char16_t* lineSeparatorText = u"\u2028";

class TEXT_API IParagraph : public virtual IBlock
{
public:
    // The text length, the mark included.
    virtual int GetLength() = 0;
};

// Listener of one paragraph; offsets are offsets in that paragraph.
class TEXT_API IParagraphNotification
{
public:
    virtual void OnBeforeTextReplace(IParagraph* paragraph, int begin, int end) = 0;
    virtual void OnTextReplaced(IParagraph* paragraph, int begin, int oldEnd, int newLength) = 0;
    virtual void OnDataAttributeChanged(IParagraph* paragraph, const Korv::CUnicodeString& name, int begin,
                                        int end) = 0;
    virtual void OnStringAttributeChanged(IParagraph* paragraph, const Korv::CUnicodeString& name, int begin,
                                          int end) = 0;
    virtual void OnObjectAttributeChanged(IParagraph* paragraph, const Korv::CUnicodeString& name, int begin,
                                          int end) = 0;
    virtual void OnCharStyleChanged(IParagraph* paragraph, IStyle* style, int begin, int end) = 0;
    virtual void OnCharFormatSet(IParagraph* paragraph, const CCharFormat& format, int begin, int end) = 0;
    virtual void OnCharFormatChanged(IParagraph* paragraph, const CCharFormat& changes, int begin, int end) = 0;
    // Never fired by the engine.
    virtual void OnExtraNoticeA(IParagraph* paragraph, int argument) = 0;
    virtual void OnExtraNoticeB(IParagraph* paragraph, int argument) = 0;

protected:
    ~IParagraphNotification() = default;
};
} // namespace Text
