// The OfficeArt record factory: the records the system interprets get their own classes, the
// others stay opaque atoms and containers, so an edited drawing is written back unchanged except
// where it was changed.
#pragma once

#include "officeart/records.h"

namespace Quillex
{
class CEscherFactory : public IRecordFactory
{
public:
    // The one instance that every reader uses.
    static CEscherFactory& Get();

    // Pictures are made only inside a blip store entry or from the delay stream; here they are
    // atoms. Type 0x0001 is read and dropped.
    std::unique_ptr<CRecord> CreateRecord(const CRecordHeader& header, Korv::CArchive& ar) override;
};
} // namespace Quillex
