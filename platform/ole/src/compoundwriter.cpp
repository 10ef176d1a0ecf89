// Writing new compound files: the tree of storages and streams is held in memory and laid out
// into the file's bytes at the end, written into a temporary file beside the target and renamed
// over it only by Commit.
#include "compoundbuilder.h"

#include <ole/compoundfile.h>
#include <ole/limits.h>

#include <korv/exportfile.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <algorithm>
#include <climits>

namespace Ole
{
// The entries made so far, and the storages still being filled, innermost last.
struct CWriterTree
{
    std::vector<CBuiltEntry> entries;
    std::vector<std::uint32_t> open;
};

struct CStorageWriter::CImpl
{
    std::shared_ptr<CWriterTree> tree;
    std::uint32_t entry = 0;
    Korv::CUnicodeString name;
};

struct CCompoundWriter::CState
{
    Korv::CUnicodeString target;
    std::shared_ptr<CWriterTree> tree = std::make_shared<CWriterTree>();
    std::unique_ptr<CStorageWriter> root;
};

namespace
{
// A child of the storage at `parent`, which must be the one being filled.
std::uint32_t AddChild(CWriterTree& tree, std::uint32_t parent, const Korv::CUnicodeString& name, bool isStorage)
{
    if (name.IsEmpty())
        ThrowStorageError(STG_E_INVALIDNAME, name);
    if (tree.open.empty() || tree.open.back() != parent)
        KORV_INTERNAL_ERROR(); // a sibling added while a storage beneath is still open
    if (tree.entries.size() >= static_cast<size_t>(INT_MAX / 128))
        ThrowStorageError(Korv::E_OUTOFMEMORY, name);
    const auto index = static_cast<std::uint32_t>(tree.entries.size());
    CBuiltEntry entry;
    entry.name = name.Std();
    entry.isStorage = isStorage;
    tree.entries.push_back(std::move(entry));
    tree.entries[parent].children.push_back(index);
    return index;
}
} // namespace

void CStorageWriter::WriteStream(const Korv::CUnicodeString& name, const Korv::CString& bytes)
{
    const std::uint32_t index = AddChild(*m_impl->tree, m_impl->entry, name, false);
    m_impl->tree->entries[index].bytes = bytes;
}

CStorageWriter CStorageWriter::OpenChildStorage(const Korv::CUnicodeString& name, const CClassId& classId)
{
    if (name.IsEmpty())
        ThrowStorageError(STG_E_INVALIDNAME, name);
    if (m_depth + 1 > maxStorageDepth)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    const std::uint32_t index = AddChild(*m_impl->tree, m_impl->entry, name, true);
    m_impl->tree->open.push_back(index);
    auto impl = std::make_shared<CImpl>();
    impl->tree = m_impl->tree;
    impl->entry = index;
    impl->name = name;
    CStorageWriter writer(std::move(impl), m_depth + 1);
    writer.SetClassId(classId);
    return writer;
}

void CStorageWriter::CloseStorage()
{
    std::vector<std::uint32_t>& open = m_impl->tree->open;
    if (open.empty() || open.back() != m_impl->entry)
        KORV_INTERNAL_ERROR();
    open.pop_back();
}

void CStorageWriter::SetClassId(const CClassId& classId)
{
    m_impl->tree->entries[m_impl->entry].classId = classId;
}

void CStorageWriter::CopyFrom(const CStorageReader& source, const std::vector<Korv::CUnicodeString>& excluded,
                              const std::function<void()>& perEntry)
{
    SetClassId(source.GetClassId());
    CopyEntries(source, Korv::CUnicodeString(), excluded, perEntry);
}

void CStorageWriter::CopyEntries(const CStorageReader& source, const Korv::CUnicodeString& prefix,
                                 const std::vector<Korv::CUnicodeString>& excluded,
                                 const std::function<void()>& perEntry)
{
    for (const CStorageEntry& entry : source.GetEntries())
    {
        if (perEntry)
            perEntry();
        const Korv::CUnicodeString path = prefix + entry.name;
        if (std::find(excluded.begin(), excluded.end(), path) != excluded.end())
            continue;
        if (entry.isStorage)
        {
            const CStorageReader child = source.OpenStorage(entry.name);
            WriteStorage(entry.name, child.GetClassId(),
                         [&](CStorageWriter& target) { target.CopyEntries(child, path + u"/", excluded, perEntry); });
        }
        else
        {
            std::unique_ptr<CStreamReader> stream = source.OpenStream(entry.name);
            WriteStream(entry.name, stream->ReadAll());
        }
    }
}

CCompoundWriter::CCompoundWriter(const Korv::CUnicodeString& target) : m_state(std::make_unique<CState>())
{
    m_state->target = target;
    CBuiltEntry root;
    root.isStorage = true;
    m_state->tree->entries.push_back(std::move(root));
    m_state->tree->open.push_back(0);
    auto impl = std::make_shared<CStorageWriter::CImpl>();
    impl->tree = m_state->tree;
    impl->name = target;
    m_state->root = std::make_unique<CStorageWriter>(std::move(impl), 0);
}

// Nothing reaches the target without Commit: the tree lives in memory only.
CCompoundWriter::~CCompoundWriter() = default;

CStorageWriter& CCompoundWriter::Root()
{
    if (m_committed)
        KORV_INTERNAL_ERROR();
    return *m_state->root;
}

Korv::CString CCompoundWriter::Complete()
{
    if (m_committed)
        KORV_INTERNAL_ERROR();
    if (m_state->tree->open.size() != 1)
        KORV_INTERNAL_ERROR(); // a storage of the tree is still being filled
    Korv::CString bytes;
    if (!BuildCompoundFile(m_state->tree->entries, bytes))
        ThrowStorageError(Korv::E_OUTOFMEMORY, m_state->target);
    return bytes;
}

Korv::CString CCompoundWriter::CommitToMemory()
{
    Korv::CString bytes = Complete();
    m_committed = true;
    return bytes;
}

void CCompoundWriter::Commit()
{
    const Korv::CString bytes = Complete();
    // The one export policy: links resolved, odd targets written in place, permissions kept.
    Korv::CTempExportFile export_(m_state->target);
    {
        Korv::CFile file(export_.GetTempPath(), Korv::CFile::modeCreateWrite);
        if (!bytes.IsEmpty())
            file.Write(bytes.Bytes(), bytes.Length());
        file.Close();
    }
    export_.Commit();
    m_committed = true;
}
} // namespace Ole
