// Helpers between the library's own measures of work and the caller's progress callback: paragraph
// counts, a file that reports as it is read, and the cancel scope of a run.
#pragma once

#include <quillex/progress.h>

#include <korv/file.h>

#include <cstdint>

namespace Text
{
class IBlock;
}

namespace QlxUtils
{
// The paragraphs in a block and its descendants: the steps of a writer that goes paragraph by
// paragraph.
std::int64_t CountParagraphs(Text::IBlock* block);

// A file used through another that asks the stage after every block: a read reports the share of
// the file passed, a write only asks whether to go on (how long the file becomes is not known).
// Without a stage every block asks the thread's cancel scope (CCancelScope::Check): a parser reading
// through it stops within a block even while its handler collects a whole element unheard.
class CProgressFile : public Korv::CBaseFile
{
public:
    CProgressFile(Korv::CBaseFile& file, CProgressStage& stage) : m_file(file), m_stage(&stage) {}
    explicit CProgressFile(Korv::CBaseFile& file) : m_file(file) {}
    Korv::CUnicodeString GetFileName() const override { return m_file.GetFileName(); }
    int Read(void* buffer, int count) override;
    void Write(const void* buffer, int count) override;
    std::int64_t GetPosition() const override { return m_file.GetPosition(); }
    std::int64_t Seek(std::int64_t offset, int origin) override { return m_file.Seek(offset, origin); }
    void SetLength(std::int64_t length) override { m_file.SetLength(length); }
    std::int64_t GetLength() const override { return m_file.GetLength(); }
    void Abort() override { m_file.Abort(); }
    void Flush() override { m_file.Flush(); }
    void Close() override { m_file.Close(); }

private:
    Korv::CBaseFile& m_file;
    CProgressStage* m_stage = nullptr;
};

// The conversion on this thread as the loops deep inside an importer see it: a paragraph of a
// hundred thousand runs or a slide of many shapes moves no percent, and the code walking it has no
// callback at hand. An import run passes its callback through a scope; such a loop calls Poll at
// every item, which asks the scope's callback at every pollInterval-th call with the furthest
// percent reported through the scope and raises the user exception when it answers false; Check
// asks at once, for steps that are long by themselves. The scope never reports less than it did, so
// the bar never moves back whatever its parts measure. Scopes nest (an import inside an import);
// without one both do nothing.
class CCancelScope : public IProgressCallback
{
public:
    explicit CCancelScope(IProgressCallback* parent);
    ~CCancelScope() override;
    CCancelScope(const CCancelScope&) = delete;
    CCancelScope& operator=(const CCancelScope&) = delete;

    bool ReportProgress(int percent) override;

    static void Poll();
    static void Check();
    static constexpr unsigned pollInterval = 64;

private:
    IProgressCallback* m_parent;
    CCancelScope* m_outer;
    int m_last = 0;
    unsigned m_polls = 0;
};
} // namespace QlxUtils
