// Part files written into a temporary folder, and elements compared in canonical form.
#pragma once

#include "frameworktestsupport.h"

#include <xmltools/xmlelement.h>

#include <korv/filesystem.h>

#include <map>
#include <string>

namespace DocxTests
{
inline const std::string wordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A part whose root is the element given, in the main namespace under the prefix w.
inline std::string WordPart(const std::string& root, const std::string& content)
{
    return "<w:" + root + " xmlns:w='" + wordNamespace + "'>" + content + "</w:" + root + ">";
}

inline Korv::CUnicodeString WriteFile(const FrameworkTests::CTempFolder& folder, const Korv::CUnicodeString& name,
                                      const std::string& text)
{
    const Korv::CUnicodeString path = folder.File(name);
    Korv::FileSystem::MakeDir(Korv::FileSystem::GetDrivePath(path));
    folder.Write(name, Korv::CString(text));
    return path;
}

// The element's XML in canonical form (C14N 1.0, no comments).
std::string Canonical(const std::string& xml);
inline std::string Canonical(const CXMLElement& element) { return Canonical(element.GetXml().ToUtf8()); }

// Every file entry of a zip by name, read with libzip itself: as stored (still compressed), or
// uncompressed.
std::map<std::string, std::string> ZipEntries(const Korv::CUnicodeString& path, bool compressed);
} // namespace DocxTests
