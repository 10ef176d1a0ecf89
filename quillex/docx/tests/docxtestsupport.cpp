/*
 * Gives the tests two ways to look at output without the exporter's own package code: XML reduced
 * to its canonical text, so that elements compare as strings, and zip entries read through libzip.
 * Malformed XML throws, while a zip that does not open fails an expectation and gives an empty
 * map.
 */
#include "docxtestsupport.h"

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <zip.h>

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
    // The buffer belongs to libxml2 and is copied by its returned length before xmlFree releases
    // it.
    std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return result;
}

std::map<std::string, std::string> ZipEntries(const Korv::CUnicodeString& path, bool compressed)
{
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* zip = zip_open(path.ToUtf8().c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr) << path.ToUtf8();
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        const std::string name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (name.ends_with("/"))
            continue;
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), compressed ? ZIP_FL_COMPRESSED : 0);
        // The entry is made before reading, so one that fails to open is still listed, with no
        // bytes.
        std::string& bytes = entries[name];
        char buffer[8192];
        for (zip_int64_t n; file && (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<size_t>(n));
        if (file)
            zip_fclose(file);
    }
    // Closes the archive without writing anything back.
    zip_discard(zip);
    return entries;
}
} // namespace DocxTests
