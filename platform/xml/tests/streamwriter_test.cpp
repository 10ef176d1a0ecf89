/*
 * Checks that CStreamWriter escapes what it writes so that CSaxReader gives back the same
 * characters, that errors from the file reach the caller, and that an instruction which would
 * break the markup is refused. The writer sends its output to a memory file, or to CFailingFile,
 * which runs out of room.
 */
#include <xmlplatform/saxreader.h>
#include <xmlplatform/streamwriter.h>

#include <gtest/gtest.h>

#include <string>

using namespace XmlPlatform;
using Korv::CUnicodeString;

namespace
{
// A file that fails after a number of bytes, like a full disk.
class CFailingFile : public Korv::CMemoryFile
{
public:
    explicit CFailingFile(int room) : m_room(room) {}
    void Write(const void* buffer, int count) override
    {
        // Checked before anything is stored, so a write that does not fit leaves no part behind.
        // With room for 100, a write of 60 leaves 40, and a following one of 50 throws.
        if (count > m_room)
            Korv::ThrowFileException(Korv::CFileException::diskFull, u"full.xml", 28);
        m_room -= count;
        CMemoryFile::Write(buffer, count);
    }

private:
    int m_room;
};

// Gives a tag without URI, declarations or attributes; tests add what they need.
CStartTag Tag(const char16_t* qname)
{
    CStartTag tag;
    tag.qualifiedName = tag.localName = qname;
    return tag;
}
} // namespace

TEST(StreamWriter, EscapesMarkupAndKeepsCharacters)
{
    Korv::CMemoryFile file;
    {
        // The inner block ends the writer's life before the file's content is read.
        CStreamWriter writer(file);
        writer.ProcessingInstruction(u"mso-application", u"progid=\"x\"");
        CStartTag tag = Tag(u"w:r");
        tag.namespaces.push_back({u"", u"u"});
        tag.namespaces.push_back({u"w", u"v"});
        // Tab, newline and carriage return have to be written as references, since a reader turns
        // literal ones in an attribute into spaces.
        tag.attributes.push_back({u"v", u"a", u"w:a", u"<&\"'\t\n\r> \U0001F600"});
        writer.StartElement(tag);
        // The sequence ]]> may not stand literally in text, and a literal carriage return before a
        // newline would be dropped on reading.
        writer.Characters(u"<&>]]> \r\n\U0001F600");
        writer.StartElement(Tag(u"e"));
        writer.EndElement(u"", u"e", u"e");
        writer.EndElement(u"v", u"r", u"w:r");
        writer.EndDocument();
    }
    std::string out = file.ToString().Std();
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << out;
    EXPECT_NE(out.find("<w:r xmlns=\"u\" xmlns:w=\"v\" w:a="), std::string::npos) << out;
    // An element that ends right after its start is written in the short form.
    EXPECT_NE(out.find("<e/>"), std::string::npos) << out;
    EXPECT_NE(out.find("\xF0\x9F\x98\x80"), std::string::npos) << out; // one 4-byte character

    // What the reader gives back is what was written.
    struct CCollect : IEventSink
    {
        std::string attribute, text;
        void StartElement(const CStartTag& t) override
        {
            // The element e has no attributes and must not overwrite the value taken from w:r.
            if (!t.attributes.empty())
                attribute = t.attributes[0].value.ToUtf8();
        }
        void EndElement(const CUnicodeString&, const CUnicodeString&, const CUnicodeString&) override {}
        void Characters(const CUnicodeString& t) override { text += t.ToUtf8(); }
        void ProcessingInstruction(const CUnicodeString&, const CUnicodeString&) override {}
    } collect;
    CSaxReader reader(collect);
    reader.Push(out.data(), static_cast<int>(out.size()));
    reader.Finish();
    EXPECT_EQ(collect.attribute, "<&\"'\t\n\r> \xF0\x9F\x98\x80");
    EXPECT_EQ(collect.text, "<&>]]> \r\n\xF0\x9F\x98\x80");
}

TEST(StreamWriter, FileErrorsPropagateUnchanged)
{
    CFailingFile file(100);
    CStreamWriter writer(file);
    writer.StartElement(Tag(u"a"));
    // Far more than the 100 bytes of room. All the calls are inside the check because the writer
    // may hold text back and meet the full file only in a later one.
    std::u16string big(20000, u'x');
    EXPECT_THROW(
        {
            writer.Characters(CUnicodeString(big));
            writer.EndElement(u"", u"a", u"a");
            writer.EndDocument();
        },
        Korv::CFileException);
}

TEST(StreamWriter, RefusesAnInstructionThatWouldEndEarly)
{
    Korv::CMemoryFile file;
    CStreamWriter writer(file);
    // The ?> inside the data would close the instruction, and the rest would be read as an
    // element.
    EXPECT_THROW(writer.ProcessingInstruction(u"p", u"a ?> <b/>"), Korv::CInternalError);
}
