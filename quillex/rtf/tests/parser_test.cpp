/*
 * Runs the RTF parser over small inputs held in memory and checks the events, errors and handler
 * calls that come out. The table-driven cases go through Trace, which records events as strings;
 * other tests register probe objects with a parser and compare what these logged. CWordProbe and
 * CProbe write to a vector declared in the test, so it has to outlive them. Damaged input is
 * expected to raise a check or a file error, while wrong use of the parser's interface is expected
 * to raise an internal error.
 */
#include "rtftestsupport.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace
{
using Rtf::CHandlerKey;
using Rtf::CParser;
using Strings = std::vector<std::string>;

// Parses one whole document with a parser of its own and returns the recorded events. With listen
// set, control words show up in the trace as kind 2; without it they are left out, apart from
// those named in words.
Strings Trace(const std::string& rtf, bool listen, const std::vector<std::u16string>& words = {})
{
    RtfTest::CMemoryInput in(rtf);
    CParser parser;
    RtfTest::CTrace trace;
    // Registration has to come before Parse, as events are recorded while the input is being read.
    trace.RegisterAll(parser, listen, words);
    parser.Parse(&in.file, nullptr);
    return trace.events;
}

// One row of the golden table. The default for words lets a row that asks for no particular
// control word end after its events.
struct CTraceCase
{
    std::string rtf;
    bool listen;
    Strings events;
    std::vector<std::u16string> words = {};
};

// Kind:keyword:parameter; "0::-1" a group start, "1::-1" a group end, 3 text, 4 a paragraph end.
const CTraceCase traceCases[] = {
    {"{\\rtf1 Hello\\par}", true, {"0::-1", "2:rtf:1", "3:Hello:-1", "2:par:-1", "4::-1", "1::-1"}},
    {"{\\rtf1 a\\b b}", true, {"0::-1", "2:rtf:1", "3:a:-1", "2:b:-1", "3:b:-1", "1::-1"}},
    {"{\\rtf1\\b0\\fs24 x}", true, {"0::-1", "2:rtf:1", "2:b:0", "2:fs:24", "3:x:-1", "1::-1"}},
    // Code pages of the document and of fonts.
    {"{\\rtf1\\ansicpg1251 \\'c0}", false, {"0::-1", "3:U+0410:-1", "1::-1"}},
    {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f1\\fcharset0 A;}}\\f1 \\'c0}", false,
     {"0::-1", "0::-1", "0::-1", "1::-1", "1::-1", "3:U+00C0:-1", "1::-1"}},
    {"{\\rtf1\\ansi \\'c0}", false, {"0::-1", "3:U+00C0:-1", "1::-1"}},
    {"{\\rtf1\\ansicpg \\'c0}", false, {"0::-1", "3:U+00C0:-1", "1::-1"}},
    {"{\\rtf1\\ansicpg77777 \\'c0}", false, {"0::-1", "3:U+00C0:-1", "1::-1"}},
    {"{\\rtf1\\mac \\'8e}", false, {"0::-1", "3:U+00E9:-1", "1::-1"}},
    {"{\\rtf1\\pc \\'82}", false, {"0::-1", "3:U+00E9:-1", "1::-1"}},
    {"{\\rtf1\\f1\\fcharset99\\'c0}", false, {"0::-1", "3:U+00C0:-1", "1::-1"}},
    {"{\\rtf1\\f2\\cpg1251\\'c0}", false, {"0::-1", "3:U+0410:-1", "1::-1"}},
    {"{\\rtf1\\f2\\cpg1251\\fcharset0\\'c0}", false, {"0::-1", "3:U+00C0:-1", "1::-1"}},
    {"{\\rtf1\\f2\\fcharset0\\cpg1251\\'c0}", false, {"0::-1", "3:U+00C0:-1", "1::-1"}},
    {"{\\rtf1\\f3\\fcharset2\\'b7\\'10 }", false, {"0::-1", "3:U+F0B7U+0010U+F020:-1", "1::-1"}},
    {"{\\rtf1\\f4\\fcharset128\\'82\\'a0}", false, {"0::-1", "3:U+3042:-1", "1::-1"}},
    {"{\\rtf1\\deff1\\f1\\fcharset204\\plain\\'c0}", false, {"0::-1", "3:U+0410:-1", "1::-1"}},
    {"{\\rtf1\\f1\\fcharset204\\'c0\\plain\\'c0}", false, {"0::-1", "3:U+0410:-1", "3:U+00C0:-1", "1::-1"}},
    {"{\\rtf1\\f1\\fcharset204{\\f2\\'c0}\\'c0}", false,
     {"0::-1", "0::-1", "3:U+00C0:-1", "1::-1", "3:U+0410:-1", "1::-1"}},
    // Unicode escapes and their fallbacks.
    {"{\\rtf1\\uc1\\u8364?}", false, {"0::-1", "3:U+20AC:-1", "1::-1"}},
    {"{\\rtf1\\uc2\\u8364\\'80\\'81}", false, {"0::-1", "3:U+20AC:-1", "1::-1"}},
    {"{\\rtf1\\uc3\\u8364{x}}", false, {"0::-1", "3:U+20AC:-1", "0::-1", "3:x:-1", "1::-1", "1::-1"}},
    {"{\\rtf1\\uc0\\u8364?}", false, {"0::-1", "3:U+20AC?:-1", "1::-1"}},
    {"{\\rtf1\\uc-1\\u8364?}", false, {"0::-1", "3:U+20AC?:-1", "1::-1"}},
    {"{\\rtf1\\u-10\\'3f}", false, {"0::-1", "3:U+FFF6:-1", "1::-1"}},
    {"{\\rtf1{\\uc0 a}\\u8364?b}", false, {"0::-1", "0::-1", "3:a:-1", "1::-1", "3:U+20ACb:-1", "1::-1"}},
    {"{\\rtf1\\u8364\\bin2 {}y}", false, {"0::-1", "3:U+20ACy:-1", "1::-1"}},
    {"{\\rtf1\\u0 x\\u}", false, {"0::-1", "3::-1", "1::-1"}},
    // Special characters and text words.
    {"{\\rtf1 a\\'00b}", false, {"0::-1", "3:ab:-1", "1::-1"}},
    {"{\\rtf1\\~\\-\\_\\line\\tab\\emdash\\zwnj\\\\\\{\\}}", false,
     {"0::-1", "3:U+00A0U+2027U+2011U+000AU+0009U+2014U+200C\\{}:-1", "1::-1"}},
    {"{\\rtf1 a\\\nb\\\r\nc}", false, {"0::-1", "3:a:-1", "4::-1", "3:b:-1", "3:c:-1", "1::-1"}},
    // Ignorable destinations.
    {"{\\rtf1{\\*\\unknownword text}z}", false, {"0::-1", "0::-1", "1::-1", "3:z:-1", "1::-1"}},
    {"{\\rtf1{\\*\\unknownword text}z}", true,
     {"0::-1", "2:rtf:1", "0::-1", "2:*:-1", "2:unknownword:-1", "3:text:-1", "1::-1", "3:z:-1", "1::-1"}},
    {"{\\rtf1{\\*\\bkmkstart x}}", false, {"0::-1", "0::-1", "2:bkmkstart:-1", "3:x:-1", "1::-1", "1::-1"},
     {u"bkmkstart"}},
    {"{\\rtf1{\\* x}}", false, {"0::-1", "0::-1", "3: x:-1", "1::-1", "1::-1"}},
    // Skipped destinations and binary data.
    {"{\\rtf1{\\pict\\bin4 {}{}abc}x}", false, {"0::-1", "0::-1", "1::-1", "3:x:-1", "1::-1"}},
    {"{\\rtf1{\\*\\x\\bin1 }}x}", false, {"0::-1", "0::-1", "1::-1", "3:x:-1", "1::-1"}},
    {"{\\rtf1\\bin3 }{}x}", true, {"0::-1", "2:rtf:1", "2:bin:3", "3:x:-1", "1::-1"}},
    {"{\\rtf1\\bin-5 ab}", false, {"0::-1", "3:ab:-1", "1::-1"}},
    {"{\\rtf1\\bin ab}", false, {"0::-1", "3:ab:-1", "1::-1"}},
    {"{\\rtf1{\\pict\\bin-5 }x}", false, {"0::-1", "0::-1", "1::-1", "3:x:-1", "1::-1"}},
    {"{\\rtf1\\uc1000000\\u8364 abc}", false, {"0::-1", "3:U+20AC:-1", "1::-1"}},
    // Bytes after the outer group are not read.
    {"{\\rtf1 a}b{", false, {"0::-1", "3:a:-1", "1::-1"}},
};

TEST(RtfParser, GoldenTraces)
{
    // Trace builds a new parser per row, so a code page, font or fallback count set by one row
    // cannot reach the next. The input is printed on failure because rows have no names.
    for (const CTraceCase& c : traceCases)
        EXPECT_EQ(Trace(c.rtf, c.listen, c.words), c.events) << c.rtf;
}

// Runs in a process of its own under ru_RU (the locale's pages are taken once per process).
TEST(RtfParserRussianLocale, CodePageZeroAndTheDefaultAreTheLocalesPage)
{
    // The environment variable is the switch: an ordinary run skips, since its locale would map
    // the bytes below to other characters.
    if (!std::getenv("QUILLEX_RTF_RUSSIAN_RUN"))
        GTEST_SKIP() << "runs under ru_RU only";
    // Four ways to end up without a page of the document's own: \ansi alone, nothing at all,
    // character set 1, and the unknown page 77777. Each falls back to the locale's page, where C0
    // is U+0410; the golden table expects U+00C0 for the first and last under its own locale.
    for (const char* rtf : {"{\\rtf1\\ansi \\'c0}", "{\\rtf1 \\'c0}", "{\\rtf1\\f1\\fcharset1\\'c0}",
                            "{\\rtf1\\ansicpg77777 \\'c0}"})
        EXPECT_EQ(Trace(rtf, false), (Strings{"0::-1", "3:U+0410:-1", "1::-1"})) << rtf;
    // Character set 255 takes another page of the locale than the four inputs above: here it is
    // byte 80, not C0, that becomes U+0410.
    EXPECT_EQ(Trace("{\\rtf1\\f1\\fcharset255\\'80}", false), (Strings{"0::-1", "3:U+0410:-1", "1::-1"}));
}

// Separates two kinds of failure: input that does not begin as an RTF document raises a check, and
// input that begins properly but stops too soon raises the end-of-file error.
TEST(RtfParser, DamagedStartsAndEnds)
{
    // A byte before the first brace, a first word other than \rtf, and a second group opened
    // before \rtf.
    for (const char* rtf : {"x{\\rtf1}", "{\\x1}", "{{\\rtf1}}"})
    {
        RtfTest::CMemoryInput in(rtf);
        CParser parser;
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { parser.Parse(&in.file, nullptr); })) << rtf;
    }
    // The binary lengths are the largest 32-bit value, so adding one to a 32-bit position would
    // overflow. Both places that pass over such data are tried, the open text and a skipped \pict
    // group.
    for (const char* rtf : {"{\\rtf", "", "{\\rtf1 abc", "{\\rtf1\\bin2147483647 abc}", "{\\rtf1{\\pict\\bin2147483647 }}"})
    {
        RtfTest::CMemoryInput in(rtf);
        CParser parser;
        try
        {
            parser.Parse(&in.file, nullptr);
            // ADD_FAILURE records the failure without throwing, so the loop goes on to the next
            // input. An exception of another type is not caught here and fails the test by leaving
            // it.
            ADD_FAILURE() << "no error: " << rtf;
        }
        catch (const Korv::CFileException& e)
        {
            EXPECT_EQ(e.Kind(), Korv::CFileException::endOfFile) << rtf;
        }
    }
}

TEST(RtfParser, DeepNestingIsRefusedQuickly)
{
    // The braces balance, so the depth is the sole reason to refuse this input.
    std::string rtf = "{\\rtf1" + std::string(100000, '{') + std::string(100001, '}');
    RtfTest::CMemoryInput in(rtf);
    CParser parser;
    EXPECT_TRUE(RtfTest::RaisesCheck([&] { parser.Parse(&in.file, nullptr); }));
    // The header takes 6 bytes, so a limit near a thousand groups is met soon after byte 1000. A
    // position below 1100 shows that the parser gave up there and did not read the remaining
    // 200,000 or so bytes first.
    EXPECT_LT(parser.GetPosition(), 1100);

    // A thousand open groups are still fine, and so is any depth inside a skipped group.
    std::string fine = "{\\rtf1" + std::string(999, '{') + "x" + std::string(1000, '}');
    // The outer group and 999 inner ones make 1000 starts and 1000 ends, and the x adds one text
    // event: 2001.
    EXPECT_EQ(Trace(fine, false).size(), 2001u);
    std::string skipped = "{\\rtf1{\\*\\x" + std::string(100000, '{') + std::string(100001, '}') + "}";
    // Groups nested in a skipped group give no events and do not count towards the limit; what
    // remains is the start and end of the outer group and of the skipped one.
    EXPECT_EQ(Trace(skipped, false), (Strings{"0::-1", "0::-1", "1::-1", "1::-1"}));
}

// A fragment has no outer group and no \rtf header, so it ends with the input, where Parse would
// report a missing end. Groups inside it still have to balance.
TEST(RtfParser, FragmentsAreBalancedAndEndAtTheEnd)
{
    {
        RtfTest::CMemoryInput in("abc");
        CParser parser;
        RtfTest::CTrace trace;
        trace.RegisterAll(parser, false);
        parser.ParseFragment(&in.file);
        // In a fragment the characters arrive one event each, while Parse joins a run such as
        // Hello into a single event.
        EXPECT_EQ(trace.events, (Strings{"3:a:-1", "3:b:-1", "3:c:-1"}));
    }
    {
        RtfTest::CMemoryInput in("a{b}\\u8364?");
        CParser parser;
        RtfTest::CTrace trace;
        trace.RegisterAll(parser, false);
        parser.ParseFragment(&in.file);
        EXPECT_EQ(trace.events, (Strings{"3:a:-1", "0::-1", "3:b:-1", "1::-1", "3:U+20AC:-1"}));
    }
    // A closing brace with no group to close, and 1002 groups opened in a row, which is past the
    // depth limit.
    for (const std::string& s : {std::string("ab}cd"), "{" + std::string(1001, '{')})
    {
        RtfTest::CMemoryInput in(s);
        CParser parser;
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { parser.ParseFragment(&in.file); })) << s;
    }
}

// Long text is handed out in events of at most 10,000 text tokens (line ends are none), also
// where the text runs over the lexer's 64 KiB blocks with a line end split between two of them.
TEST(RtfParser, LongTextComesInEventsOfTheTokenLimitAcrossInputBlocks)
{
    const std::string head = "{\\rtf1{\\*\\skipped ";
    // The padding is sized so that head, the s run and the closing brace fill 65535 bytes: 18 +
    // 65516 + 1. The \r that follows is then the last byte of the first 64 KiB block and its \n
    // the first byte of the second.
    std::string rtf = head + std::string(65536 - 1 - head.size() - 1, 's') + "}";
    std::string text;
    // A running alphabet instead of one repeated letter, so that a piece lost or put in the wrong
    // place changes the joined text.
    for (int i = 0; text.size() < 25000; ++i)
        text += static_cast<char>('a' + i % 26);
    // The second line end falls after 12,345 characters, inside the second event. It must neither
    // split that event nor count towards its 10,000.
    rtf += "\r\n" + text.substr(0, 12345) + "\r\n" + text.substr(12345) + "}";
    // Guards the arithmetic above: if head or the padding changes, this fails instead of the test
    // quietly missing the block border.
    ASSERT_EQ(rtf.find("\r\n"), 65535u) << "the line end is split between two blocks";
    const Strings events = Trace(rtf, false);
    std::string joined;
    Strings sizes;
    for (const std::string& e : events)
        if (e.rfind("3:", 0) == 0)
        {
            // Cuts the event "3:text:-1" down to its text: two characters in front and three
            // behind make the 5.
            const std::string t = e.substr(2, e.size() - 5);
            joined += t;
            sizes.push_back(std::to_string(t.size()));
        }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(sizes, (Strings{"10000", "10000", "5000"}));
}

// A word's handlers are looked up once while the handler table stays the same: one added or
// removed on the way is met, or missed, from the next occurrence of its word on.
class CWordProbe
{
public:
    // The log is borrowed from the test. The probe also has to stay alive while the parser may
    // call it, because handlers are registered with its address.
    explicit CWordProbe(std::vector<std::string>* log) : m_log(log) {}
    void OnAdd(const CHandlerKey&, CParser& parser) { parser.AddHandler(CHandlerKey::Word(u"y"), this, &CWordProbe::OnY); }
    void OnRemove(const CHandlerKey&, CParser& parser)
    {
        parser.RemoveHandler(CHandlerKey::Word(u"y"), this, &CWordProbe::OnY);
    }
    // Logs the word's parameter, so the log tells which occurrence of \y was met.
    void OnY(const CHandlerKey& e, CParser&) { m_log->push_back("y" + std::to_string(e.parameter)); }

private:
    std::vector<std::string>* m_log;
};

// \y1 is met with no handler in place, so a lookup remembered for it has to be dropped when \add
// changes the table. \y2 and \y3 are logged, \y4 comes after the removal and is missed, and \y5 is
// logged because \add has run again.
TEST(RtfParser, HandlersChangedDuringAParseTakeEffectAtTheNextWord)
{
    std::vector<std::string> log;
    CWordProbe probe(&log);
    CParser parser;
    parser.AddHandler(CHandlerKey::Word(u"add"), &probe, &CWordProbe::OnAdd);
    parser.AddHandler(CHandlerKey::Word(u"remove"), &probe, &CWordProbe::OnRemove);
    RtfTest::CMemoryInput in("{\\rtf1\\y1\\add\\y2\\y3\\remove\\y4\\add\\y5}");
    parser.Parse(&in.file, nullptr);
    EXPECT_EQ(log, (Strings{"y2", "y3", "y5"}));
}

// Keeps the percentages it is given and can ask for a cancel by answering false at a chosen
// report.
class CProgress : public IProgressCallback
{
public:
    explicit CProgress(int answerFalseAt) : m_answerFalseAt(answerFalseAt) {}
    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    void OnNotifyC(int) override {}
    bool ReportProgress(int percent) override
    {
        reports.push_back(percent);
        // The report has already been added, so the first one counts as 1. An m_answerFalseAt of 0
        // therefore matches no report and lets the parse run to its end.
        return static_cast<int>(reports.size()) != m_answerFalseAt;
    }
    std::vector<int> reports;

private:
    int m_answerFalseAt;
};

TEST(RtfParser, ProgressAndCancel)
{
    RtfTest::CMemoryInput in("{\\rtf1 abcdefgh}");
    {
        CParser parser;
        CProgress progress(0);
        parser.Parse(&in.file, &progress);
        // An assert, because back() below may not be called on an empty vector.
        ASSERT_FALSE(progress.reports.empty());
        EXPECT_EQ(progress.reports.back(), 100);
        // Equal neighbours pass, so a percentage may be repeated but may not go down.
        EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
    }
    // The first parse has moved the file's position on; without going back, the second parser
    // would start where the first one stopped.
    in.file.Seek(0, Korv::CBaseFile::begin);
    {
        CParser parser;
        CProgress progress(1);
        // The false answer to the first report leaves Parse as a user exception. The size check
        // shows that no further report is made on the way out.
        EXPECT_THROW(parser.Parse(&in.file, &progress), Korv::CUserException);
        EXPECT_EQ(progress.reports.size(), 1u);
    }
}

// A reader with two handlers, for the ordering rules of the handler table.
class CProbe
{
public:
    // The name goes in front of each entry, so two probes can share one log and still be told
    // apart.
    explicit CProbe(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void OnFirst(const CHandlerKey&, CParser&) { m_log->push_back(m_name + "1"); }
    void OnSecond(const CHandlerKey&, CParser&) { m_log->push_back(m_name + "2"); }
    // Adds a handler for the very event being dispatched. The key is rebuilt from the kind alone,
    // since AddHandler refuses keys such as text with a keyword.
    void OnAddDuringDispatch(const CHandlerKey& e, CParser& parser)
    {
        m_log->push_back(m_name + "+");
        parser.AddHandler(CHandlerKey(e.kind), this, &CProbe::OnFirst);
    }
    // Removes a handler of the running dispatch; in the test it stands later in the list and has
    // not had its turn.
    void OnRemoveSecond(const CHandlerKey& e, CParser& parser)
    {
        m_log->push_back(m_name + "-");
        parser.RemoveHandler(CHandlerKey(e.kind), this, &CProbe::OnSecond);
    }
    void OnAtDepth(const CHandlerKey& e, CParser&) { m_log->push_back(m_name + std::to_string(e.parameter)); }
    // Registers for the end of a group without naming a depth. It is called from inside \fonttbl,
    // and the parser ties the handler to the group open at that moment.
    void OnTable(const CHandlerKey&, CParser& parser)
    {
        parser.AddHandler(CHandlerKey(Rtf::ET_GroupEndAtDepth), this, &CProbe::OnAtDepth);
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// The first dispatch runs a1, then b+, which appends b's OnFirst, then a-, which takes out a's
// OnSecond. The removed handler is no longer called, and the appended one waits for the next
// dispatch, where b1 appears.
TEST(RtfParser, HandlersRunInRegistrationOrder)
{
    std::vector<std::string> log;
    CProbe a("a", &log), b("b", &log);
    CParser parser;
    CHandlerKey rowEnd(Rtf::ET_RowEnd);
    parser.AddHandler(rowEnd, &a, &CProbe::OnFirst);
    parser.AddHandler(rowEnd, &b, &CProbe::OnAddDuringDispatch);
    parser.AddHandler(rowEnd, &a, &CProbe::OnRemoveSecond);
    parser.AddHandler(rowEnd, &a, &CProbe::OnSecond);
    parser.Dispatch(rowEnd);
    EXPECT_EQ(log, (Strings{"a1", "b+", "a-"}));
    log.clear();
    parser.RemoveHandler(rowEnd, &b, &CProbe::OnAddDuringDispatch);
    parser.RemoveHandler(rowEnd, &a, &CProbe::OnRemoveSecond);
    parser.Dispatch(rowEnd);
    EXPECT_EQ(log, (Strings{"a1", "b1"}));
    // Both a and b are registered for this key; the reader that was registered first is returned.
    EXPECT_EQ(parser.FindReader<CProbe>(rowEnd), &a);
    // The parser handles \par itself, so it is the reader found there. Asking for that word's
    // reader under another type gives null.
    EXPECT_EQ(parser.FindReader<CParser>(CHandlerKey::Word(u"par")), &parser);
    EXPECT_EQ(parser.FindReader<CProbe>(CHandlerKey::Word(u"par")), nullptr);
}

// A takeover puts the handlers of a key aside as a whole, and restoring brings them back in their
// old order.
TEST(RtfParser, OverrideAndRestore)
{
    std::vector<std::string> log;
    CProbe a("a", &log), c("c", &log);
    CParser parser;
    CHandlerKey text(Rtf::ET_Text);
    parser.AddHandler(text, &a, &CProbe::OnFirst);
    parser.AddHandler(text, &a, &CProbe::OnSecond);
    parser.OverrideHandlers(text);
    parser.Dispatch(text);
    parser.AddHandler(text, &c, &CProbe::OnFirst);
    parser.Dispatch(text);
    // A single entry for two dispatches: the first ran straight after the takeover and found no
    // handler, so a1 and a2 are missing as well.
    EXPECT_EQ(log, (Strings{"c1"}));
    // A handler of the takeover still in place when it unwinds: damaged nesting.
    EXPECT_TRUE(RtfTest::RaisesCheck([&] { parser.RestoreHandlers(text); }));
    // Removing a handler that a takeover put aside is the same fault.
    EXPECT_TRUE(RtfTest::RaisesCheck([&] { parser.RemoveHandler(text, &a, &CProbe::OnFirst); }));
    // The refused restore has left the takeover in place. Once c is removed the list is empty, and
    // the next restore can succeed.
    parser.RemoveHandler(text, &c, &CProbe::OnFirst);
    parser.RestoreHandlers(text);
    log.clear();
    parser.Dispatch(text);
    EXPECT_EQ(log, (Strings{"a1", "a2"}));
    // Nothing is put aside any more, so another restore is an internal error and not damage. The
    // same holds for a takeover of a word and for removing a handler that is not registered.
    EXPECT_THROW(parser.RestoreHandlers(text), Korv::CInternalError);
    EXPECT_THROW(parser.OverrideHandlers(CHandlerKey::Word(u"par")), Korv::CInternalError);
    EXPECT_THROW(parser.RemoveHandler(text, &c, &CProbe::OnFirst), Korv::CInternalError);
}

// A text or group-end key takes no keyword, and a control-word key takes no parameter.
TEST(RtfParser, MisusedKeysAreInternalErrors)
{
    std::vector<std::string> log;
    CProbe a("a", &log);
    CParser parser;
    EXPECT_THROW(parser.AddHandler(CHandlerKey(Rtf::ET_Text, u"x"), &a, &CProbe::OnFirst), Korv::CInternalError);
    EXPECT_THROW(parser.AddHandler(CHandlerKey(Rtf::ET_ControlWord, u"b", 1), &a, &CProbe::OnFirst),
                 Korv::CInternalError);
    EXPECT_THROW(parser.AddHandler(CHandlerKey(Rtf::ET_GroupEndAtDepth, u"x"), &a, &CProbe::OnFirst),
                 Korv::CInternalError);
    // The probe was not added as a listener, so there is nothing to remove.
    EXPECT_THROW(parser.RemoveListener(&a, &CProbe::OnFirst), Korv::CInternalError);
}

// An owner of a parser and two readers; the first owner's table serves the others.
struct COwner
{
    // The parser is declared before a and b and so is built first; the handlers are added in the
    // body, when both readers exist. Each owner makes the same registrations in the same order,
    // whether or not it was given a shared table.
    COwner(const Rtf::CSharedHandlerTable* shared, std::vector<std::string>* log)
        : parser(shared, this), a("a", log), b("b", log)
    {
        parser.AddHandler(CHandlerKey(Rtf::ET_RowEnd), &a, &CProbe::OnFirst);
        parser.AddHandler(CHandlerKey(Rtf::ET_RowEnd), &b, &CProbe::OnSecond);
        parser.AddHandler(CHandlerKey::Word(u"fonttbl"), &a, &CProbe::OnTable);
        parser.EndSharedRegistration();
    }
    CParser parser;
    CProbe a, b;
};

TEST(RtfParser, ASharedTableCallsTheReadersOfEachOwnerAndChangesStayWithTheirParser)
{
    std::vector<std::string> log;
    std::unique_ptr<Rtf::CSharedHandlerTable> table;
    {
        // The first owner is gone at the end of this block while its table lives on, so the table
        // must not depend on the addresses of that owner's readers.
        COwner first(nullptr, &log);
        // The address and size tell the parser which bytes belong to the owner; a reader has to
        // lie within them to be shared.
        table = first.parser.ShareHandlers(&first, sizeof first);
    }
    ASSERT_TRUE(table);
    std::vector<std::string> logOne, logTwo;
    COwner one(table.get(), &logOne), two(table.get(), &logTwo);
    EXPECT_EQ(one.parser.FindReader<CProbe>(CHandlerKey(Rtf::ET_RowEnd)), &one.a);
    EXPECT_EQ(two.parser.FindReader<CParser>(CHandlerKey::Word(u"par")), &two.parser);
    // One parser drops a handler and the other takes a key over. The logs below show that neither
    // change reaches the other parser: one logs b2 alone, two still logs a1 and b2.
    one.parser.RemoveHandler(CHandlerKey(Rtf::ET_RowEnd), &one.a, &CProbe::OnFirst);
    two.parser.OverrideHandlers(CHandlerKey(Rtf::ET_Text));
    one.parser.Dispatch(CHandlerKey(Rtf::ET_RowEnd));
    two.parser.Dispatch(CHandlerKey(Rtf::ET_RowEnd));
    EXPECT_EQ(logOne, (Strings{"b2"}));
    EXPECT_EQ(logTwo, (Strings{"a1", "b2"}));
    // Each parses with its own readers, the end-of-group handlers added and dropped its own.
    for (COwner* owner : {&one, &two})
    {
        // Here \fonttbl adds an end-of-group handler during the parse, and each log gains exactly
        // one a1, from the owner's own reader.
        RtfTest::CMemoryInput in("{\\rtf1{\\fonttbl{\\f0 A;}}x}");
        owner->parser.Parse(&in.file, nullptr);
    }
    EXPECT_EQ(logOne, (Strings{"b2", "a1"}));
    EXPECT_EQ(logTwo, (Strings{"a1", "b2", "a1"}));
    // A reader outside the owner's bytes cannot be shared.
    CProbe outside("x", &log);
    CParser lone;
    // The probe is a local of its own, outside the bytes of lone, so ShareHandlers returns null.
    lone.AddHandler(CHandlerKey(Rtf::ET_RowEnd), &outside, &CProbe::OnFirst);
    EXPECT_FALSE(lone.ShareHandlers(&lone, sizeof lone));
}

// The handler added in the first table is not called when the inner {\f0 A;} closes, fires when
// its own group closes, and is then dropped, so {x} logs nothing. The second \fonttbl registers
// again, which makes two entries.
TEST(RtfParser, EndOfGroupHandlersFireOnce)
{
    std::vector<std::string> log;
    CProbe a("a", &log);
    RtfTest::CMemoryInput in("{\\rtf1{\\fonttbl{\\f0 A;}}{x}{\\fonttbl}}");
    CParser parser;
    parser.AddHandler(CHandlerKey::Word(u"fonttbl"), &a, &CProbe::OnTable);
    parser.Parse(&in.file, nullptr);
    EXPECT_EQ(log, (Strings{"a1", "a1"}));
}
} // namespace

namespace
{
// Records, at each text event, the run with the font and fallback count in force.
class CStateProbe
{
public:
    void OnText(const CHandlerKey& e, CParser& parser)
    {
        states.push_back(e.keyword.ToUtf8() + std::to_string(parser.GetCurrentFont()) + "/" +
                         std::to_string(parser.GetFallbackCount()));
    }
    // Takes the bytes of \bin from inside the handler, the one place where ReadBinaryData is
    // expected to work.
    void OnBin(const CHandlerKey&, CParser& parser)
    {
        Korv::CString data;
        parser.ReadBinaryData(data);
        binaries.push_back(data.Std());
    }
    // Copies the first six bytes of the source in the middle of the parse, long after they were
    // read.
    void OnPar(const CHandlerKey&, CParser& parser)
    {
        Korv::CString source;
        parser.CopySource(0, 6, source);
        binaries.push_back(source.Std());
    }
    std::vector<std::string> states, binaries;
};

TEST(RtfParser, StackedFontAndFallbackCount)
{
    RtfTest::CMemoryInput in("{\\rtf1{\\f1 a{\\f2\\uc0 b}c}\\plain d\\f\\uc e}");
    CParser parser;
    CStateProbe probe;
    parser.AddHandler(CHandlerKey(Rtf::ET_Text), &probe, &CStateProbe::OnText);
    parser.Parse(&in.file, nullptr);
    EXPECT_EQ(probe.states, (Strings{"a1/1", "b2/0", "c1/1", "d-1/1", "e-1/-1"}));
    // Pins the size of the character set table; adding or dropping a set means changing this
    // number.
    EXPECT_EQ(Rtf::GetCharacterSets().GetSize(), 20);
}

TEST(RtfParser, BinaryDataAndSourceBytes)
{
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // It has to be counted again when the text changes.
    RtfTest::CMemoryInput in(std::string("{\\rtf1\\bin3 {\0}\\bin-1 \\bin\\par\\bin99 ab", 39));
    CParser parser;
    CStateProbe probe;
    parser.AddHandler(CHandlerKey::Word(u"bin"), &probe, &CStateProbe::OnBin);
    parser.AddHandler(CHandlerKey::Word(u"par"), &probe, &CStateProbe::OnPar);
    // Data past the end reads what is there; the next read meets the end of the file.
    EXPECT_THROW(parser.Parse(&in.file, nullptr), Korv::CFileException);
    // Three bytes for \bin3, nothing for the negative and the missing length, the source bytes
    // from \par, and the two bytes that were left for \bin99.
    EXPECT_EQ(probe.binaries, (Strings{std::string("{\0}", 3), "", "", "{\\rtf1", "ab"}));
    CParser fresh;
    Korv::CString data;
    // No \bin is being handled in a new parser, so the call itself is the mistake.
    EXPECT_THROW(fresh.ReadBinaryData(data), Korv::CInternalError);
}
} // namespace
