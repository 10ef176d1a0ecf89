#include "general/progresscallbacks.h"

#include <korv/file.h>

#include <gtest/gtest.h>

namespace
{
// Records what reaches it and answers as told.
class CRecorder : public IProgressCallback
{
public:
    void OnNotifyA(int v) override { notes.push_back(1000 + v); }
    void OnNotifyB(int v) override { notes.push_back(2000 + v); }
    bool ReportProgress(int percent) override
    {
        reported.push_back(percent);
        return answer;
    }
    void OnNotifyC(int v) override { notes.push_back(3000 + v); }
    std::vector<int> reported, notes;
    bool answer = true;
};

TEST(ArchiveProgress, ReportsTheShareReadWithoutGoingBack)
{
    Korv::CMemoryFile file;
    const std::string bytes(100, 'x');
    file.Write(bytes.data(), 100);
    file.Seek(0, Korv::CBaseFile::begin);
    Korv::CArchive archive(&file, Korv::CArchive::load, 16);

    CRecorder parent;
    QlxUtils::CArchiveProgressCallback progress(&parent);
    for (int position : {10, 5, 50})
    {
        archive.Seek(position);
        EXPECT_TRUE(progress.ReportPosition(archive));
    }
    EXPECT_EQ(parent.reported, (std::vector<int>{9, 9, 49}));

    QlxUtils::CArchiveProgressCallback orphan(nullptr);
    EXPECT_TRUE(orphan.ReportPosition(archive));
    EXPECT_TRUE(orphan.ReportProgress(50));
}

TEST(SplitProgress, MapsTheStageIntoTheWholeRange)
{
    CRecorder parent;
    QlxUtils::CSplitProgressCallback progress(&parent);
    progress.Weights() = {30, 70};
    progress.SetStage(1);
    EXPECT_TRUE(progress.ReportProgress(50));
    EXPECT_TRUE(progress.ReportProgress(100));
    EXPECT_EQ(parent.reported, (std::vector<int>{65, 100}));
    progress.SetStage(2);
    EXPECT_THROW(progress.ReportProgress(10), Korv::CInternalError);

    progress.SetStage(0);
    parent.answer = false;
    EXPECT_FALSE(progress.ReportProgress(10)) << "the caller's stop comes back";
    progress.OnNotifyA(1);
    progress.OnNotifyB(2);
    progress.OnNotifyC(3);
    EXPECT_EQ(parent.notes, (std::vector<int>{1001, 2002, 3003}));
}

TEST(Cancel, ACallbackThatAnswersFalseStopsWithTheUserException)
{
    CRecorder parent;
    EXPECT_NO_THROW(QlxUtils::ReportOrCancel(&parent, 10));
    EXPECT_NO_THROW(QlxUtils::ReportOrCancel(nullptr, 10));
    parent.answer = false;
    EXPECT_THROW(QlxUtils::ReportOrCancel(&parent, 20), Korv::CUserException);
    QlxUtils::CSplitProgressCallback split(&parent);
    split.Weights() = {100};
    EXPECT_THROW(QlxUtils::ReportOrCancel(&split, 20), Korv::CUserException);
}
} // namespace
