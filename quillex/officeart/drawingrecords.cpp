/*
 * Reads, writes and extends the drawing group record, which keeps shape and drawing totals and a
 * list of clusters, and checks the length of fixed-size records. m_cidcl stays one above the
 * number of clusters in a fresh group, after reading and in AddShape.
 */
#include "officeart/drawingrecords.h"

#include <quillex/errors.h>

#include <algorithm>

namespace Quillex
{
namespace
{
constexpr int fdggFixedSize = 16;
constexpr int clusterSize = 8;
} // namespace

void CheckFixedLength(const CRecordHeader& header, int size)
{
    if (header.length != static_cast<std::uint32_t>(size))
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
}

COfficeArtFDGGBlock::COfficeArtFDGGBlock() : CRecord(CRecordHeader{0xF0060000u, fdggFixedSize})
{
}

COfficeArtFDGGBlock::COfficeArtFDGGBlock(const CRecordHeader& header, Korv::CArchive& ar) : CRecord(header, ar)
{
    if (header.length < fdggFixedSize)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    ar >> m_spidMax >> m_cidcl >> m_cspSaved >> m_cdgSaved;
    // cidcl counts the clusters + 1, in 64 bits so that no count wraps onto the length.
    if (m_cidcl == 0 || std::uint64_t{m_cidcl} * clusterSize + 8 != header.length)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    // A length of 32 goes with a cidcl of 3, since 3 * 8 + 8 = 32, and gives two clusters. The
    // check above also keeps this allocation within the record's stated length.
    m_clusters.resize(m_cidcl - 1);
    for (CCluster& cluster : m_clusters)
        ar >> cluster.dgid >> cluster.cspidCur;
}

int COfficeArtFDGGBlock::GetLength() const
{
    return fdggFixedSize + clusterSize * static_cast<int>(m_clusters.size());
}

void COfficeArtFDGGBlock::Write(Korv::CArchive& ar) const
{
    WriteHeader(ar);
    ar << m_spidMax << m_cidcl << m_cspSaved << m_cdgSaved;
    for (const CCluster& cluster : m_clusters)
        ar << cluster.dgid << cluster.cspidCur;
}

void COfficeArtFDGGBlock::AddShape(std::uint32_t drawingId, std::uint32_t shapeId)
{
    auto cluster = std::find_if(m_clusters.begin(), m_clusters.end(),
                                [&](const CCluster& c) { return c.dgid == drawingId; });
    if (cluster == m_clusters.end())
    {
        m_clusters.push_back(CCluster{drawingId, 0});
        ++m_cidcl;
        // push_back may move the vector's storage, so the iterator is taken anew.
        cluster = m_clusters.end() - 1;
    }
    ++m_cspSaved;
    // In a fresh group, shape 1025 leaves the maximum at 2050 and shape 3000 raises it to 3000.
    m_spidMax = std::max(m_spidMax, shapeId);
    ++cluster->cspidCur;
}
} // namespace Quillex
