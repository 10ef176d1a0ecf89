/*
 * Checks code page detection by encoding known UTF-8 texts through iconv and comparing the page
 * that comes back. Detect feeds all bytes in one call, while other checks drive the detector with
 * small pieces to show that the state kept between calls leads to the same answer. The HTML cases
 * mix text with markup to see what reaches the statistics. The last test leaves detection out and
 * checks the name lookup alone.
 */
#include <charset/codepagedetector.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <iconv.h>

#include <string>

namespace
{
// The samples are whole sentences because uchardet judges by how often characters and sequences
// occur, which a few words would not show. A character added to one must exist in each encoding
// the text is converted to.
const char* russian = "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация "
                      "южных губерний даст мощный толчок подъёму сельского хозяйства. В чащах юга жил "
                      "бы цитрус? Да, но фальшивый экземпляр!";
const char* german = "Die Bäume im großen Garten blühen schön. Über den Hügeln liegt früher Nebel, und "
                     "die Vögel singen fröhlich. Müller und Schröder gehen täglich zur Arbeit in die Stadt.";
const char* french = "Le cœur déçu mais l'âme plutôt naïve, Louÿs rêva de crapaüter en canoë au delà des "
                     "îles, près du mälström où brûlent les novæ. À l'école, les élèves étudient "
                     "l'histoire de la République française et ses célèbres écrivains.";
const char* czech = "Příliš žluťoučký kůň úpěl ďábelské ódy. Na břehu řeky stál starý mlýn, kde se mlelo "
                    "obilí pro celou vesnici. Děti si hrály na zahradě a babička vařila polévku z čerstvé "
                    "zeleniny. Všichni se těšili na večeři.";
const char* greek = "Η γρήγορη καφέ αλεπού πηδάει πάνω από το τεμπέλικο σκυλί. Η Ελλάδα είναι μια χώρα "
                    "με πλούσια ιστορία και πολιτισμό. Οι άνθρωποι εδώ αγαπούν τη θάλασσα και τον ήλιο.";
const char* turkish = "Pijamalı hasta yağız şoföre çabucak güvendi. Türkiye'nin başkenti Ankara'dır ve "
                      "İstanbul en büyük şehridir. Öğrenciler okulda çok çalışıyorlar ve öğretmenlerini "
                      "seviyorlar.";
const char* japanese =
    "いろはにほへと　ちりぬるを　わかよたれそ　つねならむ。日本語の文章を正しく判定するため"
    "には、ある程度の長さが必要です。東京は日本の首都であり、多くの人々が住んでいます。";
const char* chinese = "我能吞下玻璃而不伤身体。中华人民共和国是一个历史悠久的国家，拥有丰富的文化遗产。"
                      "北京是中国的首都，也是政治和文化中心。今天天气很好，我们一起去公园散步吧。";

// Names with an explicit byte order, such as UTF-16LE, make iconv write no byte-order mark, so a
// sample that needs one gets it from its prefix.
std::string Encode(const char* encoding, const std::string& utf8)
{
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        ADD_FAILURE() << "iconv has no " << encoding;
    // Four bytes for each input byte cover the widest case here: an ASCII letter grows from 1 byte
    // to 4 in UTF-32LE.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    EXPECT_NE(r, static_cast<size_t>(-1)) << encoding;
    // iconv lowers outLeft by what it writes, so the difference is the length of the result.
    out.resize(out.size() - outLeft);
    iconv_close(cd);
    return out;
}

// Gives 0 when there is no answer. Starting from -1 would expose a call that reports success
// without setting the page.
int Detect(const std::string& bytes, int flags = Charset::detectPlainText)
{
    int codePage = -1;
    return Charset::DetectCodePage(bytes.data(), bytes.size(), flags, codePage) ? codePage : 0;
}

struct CSample
{
    const char* encoding; // for iconv
    const char* text;
    // Read as a C string, so it cannot hold a zero byte.
    const char* prefix; // raw bytes put in front (a byte-order mark)
    int expected;
};

TEST(CodePageDetector, DetectsSamplesEncodedThroughIconv)
{
    const CSample samples[] = {
        {"CP1251", russian, "", 1251},
        {"CP866", russian, "", 866},
        {"KOI8-R", russian, "", 20866},
        {"CP1252", french, "", 1252},
        {"CP1250", czech, "", 1250},
        {"SHIFT_JIS", japanese, "", 932},
        {"GBK", chinese, "", 936},
        {"UTF-8", russian, "", 65001},
        {"UTF-8", japanese, "\xEF\xBB\xBF", 65001},
        {"UTF-16LE", german, "", 1200},
        {"UTF-16BE", german, "", 1201},
        {"UTF-16LE", russian, "", 1200},
        {"UTF-16BE", russian, "", 1201},
        {"UTF-16LE", chinese, "\xFF\xFE", 1200},
        // No ASCII at all; the zeros are the low bytes of U+3000.
        {"UTF-16LE", japanese, "", 1200},
        {"UTF-16BE", japanese, "", 1201},
        {"UTF-16BE", chinese, "\xFE\xFF", 1201},
        // The ISO pages that uchardet names come back as their Windows supersets.
        {"ISO-8859-1", german, "", 1252},
        {"ISO-8859-7", greek, "", 1253},
        {"ISO-8859-9", turkish, "", 1254},
    };
    for (const CSample& s : samples)
    {
        std::string bytes = std::string(s.prefix) + Encode(s.encoding, s.text);
        EXPECT_EQ(Detect(bytes), s.expected) << s.encoding << " " << std::string(s.text).substr(0, 20);
    }
}

TEST(CodePageDetector, FedInPiecesGivesTheSameAnswer)
{
    // Without a mark the answer depends on whether zeros fall on even or odd offsets of the whole
    // text; a space is 00 20 here. Pieces of 7 bytes start at 0, 7, 14 and so on, so counting from
    // the start of each piece would mix the two, and units are split across calls.
    std::string bytes = Encode("UTF-16BE", russian);
    Charset::CCodePageDetector detector;
    for (size_t i = 0; i < bytes.size(); i += 7)
        detector.Feed(bytes.data() + i, std::min<size_t>(7, bytes.size() - i));
    int codePage = 0;
    ASSERT_TRUE(detector.Finish(codePage));
    EXPECT_EQ(codePage, 1201);
    EXPECT_FALSE(detector.Finish(codePage)); // finished once
}

TEST(CodePageDetector, HtmlMarkupDoesNotOutweighTheText)
{
    // Only the tags are hidden: the CSS between the style tags still counts as text. The Russian
    // letters are bytes from 0x80 up in KOI8-R, so none can pass for "<" or "&".
    std::string page = "<html><head><title>x</title><style type=\"text/css\">p.MsoNormal{margin:0cm;"
                       "font-family:'Times New Roman';font-size:12.0pt}</style></head><body>";
    for (int i = 0; i < 3; ++i)
        page += "<p class=\"MsoNormal\" style=\"margin-left:36.0pt\"><span lang=\"RU\">" +
                Encode("KOI8-R", russian) + "</span></p>";
    page += "</body></html>";
    EXPECT_EQ(Detect(page, Charset::detectHtml), 20866);
}

TEST(CodePageDetector, HtmlCommentsAndReferencesAreNotText)
{
    // A comment that holds ">" and 8-bit text, and references, beside plain ASCII text: the
    // statistics see only the ASCII.
    const std::string hidden = "<p>Plain words only.</p><!-- a > b " + Encode("KOI8-R", russian) +
                               " --><p>caf&eacute; &#233;&#xE9; &amp; more plain words</p>";
    EXPECT_EQ(Detect(hidden, Charset::detectHtml), 1252);
    // Fed in pieces that cut the comment's end and a reference apart, the answer is the same.
    Charset::CCodePageDetector detector(Charset::detectHtml);
    // The detector has to carry its HTML state, the run of dashes and the partial reference from
    // one call to the next.
    for (size_t i = 0; i < hidden.size(); i += 3)
        detector.Feed(hidden.data() + i, std::min<size_t>(3, hidden.size() - i));
    int codePage = 0;
    ASSERT_TRUE(detector.Finish(codePage));
    EXPECT_EQ(codePage, 1252);
    // An ampersand that starts no reference stays text.
    EXPECT_EQ(Detect("<p>fish &" + Encode("KOI8-R", russian) + "</p>", Charset::detectHtml), 20866);
}

TEST(CodePageDetector, NoAnswer)
{
    // An arbitrary value that must survive: the result is written only on success.
    int codePage = 1234;
    EXPECT_FALSE(Charset::DetectCodePage("", 0, 0, codePage));
    EXPECT_EQ(codePage, 1234);
    // Zeros in both bytes of the units: binary data or UTF-32, not UTF-16.
    std::string utf32 = Encode("UTF-32LE", german);
    // "D" is 44 00 00 00 in UTF-32LE, one zero on an even offset and two on odd ones. UTF-16 needs
    // at least eight times as many on one side, so that rule gives no answer. Whatever uchardet
    // then says is left open.
    EXPECT_NE(Detect(utf32), 1200);
    EXPECT_NE(Detect(utf32), 1201);
}

TEST(CodePageDetector, PlainAsciiIsReadAsLatin)
{
    // With no mark and no zeros, the page comes from the name uchardet gives, and the ASCII names
    // map to 1252.
    EXPECT_EQ(Detect("Plain ASCII text, nothing else."), 1252);
}

// Covers case, surrounding spaces and names that must fail. EUC-JP has no row, so text that
// uchardet names that way makes Finish return false.
TEST(CharsetNames, MapsDeclaredNamesToCodePages)
{
    const struct
    {
        const char* name;
        int codePage;
    } cases[] = {
        {"windows-1251", 1251},
        {"WINDOWS-1251", 1251},
        {" utf-8 ", 65001},
        {"UTF8", 65001},
        {"Shift_JIS", 932},
        {"x-sjis", 932},
        {"gb2312", 936},
        {"GB18030", 936},
        {"koi8-r", 20866},
        {"IBM866", 866},
        {"cp866", 866},
        {"iso-8859-1", 1252},
        {"latin1", 1252},
        {"us-ascii", 1252},
        {"ISO-8859-7", 1253},
        {"iso-8859-9", 1254},
        {"ISO-8859-2", 28592},
        {"ISO-8859-5", 28595},
        {"euc-kr", 949},
        {"big5", 950},
        {"utf-16", 1200},
        {"UTF-16BE", 1201},
        {"TIS-620", 874},
        {"MAC-CYRILLIC", 10007},
        {"", 0},
        {"no-such-charset", 0},
        {"EUC-JP", 0},
        {"utf-8x", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Charset::CodePageFromCharsetName(c.name), c.codePage) << c.name;
}
} // namespace
