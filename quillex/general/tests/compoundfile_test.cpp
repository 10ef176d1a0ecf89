/*
 * Checks that compound files written to disk read back, that changes reach the disk only through a
 * commit, and that bad paths, flags and accesses are refused. MakeFile leaves a committed file
 * with two streams in a temporary folder; the tests reopen it, go through WriteStream and
 * ReadStream, and compare the raw bytes of the file before and after. What is written stays
 * pending in the CCompoundFile until CommitIfWritable. The last tests read from a caller's buffer
 * and from a reader that is already open.
 */
#include "frameworktestsupport.h"

#include "general/compoundfile.h"
#include "general/memoryfilebuffer.h"
#include "general/progresscallbacks.h"

#include <quillex/errors.h>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using FrameworkTests::ReadFile;
using Korv::CString;
using Korv::CUnicodeString;
using Quillex::CCompoundFile;

// The flags decide whether the stream may be new: with create it is added, with accessReadWrite
// alone an existing one is overwritten.
void WriteStream(CCompoundFile& file, const CUnicodeString& name, const CString& bytes, int flags)
{
    auto stream = file.OpenStream(name, flags);
    stream->Write(bytes.Bytes(), bytes.Length());
    stream->Close();
}

CString ReadStream(CCompoundFile& file, const CUnicodeString& name)
{
    auto stream = file.OpenStream(name, CCompoundFile::accessRead);
    return stream->ReadAll();
}

CUnicodeString MakeFile(const CTempFolder& folder)
{
    const CUnicodeString path = folder.File(u"file.doc");
    // The object is local, so the file is closed again before a test opens the returned path.
    CCompoundFile file(path, CCompoundFile::accessReadWrite | CCompoundFile::create);
    WriteStream(file, u"WordDocument", "word", CCompoundFile::accessWrite | CCompoundFile::create);
    WriteStream(file, u"Data", "data", CCompoundFile::accessWrite | CCompoundFile::create);
    // Without this the two streams would be dropped with the object.
    file.CommitIfWritable();
    return path;
}

TEST(CompoundFile, CreatedFileIsCommittedAndReadsBack)
{
    CTempFolder folder;
    const CUnicodeString path = MakeFile(folder);
    CCompoundFile file(path, CCompoundFile::accessRead);
    EXPECT_TRUE(file.HasStream(u"WordDocument"));
    EXPECT_FALSE(file.HasStream(u"Book"));
    EXPECT_EQ(ReadStream(file, u"Data"), CString("data"));
    auto stream = file.OpenStream(u"WordDocument", CCompoundFile::accessRead);
    EXPECT_EQ(stream->GetFileName(), u"WordDocument");
    char buffer[10];
    EXPECT_EQ(stream->Read(buffer, 10), 4) << "short at the end, without an error";
    // 3 is no seek origin, which counts as a caller's error and not as a failure of the file.
    EXPECT_THROW(stream->Seek(0, 3), Korv::CInternalError);
    stream->Close();
    EXPECT_THROW(stream->Read(buffer, 1), Korv::CCOMException);
}

TEST(CompoundFile, ChangesReachTheFileOnlyThroughTheCommit)
{
    CTempFolder folder;
    const CUnicodeString path = MakeFile(folder);
    // The whole container is compared, so a change outside the streams would show too.
    const CString before = ReadFile(path);
    {
        CCompoundFile file(path, CCompoundFile::accessReadWrite);
        WriteStream(file, u"Data", "changed", CCompoundFile::accessReadWrite);
        // Destroyed without CommitIfWritable, as on the way out of an error.
    }
    EXPECT_EQ(ReadFile(path), before);
    {
        CCompoundFile file(path, CCompoundFile::accessRead);
        // Committing a file opened for reading is allowed and does nothing.
        file.CommitIfWritable();
    }
    EXPECT_EQ(ReadFile(path), before) << "a file opened for reading is not rewritten";
    {
        CCompoundFile file(path, CCompoundFile::accessReadWrite);
        // Seven bytes over the four of "data", so no old byte can remain behind the new text.
        WriteStream(file, u"Data", "changed", CCompoundFile::accessReadWrite);
        WriteStream(file, u"New", "new", CCompoundFile::accessWrite | CCompoundFile::create);
        // A pending change is already visible through the object that made it.
        EXPECT_EQ(ReadStream(file, u"Data"), CString("changed"));
        file.CommitIfWritable();
        file.CommitIfWritable(); // nothing left to do
    }
    CCompoundFile file(path, CCompoundFile::accessRead);
    // This stream was not touched in the session; the commit must carry it over.
    EXPECT_EQ(ReadStream(file, u"WordDocument"), CString("word"));
    EXPECT_EQ(ReadStream(file, u"Data"), CString("changed"));
    EXPECT_EQ(ReadStream(file, u"New"), CString("new"));
    EXPECT_EQ(Korv::FileSystem::GetFilesInDirEx(folder.Path()).Count(), 1) << "no temporary file is left";
}

TEST(CompoundFile, CancelWhileWritingLeavesTheFileAsItWas)
{
    struct CStopAtHalf : IProgressCallback
    {
        void OnNotifyA(int) override {}
        void OnNotifyB(int) override {}
        // True lets the work go on: 0 and 25 pass, 50 stops it.
        bool ReportProgress(int percent) override { return percent < 50; }
        void OnNotifyC(int) override {}
    } progress;
    CTempFolder folder;
    const CUnicodeString path = MakeFile(folder);
    const CString before = ReadFile(path);
    EXPECT_THROW(
        {
            CCompoundFile file(path, CCompoundFile::accessReadWrite);
            for (int percent = 0; percent <= 100; percent += 25)
            {
                WriteStream(file, u"Part" + Korv::UnicodeStr(percent), "x", CCompoundFile::accessWrite | CCompoundFile::create);
                // A refusal becomes a CUserException here. Part0, Part25 and Part50 are written by
                // then, and the commit below is not reached.
                QlxUtils::CProgressStage::Report(&progress, percent);
            }
            file.CommitIfWritable();
        },
        Korv::CUserException);
    EXPECT_EQ(ReadFile(path), before);
}

TEST(CompoundFile, RefusesWhatCannotBeOpened)
{
    CTempFolder folder;
    try
    {
        CCompoundFile file(folder.File(u"missing.doc"), CCompoundFile::accessRead);
        ADD_FAILURE();
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
        EXPECT_EQ(e.FileName(), folder.File(u"missing.doc"));
    }
    // A file that exists but is no compound file gets the library's own error code, not a file
    // exception.
    ExpectCheck([&] { CCompoundFile file(folder.Write(u"text.doc", "just text"), CCompoundFile::accessRead); },
                Quillex::ERR_QLX_FILE_CORRUPT);
    // The file does not exist either, yet the error is an internal one: the flags are judged
    // before the path.
    EXPECT_THROW(CCompoundFile(folder.File(u"x.doc"), 0), Korv::CInternalError);

    const CUnicodeString path = MakeFile(folder);
    CCompoundFile readOnly(path, CCompoundFile::accessRead);
    EXPECT_THROW(readOnly.OpenStream(u"Data", CCompoundFile::accessWrite), Korv::CFileException);
    EXPECT_THROW(readOnly.OpenStream(u"Data", 0), Korv::CInternalError);
    EXPECT_THROW(readOnly.OpenStream(u"Missing", CCompoundFile::accessRead), Korv::CFileException);
    auto stream = readOnly.OpenStream(u"Data", CCompoundFile::accessRead);
    EXPECT_THROW(stream->Write("x", 1), Korv::CFileException) << "access denied";
}

TEST(MemoryFileBuffer, ReadsTheCallersBytesAndRefusesWriting)
{
    char bytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    {
        Quillex::CMemoryFileBuffer buffer(bytes, 10);
        EXPECT_EQ(buffer.GetLength(), 10);
        char out[4];
        // From 6 there are exactly 4 of the 10 bytes left, "6789".
        buffer.Seek(6, Korv::CBaseFile::begin);
        EXPECT_EQ(buffer.Read(out, 4), 4);
        EXPECT_EQ(std::string(out, 4), "6789");
        EXPECT_THROW(buffer.Write("x", 1), Korv::CInternalError);
        EXPECT_THROW(buffer.SetLength(2), Korv::CInternalError);
    }
    // Checked after the buffer is gone: neither the refused calls nor its destruction changed the
    // caller's array.
    EXPECT_EQ(std::string(bytes, 10), "0123456789");
    // A null pointer is accepted together with a length of 0.
    Quillex::CMemoryFileBuffer empty(nullptr, 0);
    EXPECT_EQ(empty.GetLength(), 0);
}
} // namespace

namespace
{
TEST(CompoundFile, OverAnOpenReaderReadsItsStreamsAndRefusesWrites)
{
    CTempFolder folder;
    const CString image = ReadFile(MakeFile(folder));
    CCompoundFile file(Ole::CCompoundReader::OpenMemory(image, u"kept.doc"));
    EXPECT_EQ(ReadStream(file, u"Data"), CString("data"));
    ASSERT_NE(file.GetRootStorage(), nullptr);
    EXPECT_THROW(file.OpenStream(u"Data", CCompoundFile::accessWrite), Korv::CFileException);
    // Over a reader there is nothing to write, but the call still lets go of the root storage, so
    // GetRootStorage is of use only before it.
    file.CommitIfWritable();
    EXPECT_EQ(file.GetRootStorage(), nullptr);
}
} // namespace
