/*
 * Drives the XML writers and compares what they produce with exact text, with a second parse, or
 * with the result of another way of writing. Most tests follow one path: a file writer is opened
 * in a temporary folder with the shared namespace map, elements are started and ended in nested
 * order, Close is called, and only then is the file read back. Copied elements come from small
 * documents loaded from strings. The DOM writer tests compare the XML of the target element
 * instead, as no file is involved.
 */
#include "xmltestsupport.h"

#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmldocument.h>
#include <xmltools/xmlwriter.h>

#include <gtest/gtest.h>

using namespace XmlTest;

namespace
{
// The prefixes differ from their URIs on purpose: elements are started by prefix, as in
// "w:document", while attributes are added by URI, as in "v". The order here is also the order of
// the declarations in the expected output.
const CXMLNamespace g_pairs[] = {{u"w", u"v"}, {u"r", u"urn:r"}};
// The default namespace is "u", so an element name without a prefix belongs to it. The last
// argument is the number of pairs and has to change with the array.
const CXMLNamespacesMap g_map(u"u", g_pairs, 2);
const char* const g_head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
} // namespace

// Covers the first start tag, which carries the declarations of the whole map, and the rule for
// attributes: one is written only if its URI has a prefix in the map or is empty. The later
// elements show that the declarations are not repeated.
TEST(XmlWriter, DeclaresTheMapOnceAndFiltersAttributes)
{
    CTempFolder folder;
    {
        CXMLFileWriter writer(folder.Path("new/dir/out.xml"), &g_map); // missing folders are made
        CXMLAttributes attributes(&g_map);
        attributes.AddAttribute(XmlnsNamespaceUri, u"x", u"urn:x"); // never written
        attributes.AddAttribute(u"", u"xmlns", u"urn:x");           // a declaration as well
        attributes.AddAttribute(u"urn:unknown", u"drop", u"1");     // neither
        // The default namespace has no prefix, and in XML an attribute without a prefix is in no
        // namespace, so this one cannot be expressed.
        attributes.AddAttribute(u"u", u"defaultNs", u"1");          // has no attribute name
        // U+0001 is not allowed in XML 1.0 even as a reference, so it is dropped while the other
        // special characters are escaped: the value becomes a&lt;&amp;&quot;b.
        attributes.AddAttribute(u"v", u"val", u"a<&\"b\u0001");
        attributes.AddAttribute(u"", u"plain", u"\U0001F600");
        writer.StartElement(u"w:document", attributes);
        writer.WriteTextElement(u"empty", u"");
        writer.WriteTextElement(u"r:text", u"x\u0001y<&>\U0001F600");
        {
            // The scope ends its element when the block closes. The block must therefore end
            // before the processing instruction, which is expected after </w:scoped> and not
            // inside it.
            CXMLWriterElementScope scope(writer, u"w:scoped");
            writer.Characters(u" spaced ");
        }
        writer.ProcessingInstruction(u"pi", u"data");
        writer.EndElement(u"w:document");
        writer.Close();
    }
    std::filesystem::path out = folder.path / "new/dir/out.xml";
    EXPECT_EQ(ReadFile(out),
              std::string(g_head) +
                  "<w:document xmlns=\"u\" xmlns:w=\"v\" xmlns:r=\"urn:r\" w:val=\"a&lt;&amp;&quot;b\" "
                  "plain=\"\xF0\x9F\x98\x80\"><empty/><r:text>xy&lt;&amp;&gt;\xF0\x9F\x98\x80</r:text>"
                  "<w:scoped> spaced </w:scoped><?pi data?></w:document>\n");
    ExpectXmllintAccepts(out);
}

TEST(XmlWriter, EachStartTagHasOnlyItsOwnAttributes)
{
    // The writer reuses its tag from element to element: a shorter or filtered list after a
    // longer one must not bring back any of the earlier attributes.
    CTempFolder folder;
    {
        CXMLFileWriter writer(folder.Path("out.xml"), &g_map);
        CXMLAttributes three(&g_map), dropped(&g_map), one(&g_map);
        three.AddAttribute(u"v", u"a", u"1");
        three.AddAttribute(u"urn:r", u"b", u"2");
        three.AddAttribute(u"", u"c", u"3");
        // The one attribute that survives stands between two that are filtered out, and its name
        // and value are longer than those before it. Leftovers from the first tag, or a wrong
        // count of the kept attributes, would show in the expected text.
        dropped.AddAttribute(u"urn:unknown", u"x", u"9");
        dropped.AddAttribute(u"v", u"long-attribute-name", u"a longer value than before");
        dropped.AddAttribute(u"u", u"y", u"9");
        one.AddAttribute(u"", u"d", u"4");
        writer.StartElement(u"w:document", three);
        writer.StartElement(u"w:p", dropped);
        writer.EndElement(u"w:p");
        writer.StartElement(u"r:q", one);
        writer.EndElement(u"r:q");
        // Started with no attribute list at all, straight after a tag that had d="4"; the result
        // must be a bare <e/>.
        writer.StartElement(u"e");
        writer.EndElement(u"e");
        writer.EndElement(u"w:document");
        writer.Close();
    }
    EXPECT_EQ(
        ReadFile(folder.path / "out.xml"),
        std::string(g_head) +
            "<w:document xmlns=\"u\" xmlns:w=\"v\" xmlns:r=\"urn:r\" w:a=\"1\" r:b=\"2\" c=\"3\">"
            "<w:p w:long-attribute-name=\"a longer value than before\"/><r:q d=\"4\"/><e/></w:document>\n");
}

TEST(XmlWriter, OutputReparsesToTheSameEvents)
{
    const std::string source = "<doc xmlns='u' xmlns:w='v'><w:p w:val='1' plain='a&amp;b'>text &lt;here&gt;"
                               "<w:r>\xF0\x9F\x98\x80</w:r></w:p><?pi x?><q/></doc>";
    // The writer copies what a parse delivers, event by event.
    class CCopier : public CXMLParserDefaultContentHandler
    {
    public:
        explicit CCopier(CXMLWriter& w) : m_writer(w) {}
        void StartElement(const CUnicodeString& n, CXMLAttributesBase& a, IElementParsingControl&) override
        {
            m_writer.StartElement(n, a);
        }
        void Characters(const CUnicodeString& t) override { m_writer.Characters(t); }
        void EndElement(const CUnicodeString& n) override { m_writer.EndElement(n); }
        void ProcessingInstruction(const CUnicodeString& t, const CUnicodeString& d) override
        {
            m_writer.ProcessingInstruction(t, d);
        }

    private:
        // Only a reference is held, so the writer has to outlive the copier. The test declares the
        // writer first for that reason.
        CXMLWriter& m_writer;
    };
    CTempFolder folder;
    {
        CXMLFileWriter writer(folder.Path("copy.xml"), &g_map);
        Korv::CPtr<CCopier> copier(new CCopier(writer));
        ParseBytes(copier.Get(), g_map, source);
        writer.Close();
    }
    std::string written = ReadFile(folder.path / "copy.xml");
    ExpectXmllintAccepts(folder.path / "copy.xml");
    // The declarations differ (all of the map's are made); the rest is the same.
    std::string a = Events(g_map, source), b = Events(g_map, written);
    // Cutting at the first newline removes the log line of the root's start tag, where the
    // declarations appear as attributes. From there on the logs must match fully, including the
    // decoded text and the order of attributes. A log with no newline makes substr throw, which
    // also fails the test.
    EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n')));
}

TEST(XmlWriter, CopiedElementsDoNotRepeatTheMapsDeclarations)
{
    CTempFolder folder;
    {
        CXMLFileWriter writer(folder.Path("out.xml"), &g_map);
        // The element is loaded into the writer's own document. Its root declares w and u just as
        // the map does, and o, which the map does not know.
        CXMLElement kept = writer.GetDocument().LoadXml(
            u"<w:kept xmlns:w='v' xmlns='u' xmlns:o='urn:o'><o:x w:a='1'/><inner/></w:kept>");
        writer.WriteElement(kept); // as the first element: all its declarations stay
        writer.Close();
    }
    EXPECT_EQ(ReadFile(folder.path / "out.xml"),
              std::string(g_head) +
                  "<w:kept xmlns:w=\"v\" xmlns=\"u\" xmlns:o=\"urn:o\"><o:x w:a=\"1\"/><inner/></w:kept>\n");
    ExpectXmllintAccepts(folder.path / "out.xml");
    {
        CXMLFileWriter writer(folder.Path("out2.xml"), &g_map);
        CXMLElement kept = writer.GetDocument().LoadXml(
            u"<w:kept xmlns:w='v' xmlns='u' xmlns:o='urn:o'><o:x w:a='1'/><w:inner/></w:kept>");
        writer.StartElement(u"w:document");
        writer.WriteElement(kept);                        // inside: only its own foreign declaration
        // o:x relies on xmlns:o from its parent, which is not copied along this time, so the
        // declaration must appear on o:x itself. The prefix w is already declared by w:document
        // and is not repeated.
        writer.WriteElement(kept.GetFirstChildElement()); // not a root: gets what it needs
        writer.EndElement(u"w:document");
        writer.Close();
    }
    std::filesystem::path out2 = folder.path / "out2.xml";
    EXPECT_EQ(ReadFile(out2), std::string(g_head) +
                                  "<w:document xmlns=\"u\" xmlns:w=\"v\" xmlns:r=\"urn:r\">"
                                  "<w:kept xmlns:o=\"urn:o\"><o:x w:a=\"1\"/><w:inner/></w:kept>"
                                  "<o:x xmlns:o=\"urn:o\" w:a=\"1\"/></w:document>\n");
    ExpectXmllintAccepts(out2);
}

// The surrounding w:document makes "u" the default namespace, so an unprefixed element copied as
// it stands would move into "u". The test reads the file back and checks the namespaces, not the
// exact text, so it does not depend on how the writer prevents this.
TEST(XmlWriter, CopiedElementsWithoutANamespaceKeepHavingNone)
{
    CTempFolder folder;
    CXMLMemoryDocument source(&DefaultNamespacesMap());
    CXMLElement plain = source.LoadXml(u"<plain a='1'><inner/></plain>");
    {
        CXMLFileWriter writer(folder.Path("out.xml"), &g_map);
        writer.StartElement(u"w:document");
        writer.WriteElement(plain);                        // a document element
        writer.WriteElement(plain.GetFirstChildElement()); // and one that is not
        writer.EndElement(u"w:document");
        writer.Close();
    }
    std::filesystem::path out = folder.path / "out.xml";
    ExpectXmllintAccepts(out);
    CXMLMemoryDocument reread(&g_map);
    CXMLElement root = reread.LoadXml(U(ReadFile(out)));
    std::string found;
    // Each child adds its name and its namespace in braces, then the namespace of its own first
    // child if it has one. The first copy has a child and gives "plain{}{} "; the second has none
    // and gives "inner{} ". A namespace that leaked in would show as {u}.
    for (CXMLElement e = root.GetFirstChildElement(); !e.IsEmpty(); e = e.GetNextSiblingElement())
        found +=
            S(e.GetLocalName()) + "{" + S(e.GetNamespaceUri()) + "}" +
            (e.GetFirstChildElement().IsEmpty() ? ""
                                                : "{" + S(e.GetFirstChildElement().GetNamespaceUri()) + "}") +
            " ";
    EXPECT_EQ(found, "plain{}{} inner{} ") << ReadFile(out);
}

TEST(XmlWriter, RecordedElementsWriteTheSameAsCopiedOnes)
{
    // Escaping, characters above ASCII in text and attributes, a foreign declaration, an element
    // of no namespace and one that is not a document element.
    const char16_t* const sources[] = {
        u"<w:rPr xmlns:w='v'><w:rFonts w:ascii='Caf\u00e9 &amp; \U0001F600'/><w:b/><w:sz w:val='24'/></w:rPr>",
        u"<w:kept xmlns:w='v' xmlns='u' xmlns:o='urn:o'><o:x w:a='&lt;1&gt;'/>t\u00e9xt &amp; more<w:e/></w:kept>",
        u"<plain a='1'><inner>\u0436</inner></plain>",
        u"<w:outer xmlns:w='v'><w:inner w:a='2'>deep</w:inner></w:outer>",
    };
    CTempFolder folder;
    for (const char16_t* text : sources)
    {
        // Writes one file from the current source, by recording or by direct copy, and returns its
        // bytes. With inner set, the first child element is used in place of the root, so each
        // source needs at least one child element. The file name is reused on every pass and the
        // earlier content is replaced.
        auto write = [&](const char* name, bool recorded, bool inner) {
            CXMLFileWriter writer(folder.Path(name), &g_map);
            CXMLMemoryDocument document(&g_map);
            CXMLElement element = document.LoadXml(text);
            if (inner)
                element = element.GetFirstChildElement();
            writer.StartElement(u"w:document");
            writer.StartElement(u"w:open"); // its start tag is still open when the copy comes
            if (recorded)
            {
                XmlPlatform::CEventRecording recording;
                writer.RecordElement(element, recording);
                writer.WriteRecorded(recording);
                // Writing twice checks that a recording can be replayed, and also covers both
                // states of the parent: the first copy finds the start tag of w:open unfinished,
                // the second finds it already closed.
                writer.WriteRecorded(recording);
            }
            else
            {
                writer.WriteElement(element);
                writer.WriteElement(element);
            }
            writer.EndElement(u"w:open");
            writer.EndElement(u"w:document");
            writer.Close();
            return ReadFile(folder.path / name);
        };
        for (bool inner : {false, true})
        {
            const std::string copied = write("copied.xml", false, inner);
            EXPECT_EQ(write("recorded.xml", true, inner), copied) << CUnicodeString(text).ToUtf8();
            // Checking the recorded file is enough when the comparison above holds, since both
            // files then have the same bytes.
            ExpectXmllintAccepts(folder.path / "recorded.xml");
        }

        // A DOM writer gets the recorded events and builds the same elements.
        CXMLMemoryDocument document(&g_map);
        CXMLElement element = document.LoadXml(text);
        CXMLMemoryDocument copiedInto(&g_map), recordedInto(&g_map);
        CXMLElement copiedTarget = copiedInto.LoadXml(u"<doc xmlns='u' xmlns:w='v'/>");
        CXMLElement recordedTarget = recordedInto.LoadXml(u"<doc xmlns='u' xmlns:w='v'/>");
        {
            CXMLDOMWriter copier(copiedTarget, &g_map);
            copier.StartElement(u"w:p");
            copier.WriteElement(element);
            copier.EndElement(u"w:p");
            copier.Close();
            CXMLDOMWriter recorder(recordedTarget, &g_map);
            XmlPlatform::CEventRecording recording;
            // Here the recording is made before any element is open, whereas the file case above
            // records inside w:open. Only the replay needs an open element.
            recorder.RecordElement(element, recording);
            recorder.StartElement(u"w:p");
            recorder.WriteRecorded(recording);
            recorder.EndElement(u"w:p");
            recorder.Close();
        }
        EXPECT_EQ(S(recordedTarget.GetXml()), S(copiedTarget.GetXml()));
    }
}

// One writer takes all the calls, with nothing started yet: text has no element to go into and
// there is none to end. The prefix q is not in the map, and an empty element has nothing to copy.
TEST(XmlWriter, MisuseIsAnInternalError)
{
    CTempFolder folder;
    CXMLFileWriter writer(folder.Path("out.xml"), &g_map);
    EXPECT_THROW(writer.Characters(u"x"), Korv::CInternalError);
    EXPECT_THROW(writer.EndElement(u"w:p"), Korv::CInternalError);
    EXPECT_THROW(writer.StartElement(u"q:p"), Korv::CInternalError);
    EXPECT_THROW(writer.WriteElement(CXMLElement()), Korv::CInternalError);
    XmlPlatform::CEventRecording recording;
    // WriteElement may supply the first element of a file, as an earlier test shows, but a
    // recording may not.
    EXPECT_THROW(writer.WriteRecorded(recording), Korv::CInternalError); // outside any element
}

TEST(XmlWriter, AnUnclosedFileIsRemoved)
{
    CTempFolder folder;
    {
        // The block ends without Close, so the writer's destructor has to remove the partly
        // written file. This is why the other file tests call Close before they read.
        CXMLFileWriter writer(folder.Path("gone.xml"), &g_map);
        writer.StartElement(u"w:document");
        writer.Characters(CUnicodeString(std::u16string(100000, u'x')));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path / "gone.xml"));
    folder.Write("file", "x"); // a folder cannot be made where a file is
    // The constructor itself must throw, because it creates missing folders and "file" already
    // exists as a regular file.
    EXPECT_THROW(CXMLFileWriter(folder.Path("file/x.xml"), &g_map), Korv::CFileException);
}

TEST(XmlWriter, DomWriterAppendsToTheTarget)
{
    CXMLMemoryDocument doc(&g_map);
    // The target binds "v" to q, while the map binds it to w. The writer must reuse the prefix in
    // scope, so w:first comes out as q:first. Nothing in the target declares urn:r, so r:second
    // brings its own declaration. The existing child stays in front of what is added.
    CXMLElement target = doc.LoadXml(u"<doc xmlns='u' xmlns:q='v'><old/></doc>");
    {
        CXMLDOMWriter writer(target, &g_map);
        writer.WriteTextElement(u"w:first", u"1");
        writer.Characters(u"between");
        writer.StartElement(u"r:second");
        writer.EndElement(u"r:second");
        writer.Close();
    }
    EXPECT_EQ(S(target.GetXml()), "<doc xmlns=\"u\" xmlns:q=\"v\"><old/><q:first>1</q:first>between<r:second "
                                  "xmlns:r=\"urn:r\"/></doc>");
    EXPECT_EQ(target.GetLastChildElement().GetName(), CUnicodeString(u"r:second"));
}

TEST(XmlWriter, NeedsSpacePreserve)
{
    // Only white space at the start or end of the text counts: " a" and "a\n" need it, while the
    // inner space of "a b" does not. Empty text has neither end and gives false.
    struct Case
    {
        const char16_t* text;
        bool needed;
    } cases[] = {{u"", false},   {u"a b", false}, {u" a", true},
                 {u"a\t", true}, {u"\ra", true},  {u"a\n", true}};
    for (const Case& c : cases)
        EXPECT_EQ(NeedsSpacePreserve(c.text), c.needed) << CUnicodeString(c.text).ToUtf8();
}
