// The fixed-layout records of OfficeArt drawings: the drawing group with its shape-id clusters,
// the drawing, the shape, the group coordinates and the child anchor.
#pragma once

#include "officeart/records.h"

#include <vector>

namespace Quillex
{
inline constexpr int recordTypeFDGG = 0xF006;
inline constexpr int recordTypeFDG = 0xF008;
inline constexpr int recordTypeFSPGR = 0xF009;
inline constexpr int recordTypeFSP = 0xF00A;
inline constexpr int recordTypeChildAnchor = 0xF00F;

class COfficeArtFDGGBlock : public CRecord
{
public:
    struct CCluster
    {
        std::uint32_t dgid = 0;
        std::uint32_t cspidCur = 0;
    };

    // A fresh group: spidMax 2050, no cluster (cidcl 1), nothing saved.
    COfficeArtFDGGBlock();
    COfficeArtFDGGBlock(const CRecordHeader& header, Korv::CArchive& ar);
    void Write(Korv::CArchive& ar) const override;
    int GetLength() const override;

    // Counts a new shape of a drawing, adding the drawing's cluster when it has none.
    void AddShape(std::uint32_t drawingId, std::uint32_t shapeId);
    // Counts a drawing added to the group.
    void AddSavedDrawing() { ++m_cdgSaved; }

    std::uint32_t GetMaxShapeId() const { return m_spidMax; }
    // The number of clusters + 1.
    std::uint32_t GetClusterIdCount() const { return m_cidcl; }
    std::uint32_t GetSavedShapes() const { return m_cspSaved; }
    std::uint32_t GetSavedDrawings() const { return m_cdgSaved; }
    const std::vector<CCluster>& GetClusters() const { return m_clusters; }

private:
    std::uint32_t m_spidMax = 2050;
    std::uint32_t m_cidcl = 1;
    std::uint32_t m_cspSaved = 0;
    std::uint32_t m_cdgSaved = 0;
    std::vector<CCluster> m_clusters;
};

// Raises "ERR_QLX_FILE_CORRUPT" unless the header's length is the record's fixed size.
void CheckFixedLength(const CRecordHeader& header, int size);

// A record of a fixed number of 32-bit fields, written in order. Its length must be theirs.
template <int N> class COfficeArtFixedRecord : public CRecord
{
public:
    // A record for writing, its fields zero.
    explicit COfficeArtFixedRecord(const CRecordHeader& header) : CRecord(header) { SetHeaderLength(N * 4); }
    COfficeArtFixedRecord(const CRecordHeader& header, Korv::CArchive& ar) : CRecord(header, ar)
    {
        CheckFixedLength(header, N * 4);
        for (std::int32_t& field : m_fields)
            ar >> field;
    }
    void Write(Korv::CArchive& ar) const override
    {
        WriteHeader(ar);
        for (std::int32_t field : m_fields)
            ar << field;
    }
    int GetLength() const override { return N * 4; }

protected:
    std::int32_t m_fields[N] = {};
};

// A drawing: the header's instance is the drawing id.
class COfficeArtFDG : public COfficeArtFixedRecord<2>
{
public:
    using COfficeArtFixedRecord::COfficeArtFixedRecord;
    // A drawing for writing: version 0, the drawing id as instance.
    COfficeArtFDG(int drawingId, std::uint32_t shapeCount, std::uint32_t lastShapeId)
        : COfficeArtFixedRecord(CRecordHeader::Make(0, drawingId, recordTypeFDG))
    {
        SetShapeCount(shapeCount);
        SetLastShapeId(lastShapeId);
    }
    std::uint32_t GetShapeCount() const { return static_cast<std::uint32_t>(m_fields[0]); }
    std::uint32_t GetLastShapeId() const { return static_cast<std::uint32_t>(m_fields[1]); }
    void SetShapeCount(std::uint32_t count) { m_fields[0] = static_cast<std::int32_t>(count); }
    void SetLastShapeId(std::uint32_t id) { m_fields[1] = static_cast<std::int32_t>(id); }
};

class COfficeArtFSP : public COfficeArtFixedRecord<2>
{
public:
    using COfficeArtFixedRecord::COfficeArtFixedRecord;
    // A shape for writing: version 2, instance 1.
    COfficeArtFSP(std::uint32_t shapeId, std::uint32_t flags)
        : COfficeArtFixedRecord(CRecordHeader::Make(2, 1, recordTypeFSP))
    {
        m_fields[0] = static_cast<std::int32_t>(shapeId);
        m_fields[1] = static_cast<std::int32_t>(flags);
    }
    std::uint32_t GetShapeId() const { return static_cast<std::uint32_t>(m_fields[0]); }
    std::uint32_t GetFlags() const { return static_cast<std::uint32_t>(m_fields[1]); }
};

// The rectangle of a group (FSPGR) or of a shape inside a group (child anchor).
class COfficeArtRectRecord : public COfficeArtFixedRecord<4>
{
public:
    using COfficeArtFixedRecord::COfficeArtFixedRecord;
    std::int32_t GetLeft() const { return m_fields[0]; }
    std::int32_t GetTop() const { return m_fields[1]; }
    std::int32_t GetRight() const { return m_fields[2]; }
    std::int32_t GetBottom() const { return m_fields[3]; }
};

class COfficeArtFSPGR : public COfficeArtRectRecord
{
public:
    using COfficeArtRectRecord::COfficeArtRectRecord;
    // Group coordinates for writing: version 1, instance 0, an empty rectangle.
    COfficeArtFSPGR() : COfficeArtRectRecord(CRecordHeader::Make(1, 0, recordTypeFSPGR)) {}
};

class COfficeArtChildAnchor : public COfficeArtRectRecord
{
public:
    using COfficeArtRectRecord::COfficeArtRectRecord;
};
} // namespace Quillex
