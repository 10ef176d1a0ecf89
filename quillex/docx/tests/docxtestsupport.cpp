#include "docxtestsupport.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <memory>
#include <stdexcept>

namespace DocxTests
{
std::string Canonical(const std::string& xml)
{
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET), &xmlFreeDoc);
    if (!doc)
        throw std::runtime_error("not well-formed: " + xml);
    xmlChar* out = nullptr;
    const int size = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_1_0, nullptr, 0, &out);
    if (size < 0)
        throw std::runtime_error("no canonical form: " + xml);
    std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return result;
}
} // namespace DocxTests
