/*
 * Gives each thread its own value per slot id, made at the first request and destroyed when the
 * thread ends.
 */
#include <korv/threads.h>

#include <atomic>
#include <unordered_map>

namespace Korv::Detail
{
namespace
{
struct Record
{
    void* value;
    void (*destroy)(void*);
};

// The records of one thread, freed when it ends.
struct ThreadRecords
{
    std::unordered_map<std::uint64_t, Record> records;
    ~ThreadRecords()
    {
        for (auto& [id, r] : records)
            r.destroy(r.value);
    }
};

thread_local ThreadRecords t_records;
} // namespace

// Ids start at 1 and are not handed out again, so a record left by an old slot cannot answer for a
// new one.
std::uint64_t NewThreadSlotId()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

void* ThreadSlotRecord(std::uint64_t id, void* (*make)(), void (*destroy)(void*))
{
    auto it = t_records.records.find(id);
    if (it != t_records.records.end())
        return it->second.value;
    void* value = make();
    try
    {
        t_records.records.emplace(id, Record{value, destroy});
    }
    catch (...)
    {
        // The map did not take the value, so nothing else would free it.
        destroy(value);
        throw;
    }
    return value;
}
} // namespace Korv::Detail
