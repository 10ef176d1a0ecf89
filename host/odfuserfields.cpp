/*
 * Reads the declared types of user-defined fields straight from an OpenDocument package. The meta
 * part is unpacked into memory, parsed with libxml2 and walked from the root to the office meta
 * element and its children. Failing to open or unpack the package, an oversized part or an
 * unexpected root gives an empty map, so the caller goes on without types.
 */
#include "odfuserfields.h"

#include <packwell/ziparchive.h>

#include <korv/exception.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace Host
{
namespace
{
constexpr const char* metaNamespace = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
constexpr const char* officeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
// A meta part is a few kilobytes; one that is larger is not read for this.
constexpr std::int64_t maxMetaBytes = 4 << 20;

// Compares the namespace URI, not the prefix, so a document may bind its own prefixes. Text nodes
// and elements without a namespace fail before the comparison.
bool Is(const xmlNode* node, const char* ns, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           xmlStrcmp(node->ns->href, BAD_CAST ns) == 0 && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// A missing attribute reads as "", the same as an empty one. libxml2 hands over a copy, which must
// be freed here.
std::string Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetNsProp(node, BAD_CAST name, BAD_CAST metaNamespace);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

const xmlNode* Child(const xmlNode* parent, const char* ns, const char* name)
{
    for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (Is(child, ns, name))
            return child;
    return nullptr;
}
} // namespace

std::map<std::u16string, std::string> OdfUserFieldTypes(const Korv::CUnicodeString& path)
{
    std::map<std::u16string, std::string> types;
    Korv::CString bytes;
    try
    {
        Zlib::CZipArchive package(path, Zlib::CZipArchive::openRead);
        // One byte above the limit is allowed, so that the length check below can tell a part of
        // exactly the limit from a longer one.
        bytes = package.ExtractToMemory(u"meta.xml", maxMetaBytes + 1);
    }
    catch (const Korv::CMemoryException&)
    {
        // Lack of memory says nothing about the package, so it goes on to the caller instead of
        // becoming an empty result.
        throw;
    }
    catch (const Korv::CException&)
    {
        return types;
    }
    if (bytes.Length() > maxMetaBytes)
        return types;
    // No network, no entities substituted, no DTD loaded: the part is outside input.
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(reinterpret_cast<const char*>(bytes.Bytes()), bytes.Length(), "meta.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root || !Is(root, officeNamespace, "document-meta"))
        return types;
    const xmlNode* meta = Child(root, officeNamespace, "meta");
    for (const xmlNode* field = meta ? meta->children : nullptr; field; field = field->next)
        if (Is(field, metaNamespace, "user-defined"))
        {
            const std::string type = Attribute(field, "value-type");
            // Fields without a type are left out; when a name occurs twice, the last typed one
            // wins.
            if (!type.empty())
                types[Korv::CUnicodeString::FromUtf8(Attribute(field, "name")).Std()] = type;
        }
    return types;
}
} // namespace Host
