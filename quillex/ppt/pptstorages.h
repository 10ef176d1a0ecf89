// What a PowerPoint binary import keeps in the document for the exporter: every persist object
// as a record tree, single kept records (the current edit and user, the specials of a text run),
// and the format exceptions of runs and paragraphs. Their archive forms are part of the document
// archive.
#pragma once

#include "general/storage.h"
#include "ppt/pptformat.h"
#include "ppt/pptrecords.h"

#include <text/textattribute.h>

#include <korv/object.h>

#include <map>
#include <memory>

namespace Ppt
{
inline constexpr const char16_t* persistDirectoryClassName = u"ZVK.Qlx.Ppt.PD";
inline constexpr const char16_t* recordStorageClassName = u"ZVK.Qlx.Ppt.Rec";
inline constexpr const char16_t* cfStorageClassName = u"ZVK.Qlx.Ppt.CF";
inline constexpr const char16_t* pfStorageClassName = u"ZVK.Qlx.Ppt.PF";

// Attribute names of the document, its blocks and aux bodies.
namespace Attr
{
inline constexpr const char16_t* edit = u"ZVK.Qlx.Ppt.Edit";
inline constexpr const char16_t* user = u"ZVK.Qlx.Ppt.User";
inline constexpr const char16_t* persistDirectory = persistDirectoryClassName;
inline constexpr const char16_t* slideId = u"ZVK.Qlx.Ppt.SlideId";
inline constexpr const char16_t* sid = u"ZVK.Qlx.Ppt.Sid";
inline constexpr const char16_t* textIdx = u"ZVK.Qlx.Ppt.TextIdx";
inline constexpr const char16_t* spTxt = u"ZVK.Qlx.Ppt.SpTxt";
inline constexpr const char16_t* cf = cfStorageClassName;
inline constexpr const char16_t* pf = pfStorageClassName;
inline constexpr const char16_t* indent = u"ZVK.Qlx.Ppt.Indent";
inline constexpr const char16_t* rec = recordStorageClassName;
inline constexpr const char16_t* hfType = u"ZVK.Qlx.Ppt.HFType";
inline constexpr const char16_t* dhfType = u"ZVK.Qlx.Ppt.DHFType";
inline constexpr const char16_t* slideRef = u"ZVK.Qlx.Ppt.SlideRef";
inline constexpr const char16_t* commentIdx = u"ZVK.Qlx.Ppt.CommentIdx";
} // namespace Attr

// Persist id -> record tree, in ascending id order.
using CPersistMap = std::map<std::uint32_t, std::unique_ptr<CRecord>>;

// Deep copies of every record of source into destination, replacing what an id held there.
void ClonePersistObjects(const CPersistMap& source, CPersistMap& destination);

class CPersistDirectoryStorage : public virtual Korv::IObject
{
public:
    CPersistDirectoryStorage() = default;
    // Copies every record.
    explicit CPersistDirectoryStorage(const CPersistMap& map);

    // Archived as the version, then (u32 id, record) pairs ending with the id 0. An entry without
    // a record is an internal error; a record the factory cannot read is "ERR_BAD_ARCHIVE".
    void Serialize(Korv::CArchive& ar) override;
    const CPersistMap& GetMap() const { return m_map; }

private:
    CPersistMap m_map;
};

class CRecordStorage : public Text::ITextAttribute
{
public:
    CRecordStorage() = default;
    // Takes the record; the flag is clear.
    explicit CRecordStorage(std::unique_ptr<CRecord> record) : m_record(std::move(record)) {}

    Korv::CPtr<Korv::IObject> GetValueForInsertedText(Text::ITextDocument*, Text::ITextPosition*,
                                                      Text::ITextPosition*) override;
    // Storing without a record is an internal error.
    void Serialize(Korv::CArchive& ar) override;

    const CRecord* GetRecord() const { return m_record.get(); }
    bool GetExtendsToInsertedText() const { return m_extends; }

private:
    std::unique_ptr<CRecord> m_record;
    bool m_extends = false;
};

using CCFStorage = Quillex::CObjectStorage<CTextCFException>;
using CPFStorage = Quillex::CObjectStorage<CTextPFException>;

void RegisterPptStorages();
void UnregisterPptStorages();
} // namespace Ppt
