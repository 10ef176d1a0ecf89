/*
 * Turns a character-set name into a code page number by trimming it, lowering its case and
 * comparing it with the rows of a fixed table. Many spellings share a page, and some lead to a
 * wider page than they name, as iso-8859-1 does to 1252. CCodePageDetector::Finish passes
 * uchardet's answer through the same function, so a name without a row leaves its statistical step
 * without an answer.
 */
#include <charset/codepagedetector.h>

#include <algorithm>
#include <string>

namespace Charset
{
namespace
{
// One spelling and its page. The comparison is exact, so variants such as "utf-8" and "utf8" need
// rows of their own, and a row with a capital letter could never match.
struct CNameEntry
{
    const char* name; // lower case
    // Must not be 0, which the lookup returns for an unknown name.
    int codePage;
};

// Names that uchardet answers and that declarations in pages and XML files commonly carry.
// Only code pages the system can read appear here; GB18030 and EUC-KR are read through their
// Windows supersets 936 and 949, ISO-8859-11 and TIS-620 through 874.
const CNameEntry names[] = {
    {"utf-8", 65001},
    {"utf8", 65001},
    {"unicode-1-1-utf-8", 65001},
    {"unicode-2-0-utf-8", 65001},
    {"x-unicode20utf8", 65001},
    {"utf-16", 1200},
    {"utf-16le", 1200},
    {"unicode", 1200},
    {"ucs-2", 1200},
    {"iso-10646-ucs-2", 1200},
    {"csunicode", 1200},
    {"utf-16be", 1201},
    {"unicodefffe", 1201},
    {"ascii", 1252},
    {"us-ascii", 1252},
    {"ansi_x3.4-1968", 1252},
    {"iso646-us", 1252},
    {"cp367", 1252},
    {"iso-8859-1", 1252},
    {"iso8859-1", 1252},
    {"iso_8859-1", 1252},
    {"latin1", 1252},
    {"l1", 1252},
    {"cp819", 1252},
    {"ibm819", 1252},
    {"csisolatin1", 1252},
    {"windows-1252", 1252},
    {"cp1252", 1252},
    {"x-cp1252", 1252},
    {"iso-8859-2", 28592},
    {"iso8859-2", 28592},
    {"iso_8859-2", 28592},
    {"latin2", 28592},
    {"l2", 28592},
    {"csisolatin2", 28592},
    {"iso-8859-3", 28593},
    {"iso8859-3", 28593},
    {"iso_8859-3", 28593},
    {"latin3", 28593},
    {"iso-8859-4", 28594},
    {"iso8859-4", 28594},
    {"iso_8859-4", 28594},
    {"latin4", 28594},
    {"iso-8859-5", 28595},
    {"iso8859-5", 28595},
    {"iso_8859-5", 28595},
    {"cyrillic", 28595},
    {"iso-8859-6", 28596},
    {"iso8859-6", 28596},
    {"iso_8859-6", 28596},
    {"arabic", 28596},
    {"iso-8859-7", 1253},
    {"iso8859-7", 1253},
    {"iso_8859-7", 1253},
    {"greek", 1253},
    {"elot_928", 1253},
    {"iso-8859-8", 28598},
    {"iso8859-8", 28598},
    {"iso_8859-8", 28598},
    {"iso-8859-8-i", 28598},
    {"hebrew", 28598},
    {"visual", 28598},
    {"iso-8859-9", 1254},
    {"iso8859-9", 1254},
    {"iso_8859-9", 1254},
    {"latin5", 1254},
    {"l5", 1254},
    {"iso-8859-11", 874},
    {"tis-620", 874},
    {"windows-874", 874},
    {"cp874", 874},
    {"windows-1250", 1250},
    {"cp1250", 1250},
    {"x-cp1250", 1250},
    {"windows-1251", 1251},
    {"cp1251", 1251},
    {"x-cp1251", 1251},
    {"windows-1253", 1253},
    {"cp1253", 1253},
    {"windows-1254", 1254},
    {"cp1254", 1254},
    {"windows-1255", 1255},
    {"cp1255", 1255},
    {"windows-1256", 1256},
    {"cp1256", 1256},
    {"windows-1257", 1257},
    {"cp1257", 1257},
    {"windows-1258", 1258},
    {"cp1258", 1258},
    {"koi8-r", 20866},
    {"koi8", 20866},
    {"cskoi8r", 20866},
    {"ibm866", 866},
    {"cp866", 866},
    {"866", 866},
    {"csibm866", 866},
    {"ibm855", 855},
    {"cp855", 855},
    {"ibm852", 852},
    {"cp852", 852},
    {"ibm850", 850},
    {"cp850", 850},
    {"ibm437", 437},
    {"cp437", 437},
    {"mac-cyrillic", 10007},
    {"x-mac-cyrillic", 10007},
    {"mac-centraleurope", 10029},
    {"x-mac-ce", 10029},
    {"macintosh", 10000},
    {"mac", 10000},
    {"x-mac-roman", 10000},
    {"shift_jis", 932},
    {"shift-jis", 932},
    {"sjis", 932},
    {"x-sjis", 932},
    {"ms_kanji", 932},
    {"csshiftjis", 932},
    {"windows-31j", 932},
    {"cp932", 932},
    {"gbk", 936},
    {"gb2312", 936},
    {"gb18030", 936},
    {"cp936", 936},
    {"x-gbk", 936},
    {"csgb2312", 936},
    {"gb_2312-80", 936},
    {"chinese", 936},
    {"big5", 950},
    {"big5-hkscs", 950},
    {"cn-big5", 950},
    {"x-x-big5", 950},
    {"csbig5", 950},
    {"cp950", 950},
    {"euc-kr", 949},
    {"ks_c_5601-1987", 949},
    {"ks_c_5601-1989", 949},
    {"ksc5601", 949},
    {"korean", 949},
    {"cp949", 949},
    {"windows-949", 949},
    {"uhc", 949}, // what uchardet names EUC-KR text by
    {"csksc56011987", 949},
    {"johab", 1361},
};
} // namespace

// The whole name has to match: "utf-8x" gives 0, not 65001. If a spelling stood in two rows, the
// first would win.
int CodePageFromCharsetName(std::string_view name)
{
    const char* spaces = " \t\r\n\f\v";
    size_t first = name.find_first_not_of(spaces);
    // Empty or nothing but white space. Without this return, substr would get npos as its start
    // and throw std::out_of_range.
    if (first == std::string_view::npos)
        return 0;
    // A character other than a space is known to exist, so the search from the end succeeds. For "
    // utf-8 " the positions are 1 and 5, which leaves 5 - 1 + 1 = 5 characters.
    name = name.substr(first, name.find_last_not_of(spaces) - first + 1);
    std::string key(name);
    // Changes only A to Z, whatever the locale. std::tolower would follow the C locale and is
    // undefined for negative char values, which bytes from 0x80 up can be.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (const CNameEntry& e : names)
        if (key == e.name)
            return e.codePage;
    return 0;
}
} // namespace Charset
