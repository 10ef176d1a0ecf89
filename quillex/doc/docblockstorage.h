// What a .doc import keeps on a section, table row or paragraph: the export-tree kind the writers
// make for the block and the block's sprms that the text model does not hold.
#pragma once

#include "word/pagesetup.h"
#include "word/wordstorages.h"

#include <text/textattribute.h>

#include <korv/array.h>
#include <korv/object.h>

#include <cstdint>

namespace Doc
{
class CBlockStorage : public Quillex::IKeptBlockKind, public Quillex::IKeptPageWords
{
public:
    CBlockStorage() = default;
    explicit CBlockStorage(int kind, const Korv::CArray<std::uint8_t>* sprms = nullptr);

    // Kept with the document only: copies of the block get none.
    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    void Serialize(Korv::CArchive& ar) override;

    int GetKeptBlockKind() const override { return kind; }
    // A section whose properties turn on its first page's header and footer (the last of repeated
    // properties counts); "ERR_QLX_FILE_CORRUPT" for properties that do not parse.
    bool HasTitlePage() const override;
    // A section's sprmSXaPage, sprmSYaPage and sprmSBOrientation.
    Quillex::CKeptPageWords GetPageWords() const override;

    int kind = 0; // 1 section, 3 table row, 5 paragraph
    Korv::CArray<std::uint8_t> sprms;
};

void RegisterDocBlockStorage();
void UnregisterDocBlockStorage();
} // namespace Doc
