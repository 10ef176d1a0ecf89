/*
 * Checks the event parser, which sends start tags, end tags and text to handlers under the names
 * of a namespaces map. The handlers here are mostly recorders that write each event to a shared
 * log, and the tests compare that log. At a start tag a handler can use the control object to pass
 * the subtree to another handler, skip it or collect it whole; afterwards events return to the
 * first handler. Other tests cover paths and progress, exceptions thrown by handlers, malformed or
 * excessive input, and very large documents.
 */
#include "xmltestsupport.h"

#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmlparser.h>

#include <testsupport/nestedxml.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace XmlTest;
using Korv::CPtr;

namespace
{
// Default namespace u; w stands for v.
const CXMLNamespace g_pairs[] = {{u"w", u"v"}};
const CXMLNamespacesMap g_map(u"u", g_pairs, 1);

// The file uses x for v while the map uses w, so an expected name with w shows that the name came
// from the map.
const char* const g_document =
    "<doc xmlns='u' xmlns:x='v'><body><x:p x:val='1'>a<x:r>b</x:r></x:p><next/></body></doc>";

// Parses with a first recorder "A" whose onStart is given; events go to log.
void RunStack(
    std::string& log, const std::string& xml,
    std::function<void(const CUnicodeString&, CXMLAttributesBase&, IElementParsingControl&)> onStart)
{
    // Handlers that onStart attaches can write to the same log, so it shows the order of events
    // across handlers.
    CPtr<CRecorder> first(new CRecorder(log, "A"));
    first->onStart = std::move(onStart);
    ParseBytes(first.Get(), g_map, xml);
}

// Returns the exception by value so that the caller can look at its message and position.
CXMLParserException ParseFailure(const std::string& xml)
{
    std::string log;
    CPtr<CRecorder> recorder(new CRecorder(log, "h"));
    try
    {
        ParseBytes(recorder.Get(), g_map, xml);
    }
    catch (const CXMLParserException& e)
    {
        return e;
    }
    ADD_FAILURE() << "accepted: " << xml.substr(0, 80);
    // Reached only when the input was accepted; the position of -1 makes later position checks
    // fail as well.
    return CXMLParserException(u"", -1, -1, u"");
}

using TestSupport::NestedXml;

// A handler that throws whatever it is given at the first start tag named `at`.
template <class E> class CThrower : public CRecorder
{
public:
    CThrower(std::string& log, CUnicodeString at, E e)
        : CRecorder(log, "t"), m_at(std::move(at)), m_e(std::move(e))
    {
    }
    // Logs the tag before throwing, so the log shows how far the parse came.
    void StartElement(const CUnicodeString& name, CXMLAttributesBase& a, IElementParsingControl& c) override
    {
        CRecorder::StartElement(name, a, c);
        if (name == m_at)
            throw m_e;
    }

private:
    CUnicodeString m_at;
    // Thrown by its static type, so the parser meets exactly E. Holding it through a base class
    // would slice it, hence the template.
    E m_e;
};
} // namespace

TEST(XmlParser, NamesUseTheMapsPrefixesWhateverTheFileUses)
{
    // The declaration of the default namespace shows up as xmlns:xmlns, since declarations count
    // as attributes.
    EXPECT_EQ(Events(g_map, g_document),
              "h:<doc xmlns:xmlns=u xmlns:x=v\n"
              "h:<body\nh:<w:p "
              "w:val=1\nh:[a]\nh:<w:r\nh:[b]\nh:</w:r\nh:</w:p\nh:<next\nh:</next\nh:</body\nh:</doc\n");
    // With the default map only elements without a namespace are known.
    EXPECT_EQ(Events(DefaultNamespacesMap(), "<r><q:s xmlns:q='v' q:a='1' b='2'/><?pi d?></r>"),
              "h:<r\nh:<?{v}s\nh:</?{v}s\nh:?pi d\nh:</r\n");
}

TEST(XmlParser, ChildHandlerTakesOverASubtreeAndHandsBack)
{
    std::string log;
    CPtr<CRecorder> child(new CRecorder(log, "B"));
    RunStack(log, g_document,
             [&](const CUnicodeString& name, CXMLAttributesBase&, IElementParsingControl& control)
             {
                 // The switch happens during A's start event. B then receives the same start tag
                 // again and everything up to its end tag; A never sees that end tag and resumes
                 // at next.
                 if (name == u"w:p")
                     control.SetChildHandler(child.Get());
             });
    EXPECT_EQ(log,
              "A:<doc\nA:<body\nA:<w:p\nB:<w:p\nB:[a]\nB:<w:r\nB:[b]\nB:</w:r\nB:</w:p\nA:<next\nA:</next\n"
              "A:</body\nA:</doc\n");
    // The one reference left is the test's own pointer.
    EXPECT_EQ(child->RefCount(), 1); // the parser let it go after the element's end
}

TEST(XmlParser, SkippedSubtreeReachesNoHandler)
{
    std::string log;
    CPtr<CRecorder> dropped(new CRecorder(log, "B"));
    RunStack(log, g_document,
             [&](const CUnicodeString& name, CXMLAttributesBase&, IElementParsingControl& control)
             {
                 if (name == u"w:p")
                 {
                     control.SetChildHandler(
                         dropped.Get()); // skipping wins over a child set in the same call
                     control.SetSkipElement(true);
                 }
             });
    // A saw the start tag, where it asked for the skip, but gets no matching end tag; a handler
    // that keeps a stack has to allow for this.
    EXPECT_EQ(log, "A:<doc\nA:<body\nA:<w:p\nA:<next\nA:</next\nA:</body\nA:</doc\n");
}

TEST(XmlParser, CollectedSubtreeArrivesWhole)
{
    const char* xml =
        "<doc xmlns='u' xmlns:x='v'><x:p x:val='1' plain='2'>a<?pi data?><x:r xmlns:o='urn:o' o:k='3'>"
        "b</x:r><y:z xmlns:y='urn:y'/></x:p><next/></doc>";
    std::string log;
    RunStack(log, xml,
             [](const CUnicodeString& name, CXMLAttributesBase&, IElementParsingControl& control)
             {
                 if (name == u"w:p")
                     control.SetCollectElement(true);
             });
    // The marker "A:collected " is 12 characters long, so the XML starts at at + 12 and ends at
    // the next line break.
    size_t at = log.find("A:collected ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.substr(0, at), "A:<doc\nA:<w:p\n");
    EXPECT_EQ(log.substr(log.find('\n', at) + 1), "A:<next\nA:</next\nA:</doc\n");
    // The collected copy stands alone: reparsed, it gives the same element.
    std::string collected = log.substr(at + 12, log.find('\n', at) - at - 12);
    // The copy's root carries xmlns:x, which the file declared on doc; without it the prefix would
    // be unbound here. The nameless "=3" is o:k: the map has no prefix for urn:o, so its qualified
    // name is empty.
    EXPECT_EQ(Events(g_map, collected),
              "h:<w:p xmlns:x=v w:val=1 plain=2\nh:[a]\nh:?pi data\nh:<w:r xmlns:o=urn:o =3\nh:[b]\nh:</w:r\n"
              "h:<?{urn:y}z\nh:</?{urn:y}z\nh:</w:p\n");
}

TEST(XmlParser, ChildHandlerCanReceiveTheCollectedElement)
{
    std::string log;
    CPtr<CRecorder> child(new CRecorder(log, "B"));
    RunStack(log, g_document,
             [&](const CUnicodeString& name, CXMLAttributesBase&, IElementParsingControl& control)
             {
                 if (name == u"w:p")
                 {
                     // Unlike skipping, collecting goes together with a child handler: the child
                     // gets the finished element and A continues with next.
                     control.SetChildHandler(child.Get());
                     control.SetCollectElement(true);
                 }
             });
    EXPECT_NE(log.find("A:<w:p\nB:collected <x:p"), std::string::npos) << log; // B never sees the start tag
    EXPECT_NE(log.find("A:<next"), std::string::npos);
}

TEST(XmlParser, SkipAndCollectTogetherFail)
{
    std::string log;
    // The two requests contradict each other. The error reaches the caller as a parser exception,
    // whichever handler caused it.
    EXPECT_THROW(RunStack(log, g_document,
                          [](const CUnicodeString& name, CXMLAttributesBase&, IElementParsingControl& control)
                          {
                              if (name == u"w:p")
                              {
                                  control.SetSkipElement(true);
                                  control.SetCollectElement(true);
                              }
                          }),
                 CXMLParserException);
}

TEST(XmlParser, ContextKnowsThePath)
{
    std::string answers;
    // Writes one short group per start tag: R at root level, P when the path ends in body/w:p, p
    // when it ends in w:p, and a dash for each that does not hold.
    class CPathProbe : public CXMLParserDefaultContentHandler
    {
    public:
        explicit CPathProbe(std::string& out) : m_out(out) {}
        void StartElement(const CUnicodeString& name, CXMLAttributesBase&, IElementParsingControl&) override
        {
            IParsingContext* c = GetParsingContext();
            m_out += S(name) + ":" + (c->IsRootLevel() ? "R" : "-") +
                     (c->IsCurrentPath(u"body/w:p") ? "P" : "-") + (c->IsCurrentPath(u"w:p") ? "p" : "-") +
                     " ";
        }
        void EndElement(const CUnicodeString& name) override
        {
            // At the end tag the element itself still belongs to the path, unlike at its start
            // tag.
            if (name == u"w:p")
                m_out +=
                    std::string("end:") + (GetParsingContext()->IsCurrentPath(u"body/w:p") ? "P" : "-") + " ";
        }
        void StartUnknownElement(const CUnicodeString& local, const CUnicodeString&, CXMLAttributesBase&,
                                 IElementParsingControl&) override
        {
            m_out += "?" + S(local) + " ";
        }

    private:
        std::string& m_out;
    };
    CPtr<CPathProbe> probe(new CPathProbe(answers));
    ParseBytes(
        probe.Get(), g_map,
        "<doc xmlns='u' xmlns:x='v'><body><x:p><x:r/><o:q xmlns:o='urn:o'><x:s/></o:q></x:p></body></doc>");
    // During a start tag the path covers only the ancestors: w:p sees body and matches nothing,
    // while w:r inside it matches both. The comparison runs from the innermost element, so doc
    // need not be named. For w:s the nearest ancestor is the unknown q, and neither path matches.
    EXPECT_EQ(answers, "doc:R-- body:--- w:p:--- w:r:-Pp ?q w:s:--- end:P ");
    // An empty path is a caller's error, not a path that fails to match.
    EXPECT_THROW(probe->GetParsingContext()->IsCurrentPath(u""), Korv::CInternalError);
}

TEST(XmlParser, ProgressRunsToTheEnd)
{
    std::string log;
    CPtr<CRecorder> recorder(new CRecorder(log, "h"));
    ParseBytes(recorder.Get(), g_map, g_document);
    // The context still answers after the parse is over, as long as the handler lives.
    EXPECT_EQ(recorder->GetParsingContext()->GetProgress(), 100);
    CPtr<CRecorder> empty(new CRecorder(log, "e"));
    EXPECT_THROW(ParseBytes(empty.Get(), g_map, ""), CXMLParserException);
    // Failed input does not jump to 100; nothing was read, so progress stays at 0.
    EXPECT_EQ(empty->GetParsingContext()->GetProgress(), 0);
}

TEST(XmlParser, CancelFromTheProgressCheckStopsTheParse)
{
    // A handler that cancels as soon as it sees progress, the way an import's callback answers false.
    std::string big = "<doc xmlns='u'>";
    // Makes about 220,000 characters, enough for progress values strictly between 0 and 100 to
    // turn up.
    for (int i = 0; i < 20000; ++i)
        big += "<p>text</p>";
    big += "</doc>";
    int seen = 0;
    std::string log = "";
    CPtr<CRecorder> recorder(new CRecorder(log, "h"));
    // Captures the pointer by reference. A copied CPtr stored in the recorder's own callback would
    // keep the recorder alive forever.
    recorder->onStart = [&](const CUnicodeString&, CXMLAttributesBase&, IElementParsingControl&)
    {
        ++seen;
        int progress = recorder->GetParsingContext()->GetProgress();
        // Excludes both ends, so the cancel is sure to come in the middle of the document.
        if (progress > 0 && progress < 100)
            throw Korv::CUserException();
    };
    // The cancel exception arrives as itself, not wrapped in a parser exception, so callers can
    // tell it from an error.
    EXPECT_THROW(ParseBytes(recorder.Get(), g_map, big), Korv::CUserException);
    EXPECT_GT(seen, 0);
    // A full parse would count 20,001 start tags, doc included.
    EXPECT_LT(seen, 20000);
    EXPECT_EQ(log.find("</doc"), std::string::npos);
}

TEST(XmlParser, HandlerExceptionsEndTheParseAtOnce)
{
    std::string log;
    CPtr<CThrower<Korv::CCheckException>> check(
        new CThrower<Korv::CCheckException>(log, u"w:r", Korv::CCheckException(ERR_XML_ERROR)));
    try
    {
        ParseBytes(check.Get(), g_map, "<doc xmlns='u' xmlns:x='v'>\n<x:r/>tail<more/></doc>");
        ADD_FAILURE() << "no exception";
    }
    catch (const CXMLParserException& e)
    {
        // The parser exception takes over the handler's message and adds the file name and
        // position.
        EXPECT_EQ(e.GetMessageText(), Korv::CCheckException(ERR_XML_ERROR).GetMessageText());
        EXPECT_EQ(e.GetFileName(), CUnicodeString(u"test.xml"));
        EXPECT_EQ(e.GetLine(), 2);
    }
    EXPECT_EQ(log, "t:<doc\nt:[\n]\nt:<w:r\n"); // stopped right there

    // The log is shared by the throwers that follow.
    log.clear();
    CPtr<CThrower<std::runtime_error>> plain(
        new CThrower<std::runtime_error>(log, u"doc", std::runtime_error("boom")));
    // An exception of a foreign type is turned into the parser's exception as well.
    EXPECT_THROW(ParseBytes(plain.Get(), g_map, g_document), CXMLParserException);
    CPtr<CThrower<Korv::CMemoryException>> memory(new CThrower<Korv::CMemoryException>(log, u"doc", {}));
    // Memory and cancel exceptions keep their type, since wrapping them would hide from the caller
    // why the parse stopped.
    EXPECT_THROW(ParseBytes(memory.Get(), g_map, g_document), Korv::CMemoryException);
    CPtr<CThrower<Korv::CUserException>> cancel(new CThrower<Korv::CUserException>(log, u"doc", {}));
    EXPECT_THROW(ParseBytes(cancel.Get(), g_map, g_document), Korv::CUserException);
}

TEST(XmlParser, MalformedXmlGivesTheParserErrorWithAPosition)
{
    // In the fifth case the byte E9 opens a three-byte UTF-8 sequence, but an ordinary "<" follows
    // it.
    const char* cases[] = {
        "<doc>\n<p>\n</doc>",                               // unclosed tag
        "<doc>&nbsp;</doc>",                                // bad entity
        "<?xml version='1.0' encoding='klingon-1'?><doc/>", // unknown encoding declared
        "<?xml version='1.0' encoding='UTF-16'?><doc/>",    // encoding declared wrongly
        "<doc>caf\xE9</doc>",                               // invalid UTF-8
        "<doc><p>truncated",                                // truncated
    };
    for (const char* xml : cases)
    {
        CXMLParserException e = ParseFailure(xml);
        EXPECT_FALSE(e.GetMessageText().IsEmpty()) << xml;
        // Lines and columns count from 1, so a lower value would mean that the position was not
        // filled in.
        EXPECT_GE(e.GetLine(), 1) << xml;
        EXPECT_GE(e.GetColumn(), 1) << xml;
    }
    // The mismatch shows only at the closing doc tag, which is on the third line, not where p was
    // opened.
    EXPECT_EQ(ParseFailure("<doc>\n<p>\n</doc>").GetLine(), 3);
}

TEST(XmlParser, HostileInputFailsSafely)
{
    // Each level refers ten times to the one below, so l9 would expand to 10^9 copies of "lol",
    // about 3 billion characters, from a document of well under a thousand.
    std::string laughs = "<!DOCTYPE d [<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i)
    {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><d>&l9;</d>";
    auto start = std::chrono::steady_clock::now();
    ParseFailure(laughs);
    // Being refused is not enough: a parser that expands first and complains later would break the
    // time limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // Nesting is limited to 256 levels: 257 fails and 256 passes. The run with 10,000 shows that
    // far deeper input meets the same refusal.
    ParseFailure(NestedXml(257));
    ParseFailure(NestedXml(10000));
    EXPECT_NO_THROW(Events(g_map, NestedXml(256)));

    CTempFolder folder;
    // Write returns the path of the new file, which the entity below refers to.
    std::string secret = folder.Write("secret.txt", "TOPSECRET");
    std::string log;
    CPtr<CRecorder> recorder(new CRecorder(log, "h"));
    // The parser may refuse the document or read on without the entity; the test only demands that
    // the file's content never reaches a handler.
    try
    {
        ParseBytes(recorder.Get(), g_map,
                   "<!DOCTYPE d [<!ENTITY x SYSTEM 'file://" + secret + "'>]><d>&x;</d>");
    }
    catch (const CXMLParserException&)
    {
    }
    EXPECT_EQ(log.find("TOPSECRET"), std::string::npos);
}

TEST(XmlParser, TextRunsArriveWholeAcrossReads)
{
    std::string text(200000, 'x'); // longer than one read of the input
    text[100000] = '&';
    // The XML has &amp; where the expected text has the plain ampersand: 100,000 letters before it
    // and 99,999 after.
    std::string xml = "<doc>" + text.substr(0, 100000) + "&amp;" + text.substr(100001) + "</doc>";
    std::string log = Events(DefaultNamespacesMap(), xml);
    // One text event must hold everything; neither the entity nor the borders between reads may
    // split the run.
    EXPECT_EQ(log, "h:<doc\nh:[" + text + "]\nh:</doc\n");
}

TEST(XmlParser, NamesFollowTheirNamespaceWhenPrefixesAreReboundOrLocalNamesRepeat)
{
    // One local name and one prefix stand for different namespaces in different scopes.
    const char* xml =
        "<doc xmlns='u' xmlns:x='v'><x:p x:val='1'><x:p xmlns:x='urn:o' x:val='2'><p val='a'/></x:p>"
        "<x:p x:val='3'/></x:p><p xmlns='v'/><y:p xmlns:y='u' y:val='4'/><x:p/></doc>";
    std::string log;
    RunStack(log, xml,
             [&](const CUnicodeString&, CXMLAttributesBase& attributes, IElementParsingControl&)
             {
                 // Runs right after the recorder's line for the tag, so the attributes appear
                 // indented below their element.
                 for (int i = 0; i < attributes.GetCount(); ++i)
                     log += "  {" + S(attributes.GetNamespaceUri(i)) + "}" + S(attributes.GetLocalName(i)) +
                            " as '" + S(attributes.GetName(i)) + "' = " + S(attributes.GetValue(i)) + "\n";
             });
    // Names must follow the scope: x means v, then urn:o inside the inner element, then v again
    // for val 3. The unprefixed p with default namespace v becomes w:p, and y:p becomes p. The
    // attribute y:val lies in u, the map's default, and so has no qualified name.
    EXPECT_EQ(log, "A:<doc\n"
                   "  {http://www.w3.org/2000/xmlns/}xmlns as 'xmlns:xmlns' = u\n"
                   "  {http://www.w3.org/2000/xmlns/}x as 'xmlns:x' = v\n"
                   "A:<w:p\n"
                   "  {v}val as 'w:val' = 1\n"
                   "A:<?{urn:o}p\n"
                   "  {http://www.w3.org/2000/xmlns/}x as 'xmlns:x' = urn:o\n"
                   "  {urn:o}val as '' = 2\n"
                   "A:<p\n"
                   "  {}val as 'val' = a\n"
                   "A:</p\nA:</?{urn:o}p\n"
                   "A:<w:p\n"
                   "  {v}val as 'w:val' = 3\n"
                   "A:</w:p\nA:</w:p\n"
                   "A:<w:p\n"
                   "  {http://www.w3.org/2000/xmlns/}xmlns as 'xmlns:xmlns' = v\n"
                   "A:</w:p\n"
                   "A:<p\n"
                   "  {http://www.w3.org/2000/xmlns/}y as 'xmlns:y' = u\n"
                   "  {u}val as '' = 4\n"
                   "A:</p\n"
                   "A:<w:p\nA:</w:p\n"
                   "A:</doc\n");
}

TEST(XmlParser, HandlersMayReadAndChangeTheAttributeListOfATag)
{
    const char* xml =
        "<doc xmlns='u' xmlns:x='v'><a x:k='1 &amp; 2' plain='&#38;&lt;' x:gone='y'/><b x:k='3'/></doc>";
    std::string log;
    RunStack(log, xml,
             [&](const CUnicodeString& name, CXMLAttributesBase& attributes, IElementParsingControl&)
             {
                 CUnicodeString value;
                 // Tags without the attribute log a dash, as doc does.
                 log += "  k=" + (attributes.FindAttribute(u"w:k", value) ? S(value) : "-");
                 if (name == u"a")
                 {
                     // Entities are already resolved here: the source &#38;&lt; arrives as the two
                     // characters &<.
                     log += " plain=" + S(attributes.GetValueOrDefault(u"plain", u"-"));
                     attributes.RemoveAttribute(u"w:gone");
                     // Replaces the value in its place, so w:k stays first, while the new w:added
                     // goes to the end.
                     attributes.SetAttribute(u"w:k", u"changed");
                     attributes.SetAttribute(u"w:added", u"new");
                     for (int i = 0; i < attributes.GetCount(); ++i)
                         log += " " + S(attributes.GetName(i)) + "=" + S(attributes.GetValue(i));
                 }
                 log += "\n";
             });
    // The next tag has its own list again.
    EXPECT_EQ(log, "A:<doc\n  k=-\nA:<a\n  k=1 & 2 plain=&< w:k=changed plain=&< w:added=new\nA:</a\n"
                   "A:<b\n  k=3\nA:</b\nA:</doc\n");
}

TEST(XmlParser, DocumentsWithVeryManyNamesKeepEveryNameRight)
{
    // More distinct names than the parser keeps converted: the rest are converted as they come.
    constexpr int count = 66000; // the cache keeps 65,536
    std::string xml = "<doc>";
    for (int i = 0; i < count; ++i)
        xml += "<e" + std::to_string(i) + " a" + std::to_string(i) + "='" + std::to_string(i) + "'/>";
    // Comes back to a name met at the very start, after the cache has long been full.
    xml += "<e1 a1='again'/></doc>";
    class CChecker : public CXMLParserDefaultContentHandler
    {
    public:
        std::string errors;
        int started = 0;
        void StartElement(const CUnicodeString& name, CXMLAttributesBase& attributes,
                          IElementParsingControl&) override
        {
            if (name == u"doc")
                return;
            // The running number gives the expected names: element i is e followed by i. Once all
            // 66,000 have passed, the extra e1 is expected.
            std::string n = std::to_string(started < count ? started : 1);
            std::string value = started < count ? n : "again";
            if (S(name) != "e" + n || attributes.GetCount() != 1 || S(attributes.GetName(0)) != "a" + n ||
                S(attributes.GetValue(0)) != value)
                errors += "start " + S(name) + " ";
            // The children are empty and never nest, so one string is enough to match each end tag
            // to its start.
            m_open = S(name);
            ++started;
        }
        void EndElement(const CUnicodeString& name) override
        {
            if (name != u"doc" && S(name) != m_open)
                errors += "end " + S(name) + " ";
        }

    private:
        std::string m_open;
    };
    CPtr<CChecker> checker(new CChecker());
    ParseBytes(checker.Get(), DefaultNamespacesMap(), xml);
    // The 66,000 generated elements plus the repeated e1; doc is not counted.
    EXPECT_EQ(checker->started, count + 1);
    // Cut to 200 characters so that a failure with thousands of wrong names stays readable.
    EXPECT_EQ(checker->errors.substr(0, 200), "");
}
