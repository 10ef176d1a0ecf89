/*
 * Keeps the character, paragraph and section properties in force while an RTF file is parsed, as
 * three stacks of property sets that grow and shrink with the groups. AddFormatWords fills the
 * shared word tables and has to run before a reader registers, because Register takes its keywords
 * from them. Each keyword then reaches Apply, which finds its row and changes the top set of its
 * kind. Nested groups share sets until one is written to. Border words hand their target to a
 * separate border reader, so any step that may drop a set also has to clear that target.
 */
#include "rtf/rtfformatreader.h"

#include "rtf/rtfbasereaders.h"
#include "rtf/rtfparser.h"

#include <quillex/errors.h>

namespace Rtf
{
namespace
{
// Constant form of a table row. Fill copies it into the CFormatWord that Apply uses while parsing.
struct CFormatWordRow
{
    const char16_t* word;
    // Picks the branch in Apply, and with it whether a parameter is stored, read as on or off, or
    // ignored.
    TWordHandling handling;
    // Property shared by words that exclude each other, the word itself becoming the value; null
    // when the word is stored under its own name.
    const char16_t* group;
};

// Character words. Accents_, SuperSub_ and Underline_ hold one value at a time, so "super" after
// "sub" leaves just "super". "plain" resets this kind alone. "strike" and "striked" stay separate
// properties, and ReadCharFormat accepts either.
constexpr CFormatWordRow characterWords[] = {
    {u"plain", wkReset, nullptr},
    {u"animtext", wkInteger, nullptr},
    {u"accnone", wkGroupRemove, u"Accents_"},
    {u"accdot", wkGroupSet, u"Accents_"},
    {u"acccomma", wkGroupSet, u"Accents_"},
    {u"acccircle", wkGroupSet, u"Accents_"},
    {u"accunderdot", wkGroupSet, u"Accents_"},
    {u"nosupersub", wkGroupRemove, u"SuperSub_"},
    {u"sub", wkGroupSet, u"SuperSub_"},
    {u"super", wkGroupSet, u"SuperSub_"},
    {u"ul", wkUnderline, u"Underline_"},
    {u"ulnone", wkGroupRemove, u"Underline_"},
    {u"uld", wkGroupSet, u"Underline_"},
    {u"uldash", wkGroupSet, u"Underline_"},
    {u"uldashd", wkGroupSet, u"Underline_"},
    {u"uldashdd", wkGroupSet, u"Underline_"},
    {u"uldb", wkGroupSet, u"Underline_"},
    {u"ulhwave", wkGroupSet, u"Underline_"},
    {u"ulldash", wkGroupSet, u"Underline_"},
    {u"ulth", wkGroupSet, u"Underline_"},
    {u"ulthd", wkGroupSet, u"Underline_"},
    {u"ulthdash", wkGroupSet, u"Underline_"},
    {u"ulthdashd", wkGroupSet, u"Underline_"},
    {u"ulthdashdd", wkGroupSet, u"Underline_"},
    {u"ulthldash", wkGroupSet, u"Underline_"},
    {u"ululdbwave", wkGroupSet, u"Underline_"},
    {u"ulw", wkGroupSet, u"Underline_"},
    {u"ulwave", wkGroupSet, u"Underline_"},
    {u"b", wkOnOff, nullptr},
    {u"caps", wkOnOff, nullptr},
    {u"cb", wkInteger, nullptr},
    {u"cchs", wkInteger, nullptr},
    {u"cf", wkInteger, nullptr},
    {u"charscalex", wkInteger, nullptr},
    {u"cs", wkInteger, nullptr},
    {u"cgrid", wkOnOff, nullptr},
    {u"dn", wkInteger, nullptr},
    {u"embo", wkOnOff, nullptr},
    {u"expnd", wkInteger, nullptr},
    {u"expndtw", wkInteger, nullptr},
    {u"fittext", wkInteger, nullptr},
    {u"f", wkInteger, nullptr},
    {u"fs", wkInteger, nullptr},
    {u"i", wkOnOff, nullptr},
    {u"impr", wkOnOff, nullptr},
    {u"kerning", wkInteger, nullptr},
    {u"langfe", wkInteger, nullptr},
    {u"langfenp", wkInteger, nullptr},
    {u"lang", wkInteger, nullptr},
    {u"langnp", wkInteger, nullptr},
    {u"noproof", wkOnOff, nullptr},
    {u"nosectexpand", wkOnOff, nullptr},
    {u"outl", wkOnOff, nullptr},
    {u"scaps", wkOnOff, nullptr},
    {u"shad", wkOnOff, nullptr},
    {u"strike", wkOnOff, nullptr},
    {u"striked", wkOnOff, nullptr},
    {u"ulc", wkInteger, nullptr},
    {u"up", wkInteger, nullptr},
    {u"v", wkOnOff, nullptr},
    {u"webhidden", wkOnOff, nullptr},
    {u"highlight", wkInteger, nullptr},
    {u"chbrdr", wkBorder, nullptr},
    {u"chshdng", wkInteger, nullptr},
    {u"chcfpat", wkInteger, nullptr},
    {u"chcbpat", wkInteger, nullptr},
    {u"chbghoriz", wkOnOff, nullptr},
    {u"chbgvert", wkOnOff, nullptr},
    {u"chbgfdiag", wkOnOff, nullptr},
    {u"chbgbdiag", wkOnOff, nullptr},
    {u"chbgcross", wkOnOff, nullptr},
    {u"chbgdcross", wkOnOff, nullptr},
    {u"chbgdkhoriz", wkOnOff, nullptr},
    {u"chbgdkvert", wkOnOff, nullptr},
    {u"chbgdkfdiag", wkOnOff, nullptr},
    {u"chbgdkbdiag", wkOnOff, nullptr},
    {u"chbgdkcross", wkOnOff, nullptr},
    {u"chbgdkdcross", wkOnOff, nullptr},
    {u"deleted", wkOnOff, nullptr},
};
// Paragraph words. Alignment, widow control and font alignment are groups in which the last word
// wins. RTF gives one "tx" for each tab stop, with its kind and leader words in front, so the tab
// words are added one after another and not set. ReadBlockFormat later picks the alignment,
// indent, spacing, border and shading words out of this set by these same names.
constexpr CFormatWordRow paragraphWords[] = {
    {u"pard", wkReset, nullptr},
    {u"spv", wkOnOff, nullptr},
    {u"hyphpar", wkOnOff, nullptr},
    {u"keep", wkOnOff, nullptr},
    {u"keepn", wkOnOff, nullptr},
    {u"level", wkInteger, nullptr},
    {u"noline", wkOnOff, nullptr},
    {u"nowidctlpar", wkGroupSet, u"Widow_"},
    {u"widctlpar", wkGroupSet, u"Widow_"},
    {u"outlinelevel", wkInteger, nullptr},
    {u"pagebb", wkOnOff, nullptr},
    {u"sbys", wkOnOff, nullptr},
    {u"s", wkInteger, nullptr},
    {u"yts", wkInteger, nullptr},
    {u"tscfirstrow", wkOnOff, nullptr},
    {u"tsclastrow", wkOnOff, nullptr},
    {u"tscfirstcol", wkOnOff, nullptr},
    {u"tsclastcol", wkOnOff, nullptr},
    {u"tscbandhorzodd", wkOnOff, nullptr},
    {u"tscbandhorzeven", wkOnOff, nullptr},
    {u"tscbandvertodd", wkOnOff, nullptr},
    {u"tscbandverteven", wkOnOff, nullptr},
    {u"tscnwcell", wkOnOff, nullptr},
    {u"tscnecell", wkOnOff, nullptr},
    {u"tscswcell", wkOnOff, nullptr},
    {u"tscsecell", wkOnOff, nullptr},
    {u"qc", wkGroupSet, u"Alignment_"},
    {u"qj", wkGroupSet, u"Alignment_"},
    {u"ql", wkGroupSet, u"Alignment_"},
    {u"qr", wkGroupSet, u"Alignment_"},
    {u"qd", wkGroupSet, u"Alignment_"},
    {u"qk", wkInteger, nullptr},
    {u"qt", wkOnOff, nullptr},
    {u"faauto", wkGroupSet, u"FontAlignment_"},
    {u"fahang", wkGroupSet, u"FontAlignment_"},
    {u"facenter", wkGroupSet, u"FontAlignment_"},
    {u"faroman", wkGroupSet, u"FontAlignment_"},
    {u"favar", wkGroupSet, u"FontAlignment_"},
    {u"fafixed", wkGroupSet, u"FontAlignment_"},
    {u"fi", wkInteger, nullptr},
    {u"cufi", wkInteger, nullptr},
    {u"li", wkInteger, nullptr},
    {u"lin", wkInteger, nullptr},
    {u"culi", wkInteger, nullptr},
    {u"ri", wkInteger, nullptr},
    {u"rin", wkInteger, nullptr},
    {u"curi", wkInteger, nullptr},
    {u"adjustright", wkOnOff, nullptr},
    {u"indmirror", wkOnOff, nullptr},
    {u"sb", wkInteger, nullptr},
    {u"sa", wkInteger, nullptr},
    {u"sbauto", wkInteger, nullptr},
    {u"saauto", wkInteger, nullptr},
    {u"lisb", wkInteger, nullptr},
    {u"lisa", wkInteger, nullptr},
    {u"sl", wkInteger, nullptr},
    {u"slmult", wkInteger, nullptr},
    {u"nosnaplinegrid", wkOnOff, nullptr},
    {u"contextualspace", wkOnOff, nullptr},
    {u"subdocument", wkInteger, nullptr},
    {u"nocwrap", wkOnOff, nullptr},
    {u"nowwrap", wkOnOff, nullptr},
    {u"nooverflow", wkOnOff, nullptr},
    {u"aspalpha", wkOnOff, nullptr},
    {u"aspnum", wkOnOff, nullptr},
    {u"collapsed", wkOnOff, nullptr},
    {u"txbxtwno", wkOnOff, nullptr},
    {u"txbxtwalways", wkOnOff, nullptr},
    {u"txbxtwfirstlast", wkOnOff, nullptr},
    {u"txbxtwfirst", wkOnOff, nullptr},
    {u"txbxtwlast", wkOnOff, nullptr},
    {u"shading", wkInteger, nullptr},
    {u"bghoriz", wkOnOff, nullptr},
    {u"bgvert", wkOnOff, nullptr},
    {u"bgfdiag", wkOnOff, nullptr},
    {u"bgbdiag", wkOnOff, nullptr},
    {u"bgcross", wkOnOff, nullptr},
    {u"bgdcross", wkOnOff, nullptr},
    {u"bgdkhoriz", wkOnOff, nullptr},
    {u"bgdkvert", wkOnOff, nullptr},
    {u"bgdkfdiag", wkOnOff, nullptr},
    {u"bgdkbdiag", wkOnOff, nullptr},
    {u"bgdkcross", wkOnOff, nullptr},
    {u"bgdkdcross", wkOnOff, nullptr},
    {u"cfpat", wkInteger, nullptr},
    {u"cbpat", wkInteger, nullptr},
    {u"absw", wkInteger, nullptr},
    {u"absh", wkInteger, nullptr},
    {u"phmrg", wkOnOff, nullptr},
    {u"phpg", wkOnOff, nullptr},
    {u"phcol", wkOnOff, nullptr},
    {u"posx", wkInteger, nullptr},
    {u"posnegx", wkInteger, nullptr},
    {u"posxc", wkOnOff, nullptr},
    {u"posxi", wkOnOff, nullptr},
    {u"posxo", wkOnOff, nullptr},
    {u"posxr", wkOnOff, nullptr},
    {u"posxl", wkOnOff, nullptr},
    {u"pvmrg", wkOnOff, nullptr},
    {u"pvpg", wkOnOff, nullptr},
    {u"pvpara", wkOnOff, nullptr},
    {u"posy", wkInteger, nullptr},
    {u"posnegy", wkInteger, nullptr},
    {u"posyil", wkOnOff, nullptr},
    {u"posyt", wkOnOff, nullptr},
    {u"posyc", wkOnOff, nullptr},
    {u"posyb", wkOnOff, nullptr},
    {u"posyin", wkOnOff, nullptr},
    {u"posyout", wkOnOff, nullptr},
    {u"abslock", wkOnOff, nullptr},
    {u"nowrap", wkOnOff, nullptr},
    {u"dxfrtext", wkInteger, nullptr},
    {u"dfrmtxtx", wkInteger, nullptr},
    {u"dfrmtxty", wkInteger, nullptr},
    {u"overlay", wkOnOff, nullptr},
    {u"wrapdefault", wkOnOff, nullptr},
    {u"wraparound", wkOnOff, nullptr},
    {u"wraptight", wkOnOff, nullptr},
    {u"wrapthrough", wkOnOff, nullptr},
    {u"dropcapli", wkInteger, nullptr},
    {u"dropcapt", wkInteger, nullptr},
    {u"absnoovrlp", wkInteger, nullptr},
    {u"frmtxlrtb", wkOnOff, nullptr},
    {u"frmtxtbrl", wkOnOff, nullptr},
    {u"frmtxbtlr", wkOnOff, nullptr},
    {u"frmtxlrtbv", wkOnOff, nullptr},
    {u"frmtxtbrlv", wkOnOff, nullptr},
    {u"brdrt", wkBorder, nullptr},
    {u"brdrb", wkBorder, nullptr},
    {u"brdrl", wkBorder, nullptr},
    {u"brdrr", wkBorder, nullptr},
    {u"brdrbtw", wkBorder, nullptr},
    {u"brdrbar", wkBorder, nullptr},
    {u"box", wkBorder, nullptr},
    {u"tx", wkRepeatable, nullptr},
    {u"tqr", wkRepeatable, nullptr},
    {u"tqc", wkRepeatable, nullptr},
    {u"tqdec", wkRepeatable, nullptr},
    {u"tb", wkRepeatable, nullptr},
    {u"tldot", wkRepeatable, nullptr},
    {u"tlmdot", wkRepeatable, nullptr},
    {u"tlhyph", wkRepeatable, nullptr},
    {u"tlul", wkRepeatable, nullptr},
    {u"tlth", wkRepeatable, nullptr},
    {u"tleq", wkRepeatable, nullptr},
};
// Section words. Apart from "sectd" and the four page borders, each row is wkRepeatable, so the
// words are collected and not interpreted. Without groups, nothing here makes words exclude each
// other: "sbkpage" followed by "sbkcol" leaves both in the set.
constexpr CFormatWordRow sectionWords[] = {
    {u"sectd", wkReset, nullptr},
    {u"endnhere", wkRepeatable, nullptr},
    {u"binfsxn", wkRepeatable, nullptr},
    {u"binsxn", wkRepeatable, nullptr},
    {u"ds", wkRepeatable, nullptr},
    {u"sectunlocked", wkRepeatable, nullptr},
    {u"sbknone", wkRepeatable, nullptr},
    {u"sbkcol", wkRepeatable, nullptr},
    {u"sbkpage", wkRepeatable, nullptr},
    {u"sbkeven", wkRepeatable, nullptr},
    {u"sbkodd", wkRepeatable, nullptr},
    {u"cols", wkRepeatable, nullptr},
    {u"colsx", wkRepeatable, nullptr},
    {u"colno", wkRepeatable, nullptr},
    {u"colsr", wkRepeatable, nullptr},
    {u"colw", wkRepeatable, nullptr},
    {u"linebetcol", wkRepeatable, nullptr},
    {u"sftntj", wkRepeatable, nullptr},
    {u"sftnbj", wkRepeatable, nullptr},
    {u"sftnstart", wkRepeatable, nullptr},
    {u"saftnstart", wkRepeatable, nullptr},
    {u"sftnrstpg", wkRepeatable, nullptr},
    {u"sftnrestart", wkRepeatable, nullptr},
    {u"sftnrstcont", wkRepeatable, nullptr},
    {u"saftnrestart", wkRepeatable, nullptr},
    {u"saftnrstcont", wkRepeatable, nullptr},
    {u"sftnnar", wkRepeatable, nullptr},
    {u"sftnnalc", wkRepeatable, nullptr},
    {u"sftnnauc", wkRepeatable, nullptr},
    {u"sftnnrlc", wkRepeatable, nullptr},
    {u"sftnnruc", wkRepeatable, nullptr},
    {u"sftnnchi", wkRepeatable, nullptr},
    {u"sftnnchosung", wkRepeatable, nullptr},
    {u"sftnncnum", wkRepeatable, nullptr},
    {u"sftnndbnum", wkRepeatable, nullptr},
    {u"sftnndbnumd", wkRepeatable, nullptr},
    {u"sftnndbnumt", wkRepeatable, nullptr},
    {u"sftnndbnumk", wkRepeatable, nullptr},
    {u"sftnndbar", wkRepeatable, nullptr},
    {u"sftnnganada", wkRepeatable, nullptr},
    {u"sftnngbnum", wkRepeatable, nullptr},
    {u"sftnngbnumd", wkRepeatable, nullptr},
    {u"sftnngbnuml", wkRepeatable, nullptr},
    {u"sftnngbnumk", wkRepeatable, nullptr},
    {u"sftnnzodiac", wkRepeatable, nullptr},
    {u"sftnnzodiacd", wkRepeatable, nullptr},
    {u"sftnnzodiacl", wkRepeatable, nullptr},
    {u"saftnnar", wkRepeatable, nullptr},
    {u"saftnnalc", wkRepeatable, nullptr},
    {u"saftnnauc", wkRepeatable, nullptr},
    {u"saftnnrlc", wkRepeatable, nullptr},
    {u"saftnnruc", wkRepeatable, nullptr},
    {u"saftnnchi", wkRepeatable, nullptr},
    {u"saftnnchosung", wkRepeatable, nullptr},
    {u"saftnncnum", wkRepeatable, nullptr},
    {u"saftnndbnum", wkRepeatable, nullptr},
    {u"saftnndbnumd", wkRepeatable, nullptr},
    {u"saftnndbnumt", wkRepeatable, nullptr},
    {u"saftnndbnumk", wkRepeatable, nullptr},
    {u"saftnndbar", wkRepeatable, nullptr},
    {u"saftnnganada", wkRepeatable, nullptr},
    {u"saftnngbnum", wkRepeatable, nullptr},
    {u"saftnngbnumd", wkRepeatable, nullptr},
    {u"saftnngbnuml", wkRepeatable, nullptr},
    {u"saftnngbnumk", wkRepeatable, nullptr},
    {u"saftnnzodiac", wkRepeatable, nullptr},
    {u"saftnnzodiacd", wkRepeatable, nullptr},
    {u"saftnnzodiacl", wkRepeatable, nullptr},
    {u"linemod", wkRepeatable, nullptr},
    {u"linex", wkRepeatable, nullptr},
    {u"linestarts", wkRepeatable, nullptr},
    {u"linerestart", wkRepeatable, nullptr},
    {u"lineppage", wkRepeatable, nullptr},
    {u"linecont", wkRepeatable, nullptr},
    {u"pgwsxn", wkRepeatable, nullptr},
    {u"pghsxn", wkRepeatable, nullptr},
    {u"marglsxn", wkRepeatable, nullptr},
    {u"margrsxn", wkRepeatable, nullptr},
    {u"margtsxn", wkRepeatable, nullptr},
    {u"margbsxn", wkRepeatable, nullptr},
    {u"guttersxn", wkRepeatable, nullptr},
    {u"margmirsxn", wkRepeatable, nullptr},
    {u"lndscpsxn", wkRepeatable, nullptr},
    {u"titlepg", wkRepeatable, nullptr},
    {u"headery", wkRepeatable, nullptr},
    {u"footery", wkRepeatable, nullptr},
    {u"pgnstarts", wkRepeatable, nullptr},
    {u"pgncont", wkRepeatable, nullptr},
    {u"pgnrestart", wkRepeatable, nullptr},
    {u"pgnx", wkRepeatable, nullptr},
    {u"pgny", wkRepeatable, nullptr},
    {u"pgndec", wkRepeatable, nullptr},
    {u"pgnucrm", wkRepeatable, nullptr},
    {u"pgnlcrm", wkRepeatable, nullptr},
    {u"pgnucltr", wkRepeatable, nullptr},
    {u"pgnlcltr", wkRepeatable, nullptr},
    {u"pgnbidia", wkRepeatable, nullptr},
    {u"pgnbidib", wkRepeatable, nullptr},
    {u"pgnchosung", wkRepeatable, nullptr},
    {u"pgncnum", wkRepeatable, nullptr},
    {u"pgndbnum", wkRepeatable, nullptr},
    {u"pgndbnumd", wkRepeatable, nullptr},
    {u"pgndbnumt", wkRepeatable, nullptr},
    {u"pgndbnumk", wkRepeatable, nullptr},
    {u"pgndecd", wkRepeatable, nullptr},
    {u"pgnganada", wkRepeatable, nullptr},
    {u"pgngbnum", wkRepeatable, nullptr},
    {u"pgngbnumd", wkRepeatable, nullptr},
    {u"pgngbnuml", wkRepeatable, nullptr},
    {u"pgngbnumk", wkRepeatable, nullptr},
    {u"pgnzodiac", wkRepeatable, nullptr},
    {u"pgnzodiacd", wkRepeatable, nullptr},
    {u"pgnzodiacl", wkRepeatable, nullptr},
    {u"pgnhindia", wkRepeatable, nullptr},
    {u"pgnhindib", wkRepeatable, nullptr},
    {u"pgnhindic", wkRepeatable, nullptr},
    {u"pgnhindid", wkRepeatable, nullptr},
    {u"pgnthaia", wkRepeatable, nullptr},
    {u"pgnthaib", wkRepeatable, nullptr},
    {u"pgnthaic", wkRepeatable, nullptr},
    {u"pgnvieta", wkRepeatable, nullptr},
    {u"pgnid", wkRepeatable, nullptr},
    {u"pgnhn", wkRepeatable, nullptr},
    {u"pgnhnsh", wkRepeatable, nullptr},
    {u"pgnhnsp", wkRepeatable, nullptr},
    {u"pgnhnsc", wkRepeatable, nullptr},
    {u"pgnhnsm", wkRepeatable, nullptr},
    {u"pgnhnsn", wkRepeatable, nullptr},
    {u"vertalt", wkRepeatable, nullptr},
    {u"vertalb", wkRepeatable, nullptr},
    {u"vertalc", wkRepeatable, nullptr},
    {u"vertalj", wkRepeatable, nullptr},
    {u"rtlsect", wkRepeatable, nullptr},
    {u"ltrsect", wkRepeatable, nullptr},
    {u"horzsect", wkRepeatable, nullptr},
    {u"vertsect", wkRepeatable, nullptr},
    {u"stextflow", wkRepeatable, nullptr},
    {u"pgbrdrt", wkPageBorder, nullptr},
    {u"pgbrdrb", wkPageBorder, nullptr},
    {u"pgbrdrl", wkPageBorder, nullptr},
    {u"pgbrdrr", wkPageBorder, nullptr},
    {u"brdrart", wkRepeatable, nullptr},
    {u"pgbrdropt", wkRepeatable, nullptr},
    {u"sectexpand", wkRepeatable, nullptr},
    {u"sectlinegrid", wkRepeatable, nullptr},
    {u"sectdefaultcl", wkRepeatable, nullptr},
    {u"sectspecifycl", wkRepeatable, nullptr},
    {u"sectspecifyl", wkRepeatable, nullptr},
    {u"sectspecifygenN", wkRepeatable, nullptr},
};

// Words of one kind in table order, with a map from the name to the position. The two have to be
// filled and cleared together, since Apply uses the number from the map as an index into the array
// without a further check.
struct CFormatTable
{
    Korv::CArray<CFormatWord> words;
    Korv::CHashMap<Korv::CUnicodeString, int> index; // word to its place in words
};

CFormatTable& FormatTable(TFormatKind kind)
{
    // One set of tables for the whole process, shared by all readers. TFormatKind is the index, so
    // its three values have to be 0, 1 and 2.
    static CFormatTable tables[3];
    return tables[kind];
}

template <size_t N> void Fill(TFormatKind kind, const CFormatWordRow (&rows)[N])
{
    CFormatTable& table = FormatTable(kind);
    for (const CFormatWordRow& row : rows)
    {
        // The size before Add is the position the new word is about to get: the first row goes in
        // as 0, the second as 1. Swapping these two lines would make each index one too high.
        table.index.SetAt(row.word, table.words.GetSize());
        table.words.Add(CFormatWord{row.word, row.handling, row.group ? row.group : u""});
    }
}
} // namespace

// Fill appends, so a second call without RemoveFormatWords in between would list each word twice
// in GetFormatWords.
void AddFormatWords()
{
    Fill(FK_Character, characterWords);
    Fill(FK_Paragraph, paragraphWords);
    Fill(FK_Section, sectionWords);
}

// May run only when no reader is still parsing: Apply looks words up for each event, and a word no
// longer in the table is an internal error there.
void RemoveFormatWords()
{
    for (TFormatKind kind : {FK_Character, FK_Paragraph, FK_Section})
    {
        FormatTable(kind).words.RemoveAll();
        FormatTable(kind).index.RemoveAll();
    }
}

const Korv::CArray<CFormatWord>& GetFormatWords(TFormatKind kind)
{
    return FormatTable(kind).words;
}

CFormatReader::CFormatReader()
{
    // The bottom set of each stack belongs to no group. It is never popped, and it is what
    // "plain", "pard" and "sectd" go back to.
    for (auto& stack : m_stacks)
        stack.Add(std::make_shared<CPropertySet>());
}

// Use this for every change to a top set; writing through the stack directly could alter the sets
// of enclosing groups as well.
CPropertySet& CFormatReader::Current(TFormatKind kind)
{
    std::shared_ptr<CPropertySet>& set = m_stacks[kind].Last();
    // A count above 1 means that an enclosing group or the bottom of the stack holds the same set.
    // The top entry then gets a copy of its own, and the others keep the old one. A second write
    // in the same group finds a count of 1 and copies nothing.
    if (set.use_count() > 1)
        set = std::make_shared<CPropertySet>(*set);
    return *set;
}

CFormatReader::~CFormatReader() = default;

void CFormatReader::Bind(CParser& parser)
{
    // The border reader has to be registered with this parser beforehand. The handlers below use
    // the pointer without testing it, so its absence is caught here.
    m_borderReader = FindBorderReader(parser);
    if (!m_borderReader)
        KORV_INTERNAL_ERROR();
}

void CFormatReader::Register(CParser& parser)
{
    Bind(parser);
    parser.AddHandler(CHandlerKey(ET_GroupStart), this, &CFormatReader::OnGroupOpen);
    parser.AddHandler(CHandlerKey(ET_GroupEnd), this, &CFormatReader::OnGroupClose);
    using THandler = void (CFormatReader::*)(const CHandlerKey&, CParser&);
    // Indexed by TFormatKind, so the order has to match the character, paragraph and section
    // values.
    const THandler handlers[] = {&CFormatReader::OnCharacterWord, &CFormatReader::OnParagraphWord,
                                 &CFormatReader::OnSectionWord};
    // Subscribes to each word in the tables. With empty tables the loop does nothing and no error
    // is raised: the file would be parsed with none of its formatting words handled here.
    for (TFormatKind kind : {FK_Character, FK_Paragraph, FK_Section})
        for (const CFormatWord& w : GetFormatWords(kind))
            parser.AddHandler(CHandlerKey(ET_ControlWord, w.word), this, handlers[kind]);
}

void CFormatReader::OnGroupOpen(const CHandlerKey&, CParser&)
{
    // Counts what copying all three top sets would cost, even though they are usually shared,
    // because each may still be copied at the first write in the group. With 12, 5 and 3
    // properties the group counts as 20.
    int copied = 0;
    for (const auto& stack : m_stacks)
        copied += stack.Last()->Count();
    // Limits what all open groups together could copy, so deep nesting with large sets ends in a
    // corrupt-file error and not in exhausted memory. Subtracting from the limit avoids the
    // overflow that adding to the total could cause. The test comes before any push, so a refused
    // group leaves the stacks and counts as they were.
    if (copied > maxCopiedProperties - m_copiedTotal)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    // A border being read still takes words into the set it began in, which must stay that
    // group's own.
    const bool copy = m_borderReader->HasTarget();
    // The usual case pushes the same pointer again, which makes opening a group cheap; Current
    // separates the sets later if the group changes anything.
    for (auto& stack : m_stacks)
        stack.Add(copy ? std::make_shared<CPropertySet>(*stack.Last()) : stack.Last());
    // Remembered for each group, since the sets may have grown by the time it closes and a fresh
    // count would no longer match what was added.
    m_copiedCounts.Add(copied);
    m_copiedTotal += copied;
}

void CFormatReader::OnGroupClose(const CHandlerKey&, CParser&)
{
    for (auto& stack : m_stacks)
    {
        // Keeps the bottom set in place. The three stacks always have the same depth, so a close
        // without an open fails on the first one, before anything has been popped.
        if (stack.GetSize() < 2)
            KORV_INTERNAL_ERROR();
        stack.Pop();
    }
    // Gives back this group's share, so the limit applies to groups open at the same time and not
    // to the number of groups in the file.
    m_copiedTotal -= m_copiedCounts.Pop();
    // The target is a plain pointer into a set, and the pop may have destroyed that set. It is
    // cleared on every close, so a border definition does not continue past the end of a group.
    m_borderReader->ClearTarget();
}

void CFormatReader::OnCharacterWord(const CHandlerKey& event, CParser&)
{
    Apply(FK_Character, event);
}

void CFormatReader::OnParagraphWord(const CHandlerKey& event, CParser&)
{
    Apply(FK_Paragraph, event);
}

void CFormatReader::OnSectionWord(const CHandlerKey& event, CParser&)
{
    Apply(FK_Section, event);
}

// Carries out one word on the top set of its kind. The kind comes from the handler that was
// called, so the name is looked up in that one table.
void CFormatReader::Apply(TFormatKind kind, const CHandlerKey& event)
{
    const CFormatTable& table = FormatTable(kind);
    // Register subscribed to words from this same table, so a miss means that the table changed
    // since then, not that the input is bad.
    const int* place = table.index.FindValue(event.keyword);
    if (!place)
        KORV_INTERNAL_ERROR();
    const CFormatWord& w = table.words[*place];
    auto& stack = m_stacks[kind];
    // Handled ahead of Current, which might copy a shared set just for it to be thrown away here.
    if (w.handling == wkReset)
    {
        // At the bottom level the top set is already the one a reset goes back to, so there is
        // nothing to do.
        if (stack.GetSize() > 1)
        {
            // Shares the bottom set and does not copy it; the next write goes through Current and
            // separates them. The set replaced here may be freed by this assignment.
            stack.Last() = stack[0];
            // The border being read may have been in this set: its words go nowhere now.
            m_borderReader->ClearTarget();
        }
        return;
    }
    // Makes the set private to this group before the switch, so each branch can change it in
    // place, and so the border branch can hand out its address.
    CPropertySet& set = Current(kind);
    // An integer word without a parameter is stored as -1. For "cf" this later reads as noColor,
    // and for a shading percentage it is clamped to 0.
    const std::int32_t parameter = event.hasParameter ? event.parameter : -1;
    switch (w.handling)
    {
    // Not reached, because resets have returned above.
    case wkReset:
        break;
    case wkInteger:
        set.Set(w.word, CValue(parameter));
        break;
    case wkOnOff:
        // Only an explicit 0 switches the property off: "b0" removes it, while "b" and "b1" both
        // store a flag. Readers therefore test with Has and never look at a value.
        if (event.hasParameter && event.parameter == 0)
            set.Remove(w.word);
        else
            set.Set(w.word, CValue());
        break;
    case wkUnderline:
        // Plain "ul" works like an on/off word but acts on the whole group: "ul0" also ends a
        // double underline that "uldb" began.
        if (event.hasParameter && event.parameter == 0)
            set.Remove(w.group);
        else
            set.Set(w.group, CValue(w.word));
        break;
    case wkGroupSet:
        // Stores the word itself as the value, replacing what the group held: after "ql" and "qc",
        // Alignment_ is "qc".
        set.Set(w.group, CValue(w.word));
        break;
    case wkGroupRemove:
        // Words such as "ulnone" and "nosupersub" are not stored; leaving the group property out
        // is what says that there is no effect.
        set.Remove(w.group);
        break;
    case wkRepeatable:
        // Goes through Add where the single words use Set. A missing parameter is kept as a flag
        // and not as -1, so "titlepg" and a word with a real number stay distinct.
        set.Add(w.word, event.hasParameter ? CValue(event.parameter) : CValue());
        break;
    case wkBorder:
    case wkPageBorder:
    {
        // The braces matter: with parentheses, C++ would read this line as the declaration of a
        // function and not of a variable.
        CValue border{CBorderProperty()};
        // Either way the border begins empty, so "brdrt" starts a new definition and does not add
        // to an earlier one. Page borders are added like the other section words.
        if (w.handling == wkBorder)
            set.Set(w.word, border);
        else
            set.Add(w.word, border);
        // The border reader is about to be pointed at this entry by name, so the set has to give
        // back a border under it.
        if (set.Get(w.word).GetType() != VT_Border)
            KORV_INTERNAL_ERROR();
        // The border words that follow, such as "brdrs", go into this entry through the border
        // reader. It keeps the address of the set, which is why a group close or a reset clears
        // the target and a group opened meanwhile gets copies.
        m_borderReader->SetTarget(&set, w.word);
        break;
    }
    }
}

CFormatReader* FindFormatReader(const CParser& parser)
{
    // Found through its handler for group starts, so a reader on which only Bind was called is not
    // found by this.
    return parser.FindReader<CFormatReader>(CHandlerKey(ET_GroupStart));
}
} // namespace Rtf
