#include <korv/exception.h>
#include <korv/module.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace Korv
{
namespace
{
struct ModuleState
{
    std::recursive_mutex lock;
    std::vector<bool> parts;       // one error flag per open static part
    bool lastClosedFailed = false; // the flag of the part EndStaticPart closed last
    std::vector<std::pair<const void*, ModuleCallback>> modules;
    std::multiset<const void*> resources;
    std::set<std::string> failed;
};

ModuleState& State()
{
    static ModuleState s;
    return s;
}
} // namespace

int GetKorvaneVersion()
{
    return korvaneVersion;
}

void BeginStaticPart()
{
    ModuleState& s = State();
    s.lock.lock(); // held until EndStaticPart: libraries start one at a time
    s.parts.push_back(false);
}

void EndStaticPart()
{
    ModuleState& s = State();
    KORV_ASSERT(!s.parts.empty());
    s.lastClosedFailed = s.parts.back();
    s.parts.pop_back();
    s.lock.unlock();
}

bool HasStaticPartError()
{
    ModuleState& s = State();
    std::lock_guard g(s.lock);
    return s.parts.empty() ? s.lastClosedFailed : s.parts.back();
}

void SetStaticPartError()
{
    ModuleState& s = State();
    std::lock_guard g(s.lock);
    if (!s.parts.empty())
        s.parts.back() = true;
}

void RegisterModule(const void* handle, ModuleCallback init, ModuleCallback term)
{
    ModuleState& s = State();
    std::lock_guard g(s.lock);
    for (auto& m : s.modules)
        if (m.first == handle)
            KORV_INTERNAL_ERROR();
    s.modules.emplace_back(handle, term);
    if (!init)
        return;
    try
    {
        init();
    }
    catch (...)
    {
        // A module whose start failed is not registered; its term must never run.
        s.modules.erase(
            std::find_if(s.modules.begin(), s.modules.end(), [&](auto& m) { return m.first == handle; }));
        throw;
    }
}

void UnregisterModule(const void* handle)
{
    ModuleState& s = State();
    std::lock_guard g(s.lock);
    auto it = std::find_if(s.modules.begin(), s.modules.end(), [&](auto& m) { return m.first == handle; });
    if (it == s.modules.end())
        return;
    ModuleCallback term = it->second;
    s.modules.erase(it);
    if (term)
        term();
}

bool IsModuleRegistered(const void* handle)
{
    ModuleState& s = State();
    std::lock_guard g(s.lock);
    return std::any_of(s.modules.begin(), s.modules.end(), [&](auto& m) { return m.first == handle; });
}

void AddNotUnloadingResourceModule(const void* handle)
{
    if (!handle)
        KORV_INTERNAL_ERROR();
    ModuleState& s = State();
    std::lock_guard g(s.lock);
    s.resources.insert(handle);
}

void RemoveResourceModule(const void* handle)
{
    ModuleState& s = State();
    std::lock_guard g(s.lock);
    auto it = s.resources.find(handle);
    if (it != s.resources.end())
        s.resources.erase(it);
}

bool HasModuleLoadFailed(const char* name)
{
    ModuleState& s = State();
    std::lock_guard g(s.lock);
    return s.failed.count(name) != 0;
}

CLibraryStartup::CLibraryStartup(const char* name, const void* handle,
                                 std::span<const CStaticInitializer> steps, ModuleCallback init,
                                 ModuleCallback term)
    : m_name(name), m_handle(handle), m_term(term)
{
    BeginStaticPart();
    auto run = [&](const CStaticInitializer& step)
    {
        try
        {
            step.init();
            m_done.push_back(step);
        }
        catch (...)
        {
            SetStaticPartError();
        }
    };
    for (const CStaticInitializer& step : steps)
        run(step);
    // The two initializers of the base library's own static part come last.
    if (m_handle)
    {
        try
        {
            AddNotUnloadingResourceModule(m_handle);
            m_done.push_back({"resource module", nullptr, nullptr});
        }
        catch (...)
        {
            SetStaticPartError();
        }
    }
    else
        SetStaticPartError();
    if (GetKorvaneVersion() != korvaneVersion)
        SetStaticPartError();
    m_failed = HasStaticPartError();
    if (!m_failed)
    {
        try
        {
            RegisterModule(m_handle, init, term);
            m_registered = true;
        }
        catch (...)
        {
            m_failed = true;
        }
    }
    EndStaticPart();
    if (m_failed)
    {
        RunTerms();
        ModuleState& s = State();
        std::lock_guard g(s.lock);
        s.failed.insert(m_name);
    }
}

void CLibraryStartup::RunTerms()
{
    while (!m_done.empty())
    {
        CStaticInitializer step = m_done.back();
        m_done.pop_back();
        try
        {
            if (step.term)
                step.term();
            else if (!step.init && m_handle)
                RemoveResourceModule(m_handle);
        }
        catch (const CException& e)
        {
            Warning(e);
        }
        catch (...)
        {
        }
    }
}

CLibraryStartup::~CLibraryStartup()
{
    BeginStaticPart();
    if (m_registered)
    {
        try
        {
            UnregisterModule(m_handle);
        }
        catch (const CException& e)
        {
            Warning(e);
        }
        catch (...)
        {
        }
    }
    RunTerms();
    EndStaticPart();
}
} // namespace Korv
