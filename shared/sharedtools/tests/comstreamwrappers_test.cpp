/*
 * Checks the stream that C libraries reach through callbacks, using memory files in place of real
 * ones. The tests follow one pattern: a holder attaches a stream to a file, calls on the stream
 * answer with plain values, and a failure is fetched afterwards with RethrowFailure. They cover
 * normal use, a refused argument, a file that throws, and a stream kept longer than its holder.
 */
#include "comstreamwrappers.h"

#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

using Korv::CBaseFile;
using Korv::CMemoryFile;

namespace
{
// A file whose reads fail, as a disk error would.
class CFailingFile : public CMemoryFile
{
public:
    // Throws on each read with code 5 and a file name, which the test later looks for in the
    // rethrown exception.
    int Read(void*, int) override
    {
        Korv::ThrowFileException(Korv::CFileException::hardIO, u"broken.bin", 5);
    }
};

TEST(StreamToCom, ReadsWritesAndSeeksTheFile)
{
    CMemoryFile file;
    file.SetFileName(u"memory.bin");
    CStreamToComHolder holder(file);
    CStreamToCom* stream = holder.GetStream();
    ASSERT_TRUE(stream->Write("abcdef", 6));
    std::int64_t position = -1;
    // Four back from the end of six bytes is position 2, so the read below asks for 8 and gets the
    // 4 bytes "cdef".
    ASSERT_TRUE(stream->Seek(-4, CBaseFile::end, &position));
    EXPECT_EQ(position, 2);
    char buffer[8] = {};
    EXPECT_EQ(stream->Read(buffer, 8), 4); // fewer at the end
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(stream->Read(buffer, 8), 0);
    EXPECT_EQ(stream->GetLength(), 6);
    ASSERT_TRUE(stream->SetSize(3));
    EXPECT_EQ(file.GetLength(), 3);
    EXPECT_TRUE(stream->Commit());
    EXPECT_EQ(stream->GetName().ToUtf8(), "memory.bin");
    EXPECT_FALSE(stream->HasFailed());
}

TEST(StreamToCom, AnUnknownOriginFailsWithoutTouchingTheFile)
{
    CMemoryFile file(static_cast<const void*>("abc"), 3);
    // A position other than 0 shows that the refused seek, whose offset is 0, did not move the
    // file.
    file.Seek(1, CBaseFile::begin);
    CStreamToComHolder holder(file);
    EXPECT_FALSE(holder.GetStream()->Seek(0, 7));
    EXPECT_EQ(file.GetPosition(), 1);
    // Caught by hand because the result code is checked too; FAIL covers the case that nothing is
    // thrown.
    try
    {
        holder.GetStream()->RethrowFailure();
        FAIL();
    }
    catch (const Korv::CCOMException& e)
    {
        EXPECT_EQ(e.Result(), Korv::E_INVALIDARG);
    }
}

TEST(StreamToCom, KeepsTheFirstFailureForTheCaller)
{
    CFailingFile file;
    CStreamToComHolder holder(file);
    char buffer[4];
    // What a C library sees through its callback, and what the caller rethrows afterwards.
    EXPECT_EQ(CStreamToCom::ReadCallback(holder.GetStream(), buffer, 4), -1);
    // A second failure is answered like the first, although one is already kept.
    EXPECT_EQ(CStreamToCom::ReadCallback(holder.GetStream(), buffer, 4), -1);
    try
    {
        holder.GetStream()->RethrowFailure();
        FAIL();
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(e.FileName().ToUtf8(), "broken.bin");
    }
    // The rethrow has cleared the failure, so a second one throws nothing.
    EXPECT_FALSE(holder.GetStream()->HasFailed());
    EXPECT_NO_THROW(holder.GetStream()->RethrowFailure());
}

TEST(StreamToCom, AStreamOutlivingItsHolderFailsEveryCall)
{
    CMemoryFile file(static_cast<const void*>("abc"), 3);
    // This reference keeps the stream alive after the holder has detached it from the file.
    Korv::CPtr<CStreamToCom> stream;
    {
        CStreamToComHolder holder(file);
        stream = holder.GetStream();
    }
    // Zeroed, so that the check below can tell that the failed read wrote nothing.
    char buffer[4] = {};
    EXPECT_EQ(stream->Read(buffer, 4), -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(CStreamToCom::WriteCallback(stream.Get(), "x", 1), -1);
    EXPECT_EQ(stream->GetLength(), -1);
    EXPECT_TRUE(stream->GetName().IsEmpty());
    EXPECT_THROW(stream->RethrowFailure(), Korv::CInternalError);
    EXPECT_EQ(file.GetPosition(), 0);
}
} // namespace
