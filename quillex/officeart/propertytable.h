// The OfficeArt property table (0xF00B, version 3): entries of a property id word and a value, the
// complex ones followed by their data in entry order.
#pragma once

#include "officeart/records.h"

#include <korv/string.h>

#include <vector>

namespace Quillex
{
inline constexpr int recordTypeFOPT = 0xF00B;
inline constexpr int propertyTableVersion = 3;
// pVertices: files may declare its size (and those of the other array properties) without the
// 6-byte array header.
inline constexpr int propertyVertices = 325;

class COfficeArtFOPT : public CRecord
{
public:
    static constexpr std::uint16_t numberMask = 0x3FFF;
    static constexpr std::uint16_t bidFlag = 0x4000;
    static constexpr std::uint16_t complexFlag = 0x8000;

    struct CEntry
    {
        std::uint16_t id = 0; // bits 0-13 the property number, 14 fBid, 15 fComplex
        std::uint32_t value = 0;
        Korv::CString complexData;

        int GetNumber() const { return id & numberMask; }
        bool IsComplex() const { return (id & complexFlag) != 0; }
    };

    COfficeArtFOPT(const CRecordHeader& header, Korv::CArchive& ar);
    // An empty table for writing: version 3, instance 0.
    COfficeArtFOPT();
    void Write(Korv::CArchive& ar) const override;
    int GetLength() const override;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const CEntry& GetEntry(int index) const;
    // True when the file's pVertices size (and maybe those of the other array properties) left
    // out its array header.
    bool HasVerticesQuirk() const { return m_verticesQuirk; }

    // The first entry of that property number, or -1.
    int FindProperty(int number) const;
    // Appends {number, 0, no complex data} and counts it in the header's instance; flags may add
    // fBid.
    int AddProperty(int number, std::uint16_t flags = 0);
    void SetSimpleValue(int index, std::uint32_t value);
    // Sets the bytes as complex data; answers their count. An array property is an internal error here.
    int SetComplexValue(int index, const Korv::CString& bytes);
    // The complex data as a zero-terminated UTF-16 string; empty for -1 or no data.
    Korv::CUnicodeString GetStringValue(int index) const;
    void SetStringValue(int index, const Korv::CUnicodeString& text);

private:
    CEntry& Entry(int index);
    // The complex data size that an entry's value declares.
    std::int64_t GetComplexSize(const CEntry& entry) const;

    std::vector<CEntry> m_entries;
    bool m_verticesQuirk = false;
    bool m_arraysQuirk = false; // the other array properties left it out too
};

int FindOrAddProperty(COfficeArtFOPT& table, int number);
} // namespace Quillex
