#include <libxmlandwrapper/htmlitem.h>

#include <xmlplatform/limits.h>
#include <xmlplatform/quiet.h>

#include <korv/exception.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>
#include <vector>

namespace HtmlOnLibxml
{
namespace
{
struct CFreeContext
{
    void operator()(htmlParserCtxtPtr ctxt) const { htmlFreeParserCtxt(ctxt); }
};
} // namespace

CHtmlDocument::~CHtmlDocument()
{
    Free();
}

void CHtmlDocument::Free()
{
    if (document)
        xmlFreeDoc(document);
    document = nullptr;
    node = nullptr;
}

bool CHtmlDocument::Load(Korv::CBaseFile& file)
{
    Free();
    XmlPlatform::InitializeXmlPlatform();
    std::vector<char> buffer(htmlParseChunkSize);
    XmlPlatform::CQuietLibxml quiet;
    std::unique_ptr<htmlParserCtxt, CFreeContext> ctxt(
        htmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8));
    if (!ctxt)
        Korv::ThrowMemoryException();
    htmlCtxtUseOptions(ctxt.get(), htmlParseOptions);
    try
    {
        for (;;)
        {
            const int read = file.Read(buffer.data(), htmlParseChunkSize);
            if (read <= 0)
                break;
            htmlParseChunk(ctxt.get(), buffer.data(), read, 0);
        }
        htmlParseChunk(ctxt.get(), nullptr, 0, 1);
    }
    catch (...)
    {
        if (ctxt->myDoc)
            xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
        throw;
    }
    document = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    node = document ? xmlDocGetRootElement(document) : nullptr;
    codePage = 65001;
    return true;
}
} // namespace HtmlOnLibxml
