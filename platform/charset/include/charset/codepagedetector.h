// Which Windows code page a text is written in: byte-order marks, the zero bytes of UTF-16,
// then uchardet's statistics. Our own table turns character-set names into code pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Charset
{
enum TDetectFlags
{
    detectPlainText = 0,
    detectHtml = 8, // tags, comments and character references do not count
};

// Takes the text in pieces of any size; Finish gives the answer. ISO-8859-2 text that has bytes
// 0x80-0x9F, where that page has only control characters, is answered as 1250.
class CCodePageDetector
{
public:
    explicit CCodePageDetector(int flags = detectPlainText);
    ~CCodePageDetector();
    CCodePageDetector(const CCodePageDetector&) = delete;
    CCodePageDetector& operator=(const CCodePageDetector&) = delete;

    void Feed(const void* data, size_t length);
    // False when nothing was fed or nothing could be told. Ends the detection.
    bool Finish(int& codePage);

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

bool DetectCodePage(const void* data, size_t length, int flags, int& codePage);

// The code page of a character-set name ("windows-1251", "Shift_JIS", "utf-8"; any case, spaces
// around it ignored); 0 when the name is unknown. ISO-8859-1, -7 and -9 and US-ASCII give their
// Windows supersets 1252, 1253 and 1254, as browsers read them, and EUC-KR (uchardet's "UHC")
// its superset 949.
int CodePageFromCharsetName(std::string_view name);
} // namespace Charset
