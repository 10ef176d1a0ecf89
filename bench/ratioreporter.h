// The console reporter of the benchmarks that compare rows: it keeps each row's real or CPU time
// (the median when run with repetitions) under the row's name, for the ratios printed after the
// run. CPU time suits single-threaded rows on a machine that other work shares.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class CRowTimesReporter : public benchmark::ConsoleReporter
{
public:
    enum TClock
    {
        realTime,
        cpuTime,
    };
    explicit CRowTimesReporter(TClock clock = realTime) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            std::string name = run.run_name.str();
            // Rows measured with UseRealTime carry it in their names.
            if (const size_t at = name.rfind("/real_time"); at != std::string::npos && at + 10 == name.size())
                name.resize(at);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                m_time[name] = Time(run);
                m_fromMedian.insert(name);
            }
            else if (run.run_type == Run::RT_Iteration && m_fromMedian.count(name) == 0)
                m_time[name] = Time(run);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of `row` over the time of `base`; false when either did not run.
    bool Ratio(const std::string& row, const std::string& base, double& ratio) const
    {
        auto a = m_time.find(row), b = m_time.find(base);
        if (a == m_time.end() || b == m_time.end() || b->second <= 0)
            return false;
        ratio = a->second / b->second;
        return true;
    }

private:
    double Time(const Run& run) const { return m_clock == cpuTime ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime(); }

    TClock m_clock;
    std::map<std::string, double> m_time;
    std::set<std::string> m_fromMedian;
};
