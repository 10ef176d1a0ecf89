// Parses arbitrary bytes with the handler that does nothing.
#include <xmltools/xmlnamespacesmap.h>
#include <xmltools/xmlparser.h>

#include <korv/file.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Korv::CMemoryFile file;
    file.Attach(data, static_cast<int>(size));
    try
    {
        Korv::CPtr<CXMLParserDefaultContentHandler> handler(new CXMLParserDefaultContentHandler());
        CXMLParser parser(handler.Get(), &DefaultNamespacesMap());
        parser.Parse(file);
    }
    catch (const Korv::CException&)
    {
    }
    return 0;
}
