// The one guard of both HTML readers against markup that their parsers handle in quadratic time
// or nest without end. A linear scan of the decoded text, before any parser sees it.
#pragma once

#include <korv/exception.h>
#include <korv/string.h>

#include <functional>

namespace HtmlEngine
{
inline constexpr Korv::CError ERR_QLX_FILE_CORRUPT{u"ERR_QLX_FILE_CORRUPT"};

// A start tag keeps this many attributes; the rest of the tag's attributes are dropped.
inline constexpr int maxAttributesPerTag = 1000;
// More start tags than this left open at once (void elements and elements whose end tag may be
// left out aside) is a damaged file.
inline constexpr int maxOpenStartTags = 20000;

// A long scan asks its caller at this interval of steps whether to go on (the caller's poll raises to stop).
inline constexpr unsigned parsePollInterval = 4096;

// The text as the parsers may take it; raises ERR_QLX_FILE_CORRUPT for too many open tags. The poll,
// when given, is called every parsePollInterval tags.
Korv::CUnicodeString GuardMarkup(const Korv::CUnicodeString& html, const std::function<void()>& poll = {});
} // namespace HtmlEngine
