/*
 * Gives the XML tests a way to compare a parse as plain text. ParseBytes feeds a string to the
 * parser, which calls the given handler; when that is a CRecorder, each callback appends one line
 * to a string owned by the caller. Events wires these together and returns the log. The file
 * helpers serve tests that write: one reads the bytes back, the other asks xmllint for a second
 * opinion.
 */
#include "xmltestsupport.h"

#include <testsupport/command.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace XmlTest
{
std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as written, so tests can compare exact bytes. A file that cannot
    // be opened gives an empty string, not an exception.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ExpectXmllintAccepts(const std::filesystem::path& path)
{
    if (!std::filesystem::exists("/usr/bin/xmllint"))
    {
        std::cout << "[ NOTE ] xmllint is not installed; well-formedness not cross-checked\n";
        return;
    }
    // The path comes from mkdtemp and our own names: nothing to quote against. Namespace warnings
    // (the tests use short relative URIs) are not failures; errors are.
    std::string command = "/usr/bin/xmllint --noout --nonet '" + path.string() + "' 2>&1";
    int status = 0;
    // xmllint reports errors on stderr; the redirect puts them in the output, so a failed check
    // shows them.
    const std::string output = TestSupport::RunCommand(command, status);
    EXPECT_EQ(status, 0) << output << ReadFile(path);
}

void CRecorder::StartElement(const CUnicodeString& name, CXMLAttributesBase& attributes,
                             IElementParsingControl& control)
{
    std::string line = "<" + S(name);
    if (logAttributes)
        for (int i = 0; i < attributes.GetCount(); ++i)
            line += " " + S(attributes.GetName(i)) + "=" + S(attributes.GetValue(i));
    Line(line);
    if (onStart)
        onStart(name, attributes, control);
}

void CRecorder::Characters(const CUnicodeString& text)
{
    Line("[" + S(text) + "]");
}
void CRecorder::EndElement(const CUnicodeString& name)
{
    Line("</" + S(name));
}
void CRecorder::ProcessCollectedElement(const CXMLElement& element)
{
    Line("collected " + S(element.GetXml()));
}

void CRecorder::StartUnknownElement(const CUnicodeString& localName, const CUnicodeString& uri,
                                    CXMLAttributesBase& attributes, IElementParsingControl& control)
{
    Line("<?{" + S(uri) + "}" + S(localName));
    // There is no mapped name to pass here, so the callback gets an empty one and can tell unknown
    // elements by that.
    if (onStart)
        onStart(CUnicodeString(), attributes, control);
}

void CRecorder::EndUnknownElement(const CUnicodeString& localName, const CUnicodeString& uri)
{
    Line("</?{" + S(uri) + "}" + S(localName));
}

void CRecorder::ProcessingInstruction(const CUnicodeString& target, const CUnicodeString& data)
{
    Line("?" + S(target) + " " + S(data));
}

void ParseBytes(IXMLParserContentHandler* handler, const CXMLNamespacesMap& map, const std::string& xml)
{
    Korv::CMemoryFile file(xml.data(), static_cast<int>(xml.size()));
    file.SetFileName(u"test.xml");
    CXMLParser parser(handler, &map);
    parser.Parse(file);
}

std::string Events(const CXMLNamespacesMap& map, const std::string& xml)
{
    std::string log;
    // The recorder keeps a reference to the log, so the log is declared first and outlives it.
    // Text "x" is logged as "h:[x]".
    Korv::CPtr<CRecorder> recorder(new CRecorder(log, "h"));
    recorder->logAttributes = true;
    ParseBytes(recorder.Get(), map, xml);
    return log;
}
} // namespace XmlTest
