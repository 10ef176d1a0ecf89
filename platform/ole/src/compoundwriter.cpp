// Writing new compound files through libgsf's OLE2 writer. The file is built in memory, written
// into a temporary file beside the target and renamed over it only by Commit.
#include "gsfsupport.h"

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
// The outputs still open, innermost last, so that an abandoned writer closes them in order.
struct COpenOutputs
{
    std::vector<GsfOutput*> stack;
    void Push(GsfOutput* o) { stack.push_back(o); }
    void CloseDown(GsfOutput* until)
    {
        while (!stack.empty())
        {
            GsfOutput* o = stack.back();
            stack.pop_back();
            if (!gsf_output_is_closed(o))
                gsf_output_close(o);
            g_object_unref(o);
            if (o == until)
                return;
        }
    }
};

struct CStorageWriter::CImpl
{
    std::shared_ptr<COpenOutputs> open;
    GsfOutfile* outfile = nullptr; // owned by the open stack
    Korv::CUnicodeString name;
};

struct CCompoundWriter::CState
{
    Korv::CUnicodeString target;
    CGRef<GsfOutput> sink; // memory
    std::shared_ptr<COpenOutputs> open = std::make_shared<COpenOutputs>();
    std::unique_ptr<CStorageWriter> root;
};

namespace
{
void Fail(const Korv::CUnicodeString& name)
{
    ThrowStorageError(Korv::E_FAIL, name);
}
} // namespace

void CStorageWriter::WriteStream(const Korv::CUnicodeString& name, const Korv::CString& bytes)
{
    if (name.IsEmpty())
        ThrowStorageError(STG_E_INVALIDNAME, name);
    GsfOutput* child = gsf_outfile_new_child(m_impl->outfile, ToUtf8(name).c_str(), FALSE);
    if (!child)
        Fail(name);
    m_impl->open->Push(child);
    const bool written =
        bytes.IsEmpty() || gsf_output_write(child, static_cast<size_t>(bytes.Length()), bytes.Bytes());
    const bool closed = gsf_output_close(child);
    m_impl->open->CloseDown(child);
    if (!written || !closed)
        Fail(name);
}

CStorageWriter CStorageWriter::OpenChildStorage(const Korv::CUnicodeString& name, const CClassId& classId)
{
    if (name.IsEmpty())
        ThrowStorageError(STG_E_INVALIDNAME, name);
    if (m_depth + 1 > maxStorageDepth)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    GsfOutput* child = gsf_outfile_new_child(m_impl->outfile, ToUtf8(name).c_str(), TRUE);
    if (!child)
        Fail(name);
    m_impl->open->Push(child);
    auto impl = std::make_shared<CImpl>();
    impl->open = m_impl->open;
    impl->outfile = GSF_OUTFILE(child);
    impl->name = name;
    CStorageWriter writer(std::move(impl), m_depth + 1);
    writer.SetClassId(classId);
    return writer;
}

void CStorageWriter::CloseStorage()
{
    GsfOutput* self = GSF_OUTPUT(m_impl->outfile);
    const bool closed = gsf_output_close(self);
    m_impl->open->CloseDown(self);
    if (!closed)
        Fail(m_impl->name);
}

void CStorageWriter::SetClassId(const CClassId& classId)
{
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(m_impl->outfile), classId.data());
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
    EnsureGsf();
    m_state->target = target;
    m_state->sink = CGRef<GsfOutput>(gsf_output_memory_new());
    GsfOutfile* root = m_state->sink ? gsf_outfile_msole_new(m_state->sink.Get()) : nullptr;
    if (!root)
        Fail(target);
    m_state->open->Push(GSF_OUTPUT(root));
    auto impl = std::make_shared<CStorageWriter::CImpl>();
    impl->open = m_state->open;
    impl->outfile = root;
    impl->name = target;
    m_state->root = std::make_unique<CStorageWriter>(std::move(impl), 0);
}

CCompoundWriter::~CCompoundWriter()
{
    // Abandoned or committed: close what is open; nothing reaches the target from here.
    m_state->open->CloseDown(nullptr);
}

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
    if (m_state->open->stack.size() != 1)
        KORV_INTERNAL_ERROR(); // a storage of the tree is still being filled
    GsfOutput* root = m_state->open->stack.front();
    const bool closed = gsf_output_close(root);
    m_state->open->CloseDown(nullptr);
    if (!closed)
        Fail(m_state->target);
    GsfOutputMemory* memory = GSF_OUTPUT_MEMORY(m_state->sink.Get());
    const guint8* bytes = gsf_output_memory_get_bytes(memory);
    const gsf_off_t size = gsf_output_size(m_state->sink.Get());
    if (size < 0 || size > INT_MAX)
        ThrowStorageError(Korv::E_OUTOFMEMORY, m_state->target);
    return Korv::CString(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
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
