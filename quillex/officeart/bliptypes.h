// The picture record kinds of OfficeArt drawings: per record type, the header instances of a
// record with one UID and with two, and the picture type code a blip store entry names. The lookup
// maps are filled at library start-up and read without locks afterwards.
#pragma once

#include "officeart/records.h"

namespace Quillex
{
inline constexpr int blipTypeEmf = 0xF01A;
inline constexpr int blipTypeWmf = 0xF01B;
inline constexpr int blipTypePict = 0xF01C;
inline constexpr int blipTypeJpeg = 0xF01D;
inline constexpr int blipTypePng = 0xF01E;
inline constexpr int blipTypeDib = 0xF01F;
inline constexpr int blipTypeTiff = 0xF029;
inline constexpr int blipTypeCmykJpeg = 0xF02A;

struct CBlipInstances
{
    int oneUid;
    int twoUids;
};

// Start-up steps.
void FillBlipTables();
void ClearBlipTables();

// True for a header of a picture record that a blip store entry or the delay stream holds: a type
// of the table other than PICT, with one of that type's two instances.
bool IsBlipHeader(const CRecordHeader& header);
// A record type outside the table is an internal error.
CBlipInstances GetBlipInstances(int recordType);
int GetBlipTypeCode(int recordType);
// EMF, WMF and PICT pictures carry a metafile header; the others a tag byte.
bool IsMetafileBlip(int recordType);
} // namespace Quillex
