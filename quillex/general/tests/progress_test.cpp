#include "general/progresscallbacks.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records what reaches it and answers as told.
class CRecorder : public IProgressCallback
{
public:
    bool ReportProgress(int percent) override
    {
        reported.push_back(percent);
        return answer;
    }
    std::vector<int> reported;
    bool answer = true;
};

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

// To the nearest percent, but a stage shows its end only when the work is done.
TEST(ProgressStage, ReachesItsEndOnlyWhenDone)
{
    struct Case
    {
        int from, to;
        std::int64_t done, total;
        int reported;
    } cases[] = {
        {0, 100, 1, 3, 33}, {0, 100, 2, 3, 67}, {0, 100, 199, 200, 99}, {0, 100, 200, 200, 100},
        {90, 91, 3, 4, 90}, {90, 91, 4, 4, 91}, {50, 50, 1, 2, 50},
    };
    for (const Case& c : cases)
    {
        CRecorder parent;
        QlxUtils::CProgressStage(&parent, c.from, c.to).Report(c.done, c.total);
        EXPECT_EQ(parent.reported, std::vector<int>{c.reported})
            << c.from << ".." << c.to << " at " << c.done << " of " << c.total;
    }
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
// Parts of a run measure afresh (each XML part from its own start); the caller's bar holds the
// furthest point, also when a poll asks.
TEST(CancelScope, NeverReportsLessThanItDid)
{
    CRecorder parent;
    QlxUtils::CCancelScope scope(&parent);
    QlxUtils::CProgressStage first(&scope), second(&scope);
    first.Report(3, 4);
    second.Report(1, 4);
    QlxUtils::CCancelScope::Check();
    second.Done();
    EXPECT_EQ(parent.reported, (std::vector<int>{75, 75, 75, 100}));
}
} // namespace
