// Parses arbitrary bytes through handlers that read every attribute and hand subtrees on, skip
// them or collect them, and loads the same bytes as a DOM. Refusing the input is the only
// acceptable failure: an internal error, or any other exception (out-of-memory included: libxml2's
// limits keep memory to the size of the input), aborts, so the fuzzer reports it.
#include <xmltools/xmlnamespacesmap.h>
#include <xmltools/xmlparser.h>

#include <korv/file.h>
#include <xmlplatform/dom.h>
#include <xmlplatform/saxreader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
const CXMLNamespace g_pairs[] = {{u"w", u"urn:w"}, {u"r", u"urn:r"}};
const CXMLNamespacesMap g_map(u"urn:d", g_pairs, 2);

class CWalker : public CXMLParserDefaultContentHandler
{
public:
    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override
    {
        ReadAll(attributes);
        GetParsingContext()->IsCurrentPath(name.IsEmpty() ? Korv::CUnicodeString(u"x") : name);
        Decide(control);
    }
    void StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override
    {
        ReadAll(attributes);
        Decide(control);
    }
    void ProcessCollectedElement(const CXMLElement& element) override { element.GetXml(); }

private:
    static void ReadAll(CXMLAttributesBase& attributes)
    {
        Korv::CUnicodeString value;
        for (int i = 0; i < attributes.GetCount(); ++i)
        {
            attributes.GetValue(i);
            attributes.GetNamespaceUri(i);
            Korv::CUnicodeString name = attributes.GetName(i);
            if (!name.IsEmpty())
                attributes.FindAttribute(name, value);
        }
        if (attributes.GetCount() > 1)
            attributes.RemoveAttributeAt(0);
    }

    void Decide(IElementParsingControl& control)
    {
        switch (++m_count % 7)
        {
        case 2:
            control.SetChildHandler(Korv::CPtr<CWalker>(new CWalker()).Get());
            break;
        case 4:
            control.SetSkipElement(true);
            break;
        case 6:
            control.SetCollectElement(true);
            break;
        default:
            break;
        }
    }

    unsigned m_count = 0;
};
bool IsInternalErrorText(const Korv::CUnicodeString& text)
{
    static const Korv::CUnicodeString prefix = []
    {
        Korv::CUnicodeString sample = Korv::CInternalError("@file@", 0).GetMessageText();
        int at = sample.Find(u"@file@");
        return at > 0 ? sample.Left(at) : sample;
    }();
    return std::u16string_view(text).starts_with(std::u16string_view(prefix));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try
    {
        Korv::CMemoryFile file;
        file.Attach(data, static_cast<int>(size));
        Korv::CPtr<CWalker> handler(new CWalker());
        CXMLParser parser(handler.Get(), &g_map);
        parser.Parse(file);
    }
    catch (const CXMLParserException& e)
    {
        // The parser reports what a handler or the parser itself raised with its message, so an
        // internal error shows only in the text.
        if (IsInternalErrorText(e.GetMessageText()))
            std::abort();
    }
    try
    {
        Korv::CPtr<XmlPlatform::CDomDocument> document(new XmlPlatform::CDomDocument());
        document->Load(data, size, false);
    }
    catch (const XmlPlatform::CSyntaxError&)
    {
    }
    return 0;
}
