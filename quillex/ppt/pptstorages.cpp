/*
 * Saves record trees to the document archive and rebuilds them from it. Each Serialize handles
 * both directions, so the order of its writes and reads must stay the same. Both loaders go
 * through LoadRecord, which reads one record with a fresh factory, and put the result in locals
 * that replace the members only once everything has been read.
 */
#include "ppt/pptstorages.h"

#include <quillex/errors.h>

#include <korv/exception.h>

namespace Ppt
{
namespace
{
// A record that the archive's bytes do not make is a damaged archive.
std::unique_ptr<CRecord> LoadRecord(Korv::CArchive& ar)
{
    try
    {
        return ReadPptRecord(ar);
    }
    catch (const Korv::CCheckException& e)
    {
        // These two codes describe a damaged or encrypted PowerPoint file; here the bytes come
        // from an archive, so they become its own error. Other checks pass through unchanged.
        if (!e.Is(Quillex::ERR_QLX_FILE_CORRUPT) && !e.Is(Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED))
            throw;
        ar.BadArchive();
    }
}
} // namespace

void ClonePersistObjects(const CPersistMap& source, CPersistMap& destination)
{
    // Ids found only in destination keep their records. A null record stops the loop with the
    // earlier copies already in place.
    for (const auto& [id, record] : source)
    {
        if (!record)
            KORV_INTERNAL_ERROR();
        destination[id] = ClonePptRecord(*record);
    }
}

CPersistDirectoryStorage::CPersistDirectoryStorage(const CPersistMap& map)
{
    ClonePersistObjects(map, m_map);
}

void CPersistDirectoryStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        for (const auto& [id, record] : m_map)
        {
            if (!record)
                KORV_INTERNAL_ERROR();
            ar << id;
            record->Write(ar);
        }
        // Ends the list, so 0 cannot serve as a persist id: a map holding only id 3 is stored as
        // version, 3, record, 0.
        ar << std::uint32_t(0);
        return;
    }
    CPersistMap map;
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        std::uint32_t id = 0;
        // If an id repeats, the later record replaces the earlier one.
        for (ar >> id; id != 0; ar >> id)
            map[id] = LoadRecord(ar);
    });
    m_map = std::move(map);
}

Korv::CPtr<Korv::IObject> CRecordStorage::GetValueForInsertedText(Text::ITextDocument*, Text::ITextPosition*,
                                                                  Text::ITextPosition*)
{
    // The inserted text shares this same object, not a copy. The flag is set only by loading.
    return m_extends ? Korv::CPtr<Korv::IObject>(this) : nullptr;
}

void CRecordStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        if (!m_record)
            KORV_INTERNAL_ERROR();
        ar.SerializeVersion(0);
        ar << m_extends;
        m_record->Write(ar);
        return;
    }
    bool extends = false;
    std::unique_ptr<CRecord> record;
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        ar >> extends;
        record = LoadRecord(ar);
    });
    m_extends = extends;
    m_record = std::move(record);
}

void RegisterPptStorages()
{
    Korv::RegisterClass<CPersistDirectoryStorage>(persistDirectoryClassName);
    Korv::RegisterClass<CRecordStorage>(recordStorageClassName);
    Korv::RegisterClass<CCFStorage>(cfStorageClassName);
    Korv::RegisterClass<CPFStorage>(pfStorageClassName);
}

void UnregisterPptStorages()
{
    Korv::UnregisterCreateObjectFunction(typeid(CPFStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CCFStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CRecordStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CPersistDirectoryStorage));
}
} // namespace Ppt
