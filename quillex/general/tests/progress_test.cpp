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

// Stages nest into the caller's range, never answer false, and turn the caller's stop into the
// user exception.
TEST(ProgressStage, MapsNestedStagesAndStopsWithTheUserException)
{
    CRecorder parent;
    QlxUtils::CProgressStage whole(&parent, 50, 100);
    QlxUtils::CProgressStage part(&whole, 20, 60);
    EXPECT_TRUE(part.ReportProgress(50));
    EXPECT_TRUE(part.ReportProgress(250)); // held at the stage's end
    part.Report(1, 4);
    part.Report(7, 0); // no total: the start
    part.Done();
    EXPECT_EQ(parent.reported, (std::vector<int>{70, 80, 65, 60, 80}));

    parent.reported.clear();
    QlxUtils::CProgressStage steps(&parent);
    steps.CountSteps(4);
    for (int i = 0; i < 6; ++i)
        steps.ReportProgress(0); // the percent is ignored; steps past the total stay at 100
    EXPECT_EQ(parent.reported, (std::vector<int>{25, 50, 75, 100, 100, 100}));

    parent.answer = false;
    EXPECT_THROW(part.ReportProgress(10), Korv::CUserException);
    EXPECT_THROW(QlxUtils::CProgressStage::Report(&parent, 20), Korv::CUserException);
    EXPECT_NO_THROW(QlxUtils::CProgressStage::Report(nullptr, 20));
    QlxUtils::CProgressStage orphan(nullptr);
    EXPECT_TRUE(orphan.ReportProgress(30));

}

// A loop's poll asks the innermost scope every pollInterval calls with the percent last reported
// through it; without a scope, or after the scope, nothing is asked.
TEST(CancelScope, PollsAskTheInnermostScopeWithItsLastPercent)
{
    constexpr unsigned interval = QlxUtils::CCancelScope::pollInterval;
    CRecorder parent;
    QlxUtils::CCancelScope::Poll();
    QlxUtils::CCancelScope::Check();
    {
        QlxUtils::CCancelScope outer(&parent);
        QlxUtils::CProgressStage stage(&outer, 0, 50);
        stage.ReportProgress(40);
        EXPECT_EQ(parent.reported, std::vector<int>{20});
        for (unsigned i = 0; i < 2 * interval; ++i)
            QlxUtils::CCancelScope::Poll();
        EXPECT_EQ(parent.reported, (std::vector<int>{20, 20, 20}));
        {
            CRecorder inner;
            QlxUtils::CCancelScope nested(&inner);
            for (unsigned i = 0; i < interval; ++i)
                QlxUtils::CCancelScope::Poll();
            QlxUtils::CCancelScope::Check();
            EXPECT_EQ(inner.reported, (std::vector<int>{0, 0}));
        }
        parent.answer = false;
        EXPECT_THROW(QlxUtils::CCancelScope::Check(), Korv::CUserException);
        for (unsigned i = 1; i < interval; ++i)
            QlxUtils::CCancelScope::Poll(); // the last step of the interval asks
        EXPECT_THROW(QlxUtils::CCancelScope::Poll(), Korv::CUserException);
    }
    parent.reported.clear();
    for (unsigned i = 0; i < interval; ++i)
        QlxUtils::CCancelScope::Poll();
    EXPECT_TRUE(parent.reported.empty());
}
} // namespace
