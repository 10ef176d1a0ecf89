// The per-character containers of the text engine under random edits: the cost of one insert,
// delete, set, add or lookup at 10^3 to 10^6 positions, and how it grows per tenfold size.
// Run e.g. build/bench/bench/bench_textcontainers --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians on a busy machine.
//
// Each timed batch applies up to 1,000 random operations of one kind, few enough that the size
// stays within 10% of n; outside the timing, the batch is undone or the array restored.
// Run arrays start with a random value of four per position (three runs per four positions);
// strip arrays with one strip of one of three values per four positions, 1 to 8 long.
#include "tools/rlearrayex.h"
#include "tools/striparray.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using CRuns = Text::CRleArrayEx<std::int32_t>;
using CStrips = Text::CStripArray<std::int32_t>;

constexpr int sizes[] = {1000, 10000, 100000, 1000000};

int BatchSize(int n)
{
    return std::min(1000, n / 10);
}

// The array of n positions that make(n) fills, made once per size.
template <class A, class Make> const A& Filled(int n, const Make& make)
{
    static std::map<int, A> cache;
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache.emplace(n, make(n)).first;
    return it->second;
}

const CRuns& FilledRuns(int n)
{
    return Filled<CRuns>(n,
                         [](int size)
                         {
                             std::mt19937 rng(1);
                             CRuns runs;
                             for (int i = 0; i < size; ++i)
                                 runs.Append(static_cast<std::int32_t>(rng() % 4), 1);
                             return runs;
                         });
}

const CStrips& FilledStrips(int n)
{
    return Filled<CStrips>(n,
                           [](int size)
                           {
                               std::mt19937 rng(2);
                               CStrips strips;
                               strips.Insert(0, size);
                               for (int i = 0; i < size / 4; ++i)
                               {
                                   const int count = 1 + static_cast<int>(rng() % 8);
                                   const int begin = static_cast<int>(rng() % static_cast<unsigned>(size - count));
                                   strips.AddValue(1 + static_cast<std::int32_t>(rng() % 3), begin, count);
                               }
                               return strips;
                           });
}

int Pick(std::mt19937& rng, int bound)
{
    return static_cast<int>(rng() % static_cast<unsigned>(bound));
}

// Times batches of op(array, rng) on one array filled at the start; after each batch, undo(array,
// rng) runs as often outside the timing, so that the size and the mix stay where they were.
template <class A, class Fill, class Op, class Undo>
void Batches(benchmark::State& state, const Fill& fill, const Op& op, const Undo& undo)
{
    const int n = static_cast<int>(state.range(0));
    const int batch = BatchSize(n);
    std::mt19937 rng(3);
    A array = fill(n);
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
            op(array, rng);
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (int i = 0; i < batch; ++i)
            undo(array, rng);
        state.ResumeTiming();
    }
    state.counters["ops"] = batch;
}
template <class A, class Fill, class Op> void Batches(benchmark::State& state, const Fill& fill, const Op& op)
{
    Batches<A>(state, fill, op, [](A&, std::mt19937&) {});
}
// The same, but each batch starts again from a copy of the filled array, for operations that
// allocate nothing (a copy's storage has no room to spare, so its first allocation would be a
// regrowth of the whole array) and whose mix would drift otherwise.
template <class A, class Fill, class Op>
void RestoredBatches(benchmark::State& state, const Fill& fill, const Op& op)
{
    const int n = static_cast<int>(state.range(0));
    const A& filled = fill(n);
    const int batch = BatchSize(n);
    std::mt19937 rng(3);
    A array;
    for (auto _ : state)
    {
        state.PauseTiming();
        array = filled;
        state.ResumeTiming();
        for (int i = 0; i < batch; ++i)
            op(array, rng);
        benchmark::ClobberMemory();
    }
    state.counters["ops"] = batch;
}

void InsertOneRun(CRuns& a, std::mt19937& rng)
{
    a.InsertValue(Pick(rng, 4), Pick(rng, a.GetLength() + 1), 1);
}
void DeleteOneRun(CRuns& a, std::mt19937& rng)
{
    a.Delete(Pick(rng, a.GetLength()), 1);
}
void RunsInsert(benchmark::State& state)
{
    Batches<CRuns>(state, FilledRuns, InsertOneRun, DeleteOneRun);
}
void RunsDelete(benchmark::State& state)
{
    Batches<CRuns>(state, FilledRuns, DeleteOneRun, InsertOneRun);
}
void RunsSet(benchmark::State& state)
{
    Batches<CRuns>(state, FilledRuns,
                   [](CRuns& a, std::mt19937& rng)
                   {
                       const int count = 1 + Pick(rng, 8);
                       a.SetValue(Pick(rng, 4), Pick(rng, a.GetLength() - count), count);
                   });
}
void RunsLookup(benchmark::State& state)
{
    Batches<CRuns>(state, FilledRuns, [](CRuns& a, std::mt19937& rng)
                   { benchmark::DoNotOptimize(a.GetValueAt(Pick(rng, a.GetLength()))); });
}

void InsertOneStripPosition(CStrips& a, std::mt19937& rng)
{
    a.Insert(Pick(rng, a.GetLength() + 1), 1);
}
void DeleteOneStripPosition(CStrips& a, std::mt19937& rng)
{
    a.Delete(Pick(rng, a.GetLength()), 1);
}
void StripsInsert(benchmark::State& state)
{
    RestoredBatches<CStrips>(state, FilledStrips, InsertOneStripPosition);
}
void StripsDelete(benchmark::State& state)
{
    RestoredBatches<CStrips>(state, FilledStrips, DeleteOneStripPosition);
}
void StripsSet(benchmark::State& state)
{
    Batches<CStrips>(state, FilledStrips,
                     [](CStrips& a, std::mt19937& rng)
                     {
                         const int count = 1 + Pick(rng, 8);
                         a.SetValue(1 + Pick(rng, 3), Pick(rng, a.GetLength() - count), count);
                     });
}
void StripsAdd(benchmark::State& state)
{
    Batches<CStrips>(state, FilledStrips,
                     [](CStrips& a, std::mt19937& rng)
                     {
                         const int count = 1 + Pick(rng, 8);
                         a.AddValue(1 + Pick(rng, 3), Pick(rng, a.GetLength() - count), count);
                     },
                     [](CStrips& a, std::mt19937& rng)
                     {
                         const int count = 1 + Pick(rng, 8);
                         const int begin = Pick(rng, a.GetLength() - count);
                         a.ClearRange(begin, begin + count);
                     });
}
void StripsLookup(benchmark::State& state)
{
    // Lookups change nothing, so one array serves every batch, as for the run arrays.
    Batches<CStrips>(state, FilledStrips, [](CStrips& a, std::mt19937& rng)
                     { benchmark::DoNotOptimize(a.GetValueAt(Pick(rng, a.GetLength()))); });
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : sizes)
        b->Arg(n);
    b->Unit(benchmark::kNanosecond);
}

BENCHMARK(RunsInsert)->Apply(Sizes);
BENCHMARK(RunsDelete)->Apply(Sizes);
BENCHMARK(RunsSet)->Apply(Sizes);
BENCHMARK(RunsLookup)->Apply(Sizes);
BENCHMARK(StripsInsert)->Apply(Sizes);
BENCHMARK(StripsDelete)->Apply(Sizes);
BENCHMARK(StripsSet)->Apply(Sizes);
BENCHMARK(StripsAdd)->Apply(Sizes);
BENCHMARK(StripsLookup)->Apply(Sizes);

// Prints the usual table, then the cost of one operation per size and its growth per tenfold.
class CGrowthReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions, the median of the repetitions stands for the size.
        for (const Run& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            const std::string name = run.run_name.function_name;
            const int n = std::stoi(run.run_name.args);
            if (!median && m_fromMedian[name].count(n))
                continue;
            if (median)
                m_fromMedian[name].insert(n);
            const double ops = run.counters.at("ops").value;
            m_perOp[name][n] = run.GetAdjustedRealTime() / ops;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-14s", "ns per op");
        for (int n : sizes)
            std::printf("%12d", n);
        std::printf("   growth per 10x (worst, mean)\n");
        for (const auto& [name, times] : m_perOp)
        {
            std::printf("%-14s", name.c_str());
            for (int n : sizes)
                std::printf("%12.1f", times.count(n) ? times.at(n) : 0.0);
            double worst = 0;
            for (int i = 1; i < 4; ++i)
                if (times.count(sizes[i]) && times.count(sizes[i - 1]))
                    worst = std::max(worst, times.at(sizes[i]) / times.at(sizes[i - 1]));
            double mean = 0;
            if (times.count(sizes[0]) && times.count(sizes[3]))
                mean = std::cbrt(times.at(sizes[3]) / times.at(sizes[0]));
            std::printf("   %.2fx, %.2fx%s\n", worst, mean, worst > 2 ? "  (over 2x)" : "");
        }
    }

private:
    std::map<std::string, std::map<int, double>> m_perOp;
    std::map<std::string, std::set<int>> m_fromMedian;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CGrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
