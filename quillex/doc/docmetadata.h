// The document properties of a Word binary file: its associated strings (template path, title,
// subject, keywords, authors, mail-merge paths) and then the property sets of its compound file,
// which win where both hold a key.
#pragma once

#include "doc/docstrings.h"

#include <quillex/metadatainfo.h>

#include <ole/compoundfile.h>

#include <korv/object.h>

namespace MetadataFormats
{
class CDocMetadata
{
public:
    CDocMetadata() = default;
    virtual ~CDocMetadata();
    CDocMetadata(const CDocMetadata&) = delete;
    CDocMetadata& operator=(const CDocMetadata&) = delete;

    // The file at the path, with the checks of the file information block and the table stream: a
    // file that is no compound file or is damaged is "ERR_QLX_FILE_CORRUPT", an encrypted one, a
    // template, an AutoText file or a foreign version raise their own errors.
    void ReadFile(const Korv::CUnicodeString& path, Quillex::IMetadataInfo* info);
    // The importer's way: the associated strings its parser read and the property sets of its open
    // storage. A null info is an internal error.
    void ReadFromStorage(const Ole::CStorageReader& storage, const Doc::CStringArray& associatedStrings,
                         Quillex::IMetadataInfo* info);
    // The strings with a key among the first 18, when not empty, into the held info.
    void AddAssociatedStrings(const Doc::CStringArray& strings);

private:
    void ReadPropertySets(const Ole::CStorageReader& storage);
    Korv::CPtr<Quillex::IMetadataInfo> m_info;
};
} // namespace MetadataFormats
