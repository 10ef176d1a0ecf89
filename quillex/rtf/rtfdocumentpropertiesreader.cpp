/*
 * Keeps document-level and header control words as plain name and value pairs. Two fixed tables
 * are copied into shared word lists by AddDocumentPropertyWords; RegisterHandlers then hooks one
 * handler per listed word into the parser, and each event is appended to one of two property sets.
 * The lists must therefore be filled before a reader registers, since a reader that registers on
 * empty lists collects nothing. The collected sets belong to the single reader, while the word
 * lists are shared by all of them.
 */
#include "rtf/rtfdocumentpropertiesreader.h"

#include "rtf/rtfbasereaders.h"
#include "rtf/rtfparser.h"

namespace Rtf
{
namespace
{
// These words go to the header settings, the ones in the next table to the document properties. A
// word should stand in one table only, or one occurrence in the input would be kept in both sets.
constexpr const char16_t* headerWords[] = {u"ansi",      u"ansicpg",   u"mac",       u"pc",      u"pca",
                                           u"stshfdbch", u"stshfloch", u"stshfhich", u"stshfbi", u"deff",
                                           u"deflang",   u"deflangfe", u"adeflang"};
// RTF control words are case-sensitive, so an entry needs the exact spelling of the file, capitals
// included. A word added here is collected without further code, because RegisterHandlers walks
// the whole list.
constexpr const char16_t* documentWords[] = {
    u"deftab",
    u"hyphhotz",
    u"hyphconsec",
    u"hyphcaps",
    u"hyphauto",
    u"linestart",
    u"fracwidth",
    u"makebackup",
    u"defformat",
    u"psover",
    u"doctemp",
    u"windowcaption",
    u"doctype",
    u"fromtext",
    u"fromhtml",
    u"horzdoc",
    u"vertdoc",
    u"jcompress",
    u"jexpand",
    u"lnongrid",
    u"themelang",
    u"themelangfe",
    u"themelangcs",
    u"ilfomacatclnup",
    u"relyonvml",
    u"validatexml",
    u"donotembedsysfont",
    u"donotembedlingdata",
    u"showplaceholdtext",
    u"trackmoves",
    u"trackformatting",
    u"ignoremixedcontent",
    u"saveinvalidxml",
    u"showxmlerrors",
    u"stylelocktheme",
    u"stylelockqfset",
    u"usenormstyforlist",
    u"stylesortmethod",
    u"readonlyrecommended",
    u"saveprevpict",
    u"viewkind",
    u"viewscale",
    u"viewzk",
    u"viewbksp",
    u"fet",
    u"endnotes",
    u"enddoc",
    u"ftntj",
    u"ftnbj",
    u"aendnotes",
    u"aenddoc",
    u"aftnbj",
    u"aftntj",
    u"ftnstart",
    u"aftnstart",
    u"ftnrstpg",
    u"ftnrestart",
    u"ftnrstcont",
    u"aftnrestart",
    u"aftnrstcont",
    u"ftnnar",
    u"ftnnalc",
    u"ftnnauc",
    u"ftnnrlc",
    u"ftnnruc",
    u"ftnnchi",
    u"ftnnchosung",
    u"ftnncnum",
    u"ftnndbnum",
    u"ftnndbnumd",
    u"ftnndbnumt",
    u"ftnndbnumk",
    u"ftnndbar",
    u"ftnnganada",
    u"ftnngbnum",
    u"ftnngbnumd",
    u"ftnngbnuml",
    u"ftnngbnumk",
    u"ftnnzodiac",
    u"ftnnzodiacd",
    u"ftnnzodiacl",
    u"aftnnar",
    u"aftnnalc",
    u"aftnnauc",
    u"aftnnrlc",
    u"aftnnruc",
    u"aftnnchi",
    u"aftnnchosung",
    u"aftnncnum",
    u"aftnndbnum",
    u"aftnndbnumd",
    u"aftnndbnumt",
    u"aftnndbnumk",
    u"aftnndbar",
    u"aftnnganada",
    u"aftnngbnum",
    u"aftnngbnumd",
    u"aftnngbnuml",
    u"aftnngbnumk",
    u"aftnnzodiac",
    u"aftnnzodiacd",
    u"aftnnzodiacl",
    u"paperw",
    u"paperh",
    u"psz",
    u"margl",
    u"margr",
    u"margt",
    u"margb",
    u"facingp",
    u"gutter",
    u"rtlgutter",
    u"gutterprl",
    u"margmirror",
    u"landscape",
    u"pgnstart",
    u"widowctrl",
    u"twoonone",
    u"bookfold",
    u"bookfoldrev",
    u"bookfoldsheets",
    u"linkstyles",
    u"notabind",
    u"wraptrsp",
    u"prcolbl",
    u"noextrasprl",
    u"nocolbal",
    u"cvmme",
    u"sprstsp",
    u"sprsspbf",
    u"otblrul",
    u"transmf",
    u"swpbdr",
    u"brkfrm",
    u"sprslnsp",
    u"subfontbysize",
    u"truncatefontheight",
    u"truncex",
    u"bdbfhdr",
    u"dntblnsbdb",
    u"expshrtn",
    u"lytexcttp",
    u"lytprtmet",
    u"msmcap",
    u"nolead",
    u"nospaceforul",
    u"noultrlspc",
    u"noxlattoyen",
    u"oldlinewrap",
    u"sprsbsp",
    u"sprstsm",
    u"wpjst",
    u"wpsp",
    u"wptab",
    u"splytwnine",
    u"ftnlytwnine",
    u"htmautsp",
    u"useltbaln",
    u"alntblind",
    u"lytcalctblwd",
    u"lyttblrtgr",
    u"oldas",
    u"lnbrkrule",
    u"bdrrlswsix",
    u"nolnhtadjtbl",
    u"ApplyBrkRules",
    u"rempersonalinfo",
    u"snapgridtocell",
    u"wrppunct",
    u"asianbrkrule",
    u"nobrkwrptbl",
    u"toplinepunct",
    u"viewnobound",
    u"donotshowmarkup",
    u"donotshowcomments",
    u"donotshowinsdel",
    u"donotshowprops",
    u"allowfieldendsel",
    u"nocompatoptions",
    u"nogrowautofit",
    u"newtblstyruls",
    u"nouicompat",
    u"nofeaturethrottle",
    u"forceupgrade",
    u"noafcnsttbl",
    u"noindnmbrts",
    u"felnbrelev",
    u"indrlsweleven",
    u"nocxsptable",
    u"notcvasp",
    u"notvatxbx",
    u"spltpgpar",
    u"hwelev",
    u"afelev",
    u"cachedcolbal",
    u"utinl",
    u"notbrkcnstfrctbl",
    u"krnprsnet",
    u"usexform",
    u"formprot",
    u"allprot",
    u"formshade",
    u"formdisp",
    u"printdata",
    u"revprot",
    u"revisions",
    u"revprop",
    u"revbar",
    u"readprot",
    u"annotprot",
    u"stylelock",
    u"stylelockenforced",
    u"stylelockbackcomp",
    u"autofmtoverride",
    u"enforceprot",
    u"protlevel",
    u"tsd",
    u"rtldoc",
    u"ltrdoc",
    u"cts",
    u"jsksu",
    u"ksulang",
    u"nojkernpunct",
    u"dghspace",
    u"dgvspace",
    u"dghorigin",
    u"dgvorigin",
    u"dghshow",
    u"dgvshow",
    u"dgsnap",
    u"dgmargin",
    u"snaptogridincell",
    u"grfdocevents",
    u"pgbrdrhead",
    u"pgbrdrfoot",
    u"pgbrdrsnap",
};

Korv::CArray<Korv::CUnicodeString>& HeaderWords()
{
    // A function-local static is built on first use, so the list does not depend on the order in
    // which static objects of different source files are initialised.
    static Korv::CArray<Korv::CUnicodeString> words;
    return words;
}

Korv::CArray<Korv::CUnicodeString>& DocumentWords()
{
    static Korv::CArray<Korv::CUnicodeString> words;
    return words;
}

// Every occurrence is kept, a parameter as an integer and a bare word as a flag.
void Append(CPropertySet& set, const CHandlerKey& event)
{
    // "\margl1440" is stored as margl with the integer 1440, and "\facingp" as facingp with an
    // empty value. Add is used so that a second "\margl" becomes a second entry behind the first.
    set.Add(event.keyword, event.hasParameter ? CValue(event.parameter) : CValue());
}
} // namespace

// The reference stays valid for the life of the program, but its content changes: the list is
// empty before AddDocumentPropertyWords and again after RemoveDocumentPropertyWords.
const Korv::CArray<Korv::CUnicodeString>& GetHeaderWords()
{
    return HeaderWords();
}

const Korv::CArray<Korv::CUnicodeString>& GetDocumentWords()
{
    return DocumentWords();
}

// Appends without looking at what is there. A second call without a removal in between would list
// each word twice, and RegisterHandlers would then add two handlers for it.
void AddDocumentPropertyWords()
{
    for (const char16_t* w : headerWords)
        HeaderWords().Add(w);
    for (const char16_t* w : documentWords)
        DocumentWords().Add(w);
}

void RemoveDocumentPropertyWords()
{
    // Both lists are emptied, so a later AddDocumentPropertyWords starts afresh. Handlers that a
    // parser already holds are not touched here.
    DocumentWords().RemoveAll();
    HeaderWords().RemoveAll();
}

void CDocumentPropertiesReader::RegisterHandlers(CParser& parser)
{
    // The order of registration is a precondition that is checked, not arranged: without a border
    // reader on the parser this is an internal error, raised before any handler is added.
    if (!FindBorderReader(parser))
        KORV_INTERNAL_ERROR();
    // The parser is handed this reader's address with every word, so the reader has to stay alive
    // for as long as the parser can deliver events.
    for (const Korv::CUnicodeString& word : GetDocumentWords())
        parser.AddHandler(CHandlerKey(ET_ControlWord, word), this,
                          &CDocumentPropertiesReader::OnDocumentWord);
    for (const Korv::CUnicodeString& word : GetHeaderWords())
        parser.AddHandler(CHandlerKey(ET_ControlWord, word), this, &CDocumentPropertiesReader::OnHeaderWord);
}

void CDocumentPropertiesReader::OnDocumentWord(const CHandlerKey& event, CParser&)
{
    // Within each of the two sets the entries stand in the order of the input; how header and
    // document words were mixed with each other is not recorded.
    Append(m_documentProperties, event);
}

void CDocumentPropertiesReader::OnHeaderWord(const CHandlerKey& event, CParser&)
{
    Append(m_headerSettings, event);
}
} // namespace Rtf
