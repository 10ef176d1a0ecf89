/*
 * Feeds CSaxReader whole strings, single bytes and malformed documents, and checks the events or
 * errors that come out. Parse pushes the input, calls Finish and returns the lines that CTrace
 * wrote for each event; ParseError expects a refusal and hands back the CSyntaxError. Finish has
 * to follow the last Push, because only then can the reader know that a document is cut short.
 * Further tests cover the limits on nesting and entities, external files, exceptions from the
 * sink, output on standard error and the raw event interface.
 */
#include <xmlplatform/dom.h>
#include <xmlplatform/limits.h>
#include <xmlplatform/saxreader.h>

#include <testsupport/nestedxml.h>
#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

using namespace XmlPlatform;
using Korv::CUnicodeString;

namespace
{
// Writes every event as one line, so a whole parse compares as one string.
class CTrace : public IEventSink
{
public:
    std::string out;
    // Counting starts at zero, so 1 throws at the second start tag. The default -1 never equals
    // starts and so never throws.
    int throwAtStart = -1; // throw from the n-th start tag
    int starts = 0;

    // Each name is followed by its namespace URI in braces, so a wrong URI shows even when the
    // prefix is right. Declarations are written as ns(prefix=uri), ahead of the attributes.
    void StartElement(const CStartTag& tag) override
    {
        if (starts++ == throwAtStart)
            throw std::runtime_error("stop here");
        out += "<" + tag.qualifiedName.ToUtf8() + "{" + tag.uri.ToUtf8() + "}";
        for (const CNamespaceDecl& d : tag.namespaces)
            out += " ns(" + d.prefix.ToUtf8() + "=" + d.uri.ToUtf8() + ")";
        for (const CAttribute& a : tag.attributes)
            out += " " + a.qualifiedName.ToUtf8() + "{" + a.uri.ToUtf8() + "}=[" + a.value.ToUtf8() + "]";
        out += "\n";
    }
    // The local name is left out because the qualified name already contains it.
    void EndElement(const CUnicodeString& uri, const CUnicodeString&, const CUnicodeString& qname) override
    {
        out += "</" + qname.ToUtf8() + "{" + uri.ToUtf8() + "}\n";
    }
    // One bracketed line for each call, so text delivered in two parts would read differently from
    // text delivered in one.
    void Characters(const CUnicodeString& text) override { out += "[" + text.ToUtf8() + "]\n"; }
    void ProcessingInstruction(const CUnicodeString& target, const CUnicodeString& data) override
    {
        out += "?" + target.ToUtf8() + " " + data.ToUtf8() + "\n";
    }
};

std::string Parse(const std::string& xml, int pieceSize = 0)
{
    CTrace trace;
    CSaxReader reader(trace);
    // Zero or less pushes everything in one call, which for an empty string is a push of no bytes.
    // Otherwise the last piece may be shorter: five bytes in pieces of two go in as 2, 2 and 1.
    if (pieceSize <= 0)
        reader.Push(xml.data(), static_cast<int>(xml.size()));
    else
        for (size_t i = 0; i < xml.size(); i += static_cast<size_t>(pieceSize))
            reader.Push(xml.data() + i,
                        static_cast<int>(std::min(xml.size() - i, static_cast<size_t>(pieceSize))));
    reader.Finish();
    return trace.out;
}

// Parses and answers the syntax error; fails the test when the document is accepted.
CSyntaxError ParseError(const std::string& xml)
{
    try
    {
        Parse(xml);
    }
    catch (const CSyntaxError& e)
    {
        return e;
    }
    // Reached only when no error was thrown. ADD_FAILURE records the failure without leaving the
    // function, so a placeholder error still has to be returned.
    ADD_FAILURE() << "accepted: " << xml;
    return CSyntaxError(u"", -1, -1);
}

using TestSupport::NestedXml;
using CTempFolder = TestSupport::CTempFolder;

// What the process writes to standard error while it lives.
class CStderrCapture
{
public:
    // Keeps a duplicate of descriptor 2 so that the real standard error can be put back later.
    CStderrCapture() : m_file(std::tmpfile()), m_saved(dup(2))
    {
        // Anything already buffered must go to the old target before descriptor 2 is pointed at
        // the temporary file, or it would be counted as captured.
        std::fflush(stderr);
        dup2(fileno(m_file), 2);
    }
    ~CStderrCapture()
    {
        // Puts standard error back even when the test never called Take. After an earlier call
        // this only reads the file again.
        Take();
        std::fclose(m_file);
    }
    // Ends the capture and returns what was written during it. Later calls return the same text,
    // since the file stays open until destruction.
    std::string Take()
    {
        if (m_saved >= 0)
        {
            // Flushed while descriptor 2 still leads to the file; after the switch below, pending
            // text would escape to the real standard error.
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
        }
        std::string text;
        // The redirected descriptor shares its file position with m_file, so after the writes the
        // position is at the end.
        std::rewind(m_file);
        // The result is kept as an int so that a byte FF is not mistaken for EOF.
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    // Owned; closed in the destructor.
    std::FILE* m_file;
    // The duplicate of the original descriptor 2, or -1 once it has been put back and closed.
    int m_saved;
};
} // namespace

TEST(SaxReader, DeliversNamespacedEventsInOrder)
{
    // The XML declaration gives no event, whereas the instruction after it does. The xmlns='' on q
    // is reported as a declaration with an empty prefix and an empty URI, and takes q out of the
    // default namespace u.
    EXPECT_EQ(Parse("<?xml version='1.0'?><?pi data?><r xmlns='u' xmlns:w='v' w:a='1' b='2'>"
                    "<w:p>t</w:p><q xmlns=''/></r>"),
              "?pi data\n"
              "<r{u} ns(=u) ns(w=v) w:a{v}=[1] b{}=[2]\n"
              "<w:p{v}\n[t]\n</w:p{v}\n"
              "<q{} ns(=)\n</q{}\n"
              "</r{u}\n");
}

TEST(SaxReader, JoinsTextThatArrivesInPieces)
{
    // References, the CDATA section and the comment must not split the text; only a start or end
    // tag closes a run, which is why tail gets a line of its own.
    const std::string xml = "<a>one &amp; two<![CDATA[ <three> ]]>&#x1F600;<!-- c -->end<b/>tail</a>";
    const std::string expected = "<a{}\n[one & two <three> \xF0\x9F\x98\x80"
                                 "end]\n<b{}\n</b{}\n[tail]\n</a{}\n";
    EXPECT_EQ(Parse(xml), expected);
    // Single bytes also cut through the references, the CDATA markers and the comment, so the
    // reader has to carry unfinished markup and text from one Push to the next.
    EXPECT_EQ(Parse(xml, 1), expected); // fed byte by byte
}

TEST(SaxReader, DecodesReferencesInAttributeValues)
{
    // Decoding happens exactly once: in the fourth case the escaped ampersand becomes a plain one,
    // and the #38; after it stays as text. Tab and newline survive when written as references,
    // while the literal ones in the last case turn into spaces.
    struct Case
    {
        const char* source;
        const char* value;
    } cases[] = {
        {"x &amp; y", "x & y"},
        {"&#38;&#38;", "&&"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&amp;#38;", "&#38;"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"a&#9;b&#10;c", "a\tb\nc"},
        {"a\tb\nc", "a b c"}, // literal white space is normalized
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(std::string("<a v=\"") + c.source + "\"/>"),
                  std::string("<a{} v{}=[") + c.value + "]\n</a{}\n")
            << c.source;
}

TEST(SaxReader, MalformedInputIsASyntaxErrorWithAPosition)
{
    const char* cases[] = {
        "<a><b></a>",                                        // wrong end tag
        "<a>&bogus;</a>",                                    // undeclared entity
        "<a>\xC3\x28</a>",                                   // invalid UTF-8
        "<?xml version='1.0' encoding='no-such-code'?><a/>", // unknown encoding
        "<w:a/>",                                            // undeclared prefix
        "<a x='1' x='2'/>",                                  // repeated attribute
        "<a>",                                               // truncated
        "<a></a><b/>",                                       // two document elements
    };
    for (const char* xml : cases)
    {
        CSyntaxError e = ParseError(xml);
        EXPECT_FALSE(e.GetMessageText().IsEmpty()) << xml;
        EXPECT_GE(e.Line(), 1) << xml;
    }
    // For empty input only a message is required, not a position.
    EXPECT_FALSE(ParseError("").GetMessageText().IsEmpty());
}

TEST(SaxReader, NestingIsLimited)
{
    // The deepest allowed document must pass and one more level must fail, which pins the limit
    // exactly.
    EXPECT_NO_THROW(Parse(NestedXml(maxNestingDepth)));
    EXPECT_THROW(Parse(NestedXml(maxNestingDepth + 1)), CSyntaxError);
    EXPECT_THROW(Parse(NestedXml(10000)), CSyntaxError);
}

TEST(SaxReader, EntityExpansionFailsQuickly)
{
    std::string xml = "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'>";
    xml += "<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>";
    // Each level refers ten times to the one before, so lol9 stands for 1,000,000,000 copies of a
    // three-letter text, though the document itself stays small.
    for (int i = 2; i <= 9; ++i)
    {
        std::string prev = "&lol" + std::to_string(i - 1) + ";";
        std::string body;
        for (int k = 0; k < 10; ++k)
            body += prev;
        xml += "<!ENTITY lol" + std::to_string(i) + " '" + body + "'>";
    }
    xml += "]><lolz>&lol9;</lolz>";
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(Parse(xml), CSyntaxError);
    // Expanding about 3 GB of text would overrun this bound, so passing shows that the reference
    // is refused early and not worked through.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // In an attribute value too.
    EXPECT_THROW(Parse("<!DOCTYPE a [<!ENTITY e 'x'>]><a v='&e;'/>"), CSyntaxError);
}

TEST(SaxReader, NeverReadsExternalEntitiesOrDtds)
{
    CTempFolder folder;
    std::string secret = folder.Write("secret.txt", "TOPSECRET");
    // Holds two traps: leak points on to the secret file, while inner carries the marker text
    // directly, so merely reading the DTD is enough to expose it.
    std::string dtd =
        folder.Write("evil.dtd", "<!ENTITY leak SYSTEM 'file://" + secret + "'><!ENTITY inner 'TOPSECRET'>");
    // The external file is named in turn by a general entity with a file URL, by one with a bare
    // path, by the DOCTYPE itself and by a parameter entity. The last case names a DTD on the
    // network.
    const std::string cases[] = {
        "<!DOCTYPE a [<!ENTITY x SYSTEM 'file://" + secret + "'>]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM '" + secret + "'>]><a v='&x;'>&x;</a>",
        "<!DOCTYPE a SYSTEM 'file://" + dtd + "'><a>&leak;&inner;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM 'file://" + dtd + "'> %p;]><a>&leak;&inner;</a>",
        "<!DOCTYPE a PUBLIC '-//x//y' 'http://127.0.0.1:9/x.dtd'><a>&inner;</a>",
    };
    for (const std::string& xml : cases)
    {
        std::string events;
        try
        {
            // Both outcomes are allowed, an error or a parse without the entity's content. What
            // must not happen is that the marker text reaches the sink.
            events = Parse(xml);
        }
        catch (const CSyntaxError&)
        {
            continue; // refusing the document is as good as dropping the entity
        }
        EXPECT_EQ(events.find("TOPSECRET"), std::string::npos) << xml;
    }
}

TEST(SaxReader, SinkExceptionStopsTheParserAndPropagates)
{
    CTrace trace;
    // Start tag 0 is a and passes; start tag 1 is b and throws.
    trace.throwAtStart = 1;
    CSaxReader reader(trace);
    std::string xml = "<a\n><b/><c/>text</a>";
    // The exception must arrive as the runtime_error the sink threw, not turned into a
    // CSyntaxError. Either call may be the one that lets it out.
    EXPECT_THROW(
        {
            reader.Push(xml.data(), static_cast<int>(xml.size()));
            reader.Finish();
        },
        std::runtime_error);
    EXPECT_EQ(trace.out, "<a{}\n"); // nothing after the throw, not even the text before it
    EXPECT_EQ(reader.GetLine(), 2);
}

TEST(SaxReader, UndecodableInputFailsQuietly)
{
    // libxml2 decodes these through a converter; a byte the converter refuses used to end the
    // document early without an error, and printed to standard error.
    const char* cases[] = {
        "<?xml version='1.0' encoding='Shift_JIS'?>\n<d><a\xE9/></d>",
        "<?xml version='1.0' encoding='unicode-1-1-utf-8'?>\n<d><a\xE9/></d>",
        "<?xml version='1.0' encoding='windows-1252'?>\n<d><a\x81/></d>",
        "<?xml version='1.0' encoding='Shift_JIS'?>\n<d>text</d>\xFF",
    };
    for (const char* xml : cases)
    {
        // Created inside the loop, so output is blamed on the case that caused it and standard
        // error is back in place before the next one.
        CStderrCapture capture;
        CSyntaxError e = ParseError(xml);
        EXPECT_FALSE(e.GetMessageText().IsEmpty()) << xml;
        EXPECT_GE(e.Line(), 1) << xml;
        EXPECT_GE(e.Column(), 1) << xml;
        // The same bytes also go through the document loader, under the same capture, so neither
        // route may accept them or print.
        Korv::CPtr<CDomDocument> document(new CDomDocument());
        EXPECT_THROW(document->Load(xml, std::strlen(xml), false), CSyntaxError) << xml;
        EXPECT_EQ(capture.Take(), "") << xml;
    }
}

TEST(SaxReader, RawEventsCarryInternedNames)
{
    // The parser's name cache keys on these addresses; a name that is not interned is converted
    // each time instead.
    struct CRaw : IRawEventSink
    {
        // Set after construction, because the reader's constructor needs the sink and the sink
        // needs the reader for IsInterned.
        CSaxReader* reader = nullptr;
        std::string out;
        // Adds i for an interned name, - for one that is not, and 0 for a null pointer.
        void Mark(const char* name) { out += name ? (reader->IsInterned(name) ? "i" : "-") : "0"; }
        void StartElement(const CRawStartTag& tag) override
        {
            Mark(tag.LocalName());
            Mark(tag.Prefix());
            Mark(tag.Uri());
            for (int i = 0; i < tag.NamespaceCount(); ++i)
                Mark(tag.NamespaceUri(i));
            for (int i = 0; i < tag.AttributeCount(); ++i)
            {
                Mark(tag.AttributeLocalName(i));
                Mark(tag.AttributeUri(i));
                // The raw value still holds its references; ValueText decodes them, so the escaped
                // ampersand between 1 and 2 comes out as a plain one.
                out += "=" + CRawStartTag::ValueText(tag.RawAttributeValue(i)).ToUtf8();
            }
            out += " ";
        }
        void EndElement(const char* localName, const char*, const char* uri) override
        {
            Mark(localName);
            Mark(uri);
            out += " ";
        }
        void Characters(std::string_view) override {}
        void ProcessingInstruction(const char*, const char*) override {}
    } raw;
    CSaxReader reader(raw);
    raw.reader = &reader;
    std::string xml = "<w:a xmlns:w='urn:w'><b w:v='1&amp;2' c='3'/></w:a>";
    reader.Push(xml.data(), static_cast<int>(xml.size()));
    reader.Finish();
    // The first group is a: local name, prefix, URI and the URI of its declaration. The second is
    // b with neither prefix nor URI, then v with a URI and its value, then c without a URI. The
    // last two groups are the end tags, local name and URI each.
    EXPECT_EQ(raw.out, "iiii i00ii=1&2i0=3 i0 ii ");
    // The document has an element b, but this literal lies at another address, so the test must go
    // by address and not by spelling.
    EXPECT_FALSE(reader.IsInterned("b"));
}
