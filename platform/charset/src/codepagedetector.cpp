#include <charset/codepagedetector.h>

#include <korv/exception.h>
#include <korv/utf8.h>

#include <uchardet/uchardet.h>

#include <new>
#include <string>

namespace Charset
{
namespace
{
// UTF-16 is told by its zero bytes within this many leading bytes.
constexpr size_t zeroSampleBytes = 64 * 1024;

bool IsAsciiSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The high byte of CJK punctuation, kana, ideographs and full-width forms.
bool IsCjkHighByte(unsigned char c)
{
    return c == 0x30 || (c >= 0x4E && c <= 0x9F) || c == 0xFF;
}

// UTF-16 text without a mark: a zero in one byte of at least one unit in a hundred, and hardly
// ever in the other byte. Eight-bit text has no zero bytes at all; binary data and UTF-32 have
// them in both. Mostly the zeros are the high bytes of ASCII letters, digits, spaces and line
// ends; then they come with ASCII white space or make up much of the text. Chinese and Japanese
// text has no ASCII, and its zeros are low bytes (U+3000, U+4E00 and the like); then the other
// byte of most units is the high byte of a CJK character.
int Utf16FromZeroBytes(size_t units, size_t zerosEven, size_t zerosOdd, size_t spacesLe, size_t spacesBe,
                       size_t cjkEven, size_t cjkOdd)
{
    auto dominates = [units](size_t mine, size_t other)
    { return mine >= 2 && mine * 100 >= units && other * 8 <= mine; };
    auto ascii = [units](size_t zeros, size_t spaces) { return spaces > 0 || zeros * 4 >= units; };
    auto cjk = [units](size_t highBytes) { return highBytes * 2 >= units; };
    if (dominates(zerosOdd, zerosEven))
    {
        if (ascii(zerosOdd, spacesLe))
            return 1200; // little-endian: the high byte comes second
        if (cjk(cjkEven))
            return 1201;
    }
    if (dominates(zerosEven, zerosOdd))
    {
        if (ascii(zerosEven, spacesBe))
            return 1201;
        if (cjk(cjkOdd))
            return 1200;
    }
    return 0;
}
} // namespace

struct CCodePageDetector::CState
{
    int flags = detectPlainText;
    uchardet_t detector = nullptr;
    unsigned char head[3] = {};
    size_t fed = 0;
    size_t zerosEven = 0;
    size_t zerosOdd = 0;
    size_t spacesLe = 0; // units that read as ASCII white space little-endian, and big-endian
    size_t spacesBe = 0;
    size_t cjkEven = 0; // bytes that may be the high byte of a CJK character
    size_t cjkOdd = 0;
    unsigned char last = 0; // the byte before the current piece
    bool controls = false;  // a byte 0x80-0x9F: C1 controls in the ISO pages, letters in Windows ones
    bool finished = false;
    std::string text; // what HTML leaves after its markup, for one Feed
    // HTML: tags, comments and character references are not text. The state goes on across
    // pieces.
    enum THtmlState
    {
        inText,
        inTag,
        inComment,
        inReference,
    } html = inText;
    int tagLength = 0;        // characters of the tag so far, up to "<!--"
    int dashes = 0;           // dashes in a row inside a comment
    std::string reference;    // "&name" so far

    void HideMarkup(char c)
    {
        switch (html)
        {
        case inText:
            if (c == '<')
            {
                html = inTag;
                tagLength = 1;
            }
            else if (c == '&')
            {
                html = inReference;
                reference = "&";
            }
            else
                text += c;
            return;
        case inTag:
            // "<!--" opens a comment, which a ">" alone does not end.
            if ((tagLength == 1 && c == '!') || ((tagLength == 2 || tagLength == 3) && c == '-'))
            {
                if (++tagLength == 4)
                {
                    html = inComment;
                    dashes = 0;
                }
                return;
            }
            tagLength = 5;
            if (c == '>')
                html = inText;
            return;
        case inComment:
            if (c == '-')
                ++dashes;
            else if (c == '>' && dashes >= 2)
                html = inText;
            else
                dashes = 0;
            return;
        case inReference:
            if (c == ';')
            {
                html = inText;
                return;
            }
            if (reference.size() < 32 && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                          (c == '#' && reference.size() == 1)))
            {
                reference += c;
                return;
            }
            // Not a reference after all: the characters are text.
            text += reference;
            html = inText;
            HideMarkup(c);
            return;
        }
    }

    ~CState()
    {
        if (detector)
            uchardet_delete(detector);
    }

    void HandleData(const char* data, size_t length)
    {
        if (length && uchardet_handle_data(detector, data, length) != 0)
            Korv::ThrowMemoryException();
    }
};

CCodePageDetector::CCodePageDetector(int flags) : m_state(std::make_unique<CState>())
{
    m_state->flags = flags;
    m_state->detector = uchardet_new();
    if (!m_state->detector)
        Korv::ThrowMemoryException();
}

CCodePageDetector::~CCodePageDetector() = default;

void CCodePageDetector::Feed(const void* data, size_t length)
{
    CState& s = *m_state;
    if (s.finished || length == 0)
        return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length && s.fed + i < sizeof s.head; ++i)
        s.head[s.fed + i] = bytes[i];
    for (size_t i = 0; i < length && s.fed + i < zeroSampleBytes; ++i)
    {
        if (bytes[i] == 0)
            ++((s.fed + i) % 2 ? s.zerosOdd : s.zerosEven);
        if (IsCjkHighByte(bytes[i]))
            ++((s.fed + i) % 2 ? s.cjkOdd : s.cjkEven);
        if ((s.fed + i) % 2)
        {
            unsigned char first = i ? bytes[i - 1] : s.last;
            s.spacesLe += bytes[i] == 0 && IsAsciiSpace(first);
            s.spacesBe += first == 0 && IsAsciiSpace(bytes[i]);
        }
    }
    s.last = bytes[length - 1];
    s.fed += length;
    for (size_t i = 0; i < length && !s.controls; ++i)
        s.controls = bytes[i] >= 0x80 && bytes[i] <= 0x9F;

    if (!(s.flags & detectHtml))
    {
        s.HandleData(reinterpret_cast<const char*>(bytes), length);
        return;
    }
    s.text.clear();
    for (size_t i = 0; i < length; ++i)
        s.HideMarkup(static_cast<char>(bytes[i]));
    s.HandleData(s.text.data(), s.text.size());
}

bool CCodePageDetector::Finish(int& codePage)
{
    CState& s = *m_state;
    if (s.finished || s.fed == 0)
        return false;
    s.finished = true;

    int answer = Korv::DetectByteOrderMark(s.head, s.fed < sizeof s.head ? s.fed : sizeof s.head).CodePage;
    if (!answer)
    {
        size_t sampled = s.fed < zeroSampleBytes ? s.fed : zeroSampleBytes;
        answer = Utf16FromZeroBytes(sampled / 2, s.zerosEven, s.zerosOdd, s.spacesLe, s.spacesBe, s.cjkEven,
                                    s.cjkOdd);
    }
    if (!answer)
    {
        uchardet_data_end(s.detector);
        const char* name = uchardet_get_charset(s.detector);
        answer = name ? CodePageFromCharsetName(name) : 0;
        // Text has no C1 controls: Central European text that has bytes there (š ž ť ś ź and
        // their capitals) is in the Windows page, which uchardet may name by its ISO relative.
        if (answer == 28592 && s.controls)
            answer = 1250;
    }
    if (!answer)
        return false;
    codePage = answer;
    return true;
}

bool DetectCodePage(const void* data, size_t length, int flags, int& codePage)
{
    CCodePageDetector detector(flags);
    detector.Feed(data, length);
    return detector.Finish(codePage);
}
} // namespace Charset
