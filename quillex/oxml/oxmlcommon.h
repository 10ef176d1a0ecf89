// Package paths and the common corrupt-file check of the Office Open XML readers.
#pragma once

#include <korv/string.h>

#include <functional>
#include <unordered_set>

namespace Text
{
class ITextDocument;
}

// Raises "ERR_QLX_FILE_CORRUPT" when the condition is false.
void CheckFileData(bool condition);
Korv::CUnicodeString CanonicalizePath(const Korv::CUnicodeString& path);

namespace OXml
{
// "ZVK.Qlx.OXml." + name + ".XmlData": the attribute that keeps an element's raw XML.
Korv::CUnicodeString MakeXmlDataAttributeName(const Korv::CUnicodeString& elementName);

// The name of a file of an unpacked package relative to the folder, with '/' separators; with the
// leading slash the part-name form "/word/document.xml". Both paths must be full, and the file
// must lie inside the folder (internal error otherwise).
Korv::CUnicodeString MakePartName(const Korv::CUnicodeString& folder, const Korv::CUnicodeString& path,
                                  bool leadingSlash);

// The file an internal relationship target names: a leading '/' starts at the package root,
// anything else at the source folder; "." and ".." are resolved lexically. A result that is not a
// path strictly inside the package folder names no file: the answer is then empty.
Korv::CUnicodeString ResolveInternalTarget(const Korv::CUnicodeString& packageFolder,
                                           const Korv::CUnicodeString& sourceFolder,
                                           const Korv::CUnicodeString& target);

// The part files of one package being unpacked. Part names are compared ignoring case, so a file
// whose name equals an earlier one, or differs from it only in case, would be a second part of one
// name, and which of the two the package means is in doubt: that is damage ("ERR_QLX_FILE_CORRUPT").
class CPartFileNames;

// Runs the import of the package at path into the document. A cancel empties the document before
// it goes on to the caller; a part that is not there is damage ("ERR_QLX_FILE_CORRUPT"), while the
// file given itself missing is what it says.
void RunPackageImport(const Korv::CUnicodeString& path, Text::ITextDocument& document,
                      const std::function<void()>& import);

class CPartFileNames
{
public:
    void Add(const Korv::CUnicodeString& path);

private:
    std::unordered_set<Korv::CUnicodeString> m_folded;
};
} // namespace OXml
