// URLs as UTF-8 text: splitting into parts and a canonical form, over uriparser.
//
// Both accept what pages and documents actually contain, not only strict RFC 3986 text: raw
// spaces, non-ASCII bytes and the other characters that must be escaped in a URI are escaped
// before parsing, so "file:///home/me/My Pictures/ü.png" is a URL like any other.
#pragma once

#include <string>
#include <string_view>

namespace Url
{
// The parts of a URL, each a piece of the text given, with its escapes as they were.
struct CUrlParts
{
    std::string scheme;
    std::string userName;
    std::string password;
    std::string host;
    std::string path;      // with its leading "/" when there is an authority
    std::string extraInfo; // "?query#fragment", with both marks, or empty
    int port = 0;          // 0 when the URL names none
    bool hasAuthority = false;
};

enum TCrackResult
{
    crackOk = 0,
    crackNoScheme = 1, // a relative reference or plain text: no "scheme:" in front
    crackInvalid = 2,  // not a URL at all, or a port outside 0..65535
};

TCrackResult CrackUrl(std::string_view url, CUrlParts& parts);

// Flags of CanonicalizeUrl; the values are those of the ICU_ flags in internetbase.h.
enum TCanonicalizeFlags : unsigned
{
    canonicalizeBrowserMode = 0x02000000, // decoding stops at the first "?" or "#"
    canonicalizeNoMeta = 0x08000000,      // keep "." and ".." segments
    canonicalizeDecode = 0x10000000,      // undo percent escapes
    canonicalizeNoEncode = 0x20000000,    // leave characters that need escapes as they are
};

// Lower-cases scheme and host, removes dot segments, writes escapes in upper-case hex and
// escapes what needs it, each as the flags ask. False when the text is not a URL reference.
// Decoding never produces a NUL byte or a broken UTF-8 sequence: such escapes stay as they are.
bool CanonicalizeUrl(std::string_view url, unsigned flags, std::string& result);

// True for the bytes that are escaped before parsing: controls, space, bytes above 0x7E and
// the characters '"', '<', '>', '\', '^', '`', '{', '|', '}'.
bool NeedsEscape(unsigned char c);
} // namespace Url
