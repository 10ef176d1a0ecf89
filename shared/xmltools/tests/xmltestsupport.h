// Helpers shared by the XML library's tests.
#pragma once

#include <xmltools/xmlparser.h>

#include <testsupport/tempfolder.h>

#include <filesystem>
#include <functional>
#include <string>

namespace XmlTest
{
using Korv::CUnicodeString;

inline CUnicodeString U(const std::string& utf8)
{
    return CUnicodeString::FromUtf8(utf8);
}
inline std::string S(const CUnicodeString& s)
{
    return s.ToUtf8();
}

// A folder of our own under $TMPDIR, removed with everything in it.
class CTempFolder : public TestSupport::CTempFolder
{
public:
    CTempFolder() : TestSupport::CTempFolder("xmltools"), path(TestSupport::CTempFolder::Path()) {}
    std::filesystem::path path;
    CUnicodeString Path(const std::string& name) const { return U((path / name).string()); }
};

std::string ReadFile(const std::filesystem::path& path);

// Checks the file with `xmllint --noout` where xmllint is installed.
void ExpectXmllintAccepts(const std::filesystem::path& path);

// Writes each event as one line "id:event", so that handler stacks show who saw what.
class CRecorder : public CXMLParserDefaultContentHandler
{
public:
    CRecorder(std::string& log, std::string id) : m_log(log), m_id(std::move(id)) {}

    // Called after the start tag is logged, to set the control's answer.
    std::function<void(const CUnicodeString& name, CXMLAttributesBase& attributes,
                       IElementParsingControl& control)>
        onStart;
    bool logAttributes = false;

    void StartElement(const CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const CUnicodeString& text) override;
    void EndElement(const CUnicodeString& name) override;
    void ProcessCollectedElement(const CXMLElement& element) override;
    void StartUnknownElement(const CUnicodeString& localName, const CUnicodeString& uri,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override;
    void EndUnknownElement(const CUnicodeString& localName, const CUnicodeString& uri) override;
    void ProcessingInstruction(const CUnicodeString& target, const CUnicodeString& data) override;

private:
    void Line(const std::string& text) { m_log += m_id + ":" + text + "\n"; }
    std::string& m_log;
    std::string m_id;
};

// Parses the bytes through the handler (as a memory file named "test.xml").
void ParseBytes(IXMLParserContentHandler* handler, const CXMLNamespacesMap& map, const std::string& xml);
// The events of a parse with one recorder, logging attributes.
std::string Events(const CXMLNamespacesMap& map, const std::string& xml);
} // namespace XmlTest
