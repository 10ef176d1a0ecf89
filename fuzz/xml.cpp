// Parses arbitrary bytes through handlers that read every attribute and hand subtrees on, skip
// them or collect them, and loads the same bytes as a DOM. Refusing the input is the only
// acceptable failure: any other exception escapes and aborts, so the fuzzer reports it.
#include <xmltools/xmlnamespacesmap.h>
#include <xmltools/xmlparser.h>

#include <korv/file.h>
#include <xmlplatform/dom.h>
#include <xmlplatform/saxreader.h>

#include <cstddef>
#include <cstdint>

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
    catch (const CXMLParserException&)
    {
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
