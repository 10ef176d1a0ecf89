/*
 * Puts a run tree and a plain vector of runs through the same random edits and checks after each
 * one that they agree. The comparison reads the tree three ways: by rank, by text position, and by
 * a walk from a random rank. One generator with a fixed seed supplies both the edits and the
 * probes, so a failure repeats as long as the order of the draws stays the same. Values come from
 * a running counter, so a run that ends up in the wrong place shows by its value.
 */
#include "tools/rlearrayex.h"
#include "tools/runtree.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Text;

namespace
{
using CIntRun = CRun<std::int32_t>;
// A fan-out of four makes a few hundred runs a tree of five or six levels, so that splits and
// joins of inner nodes happen all the time.
using CSmallTree = CRunTree<CIntRun, 4>;

void ExpectSame(CSmallTree& tree, const std::vector<CIntRun>& model, std::mt19937& rng)
{
    ASSERT_EQ(tree.Count(), static_cast<int>(model.size()));
    int total = 0;
    for (int i = 0; i < tree.Count(); ++i)
    {
        ASSERT_EQ(tree.At(i).Length, model[static_cast<size_t>(i)].Length) << "run " << i;
        ASSERT_EQ(tree.At(i).Value, model[static_cast<size_t>(i)].Value) << "run " << i;
        total += model[static_cast<size_t>(i)].Length;
    }
    // Lengths are at least 1, so a total of 0 means there are no runs; both modulo operations
    // below would then divide by zero.
    if (total == 0)
        return;
    for (int probe = 0; probe < 4; ++probe)
    {
        const int position = static_cast<int>(rng() % static_cast<unsigned>(total));
        const CSmallTree::CPlace place = tree.Locate(position);
        // With lengths 2, 3, 1 and position 4 the scan passes the first run and stops at rank 1,
        // start 2. A position on a boundary, such as 2, belongs to the run that begins there.
        int start = 0, rank = 0;
        while (start + model[static_cast<size_t>(rank)].Length <= position)
            start += model[static_cast<size_t>(rank++)].Length;
        ASSERT_EQ(place.Rank, rank) << "at " << position;
        ASSERT_EQ(place.Start, start) << "at " << position;
        ASSERT_EQ(CSmallTree::At(place).Value, model[static_cast<size_t>(rank)].Value) << "at " << position;
    }
    const int from = static_cast<int>(rng() % model.size());
    int next = from;
    tree.VisitFrom(from,
                   [&](const CIntRun& run)
                   {
                       EXPECT_EQ(run.Value, model[static_cast<size_t>(next)].Value) << "visit from " << from;
                       // Returning true ends the walk after five runs. Near the end the tree runs
                       // out first: from 4 of 7 runs, next stops at 7, the smaller of 9 and 7.
                       return ++next == from + 5;
                   });
    EXPECT_EQ(next, std::min(from + 5, static_cast<int>(model.size())));
}
} // namespace

// Random inserts, erasures and length changes, against a plain vector of runs; the tree grows to
// hundreds of runs and shrinks to none, twice.
TEST(RunTree, AgreesWithPlainVector)
{
    std::mt19937 rng(31);
    CSmallTree tree;
    std::vector<CIntRun> model;
    int value = 0;
    for (int phase = 0; phase < 4; ++phase)
    {
        // Growing phases insert on six draws in ten and erase on two; shrinking phases swap those
        // shares. Draws 8 and 9 change a length in both.
        const bool growing = phase % 2 == 0;
        for (int step = 0; step < 600; ++step)
        {
            SCOPED_TRACE("phase " + std::to_string(phase) + " step " + std::to_string(step));
            const int count = static_cast<int>(model.size());
            const int op = static_cast<int>(rng() % 10);
            if (count == 0 || (growing ? op < 6 : op < 2))
            {
                // The added 1 lets a run go in after the last one, and keeps the modulo valid for
                // an empty tree.
                const int at = static_cast<int>(rng() % static_cast<unsigned>(count + 1));
                const CIntRun run{1 + static_cast<std::int32_t>(rng() % 5), value++};
                tree.Insert(at, run);
                model.insert(model.begin() + at, run);
            }
            else if (op < 8)
            {
                const int at = static_cast<int>(rng() % static_cast<unsigned>(count));
                tree.Erase(at);
                model.erase(model.begin() + at);
            }
            else
            {
                const int at = static_cast<int>(rng() % static_cast<unsigned>(count));
                const std::int32_t length = 1 + static_cast<std::int32_t>(rng() % 9);
                tree.SetLength(at, length);
                model[static_cast<size_t>(at)].Length = length;
            }
            if (step % 50 == 0)
            {
                // The copy is gone before the tree itself is checked below, so that check also
                // covers the tree after a copy's destruction.
                CSmallTree copy(tree);
                ASSERT_NO_FATAL_FAILURE(ExpectSame(copy, model, rng));
            }
            ASSERT_NO_FATAL_FAILURE(ExpectSame(tree, model, rng));
        }
        // A shrinking phase can end with runs left over; erasing from the front empties the tree,
        // and the next phase grows the same object again.
        if (!growing)
            while (!model.empty())
            {
                tree.Erase(0);
                model.erase(model.begin());
            }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(tree, model, rng));
    }
}
