#include "manualevent.h"

#include <korv/exception.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

using namespace Korv;

struct CManualEvent::CState
{
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    bool set = false;
};

namespace
{
// The named events of the process. An entry lives while some object holds its event.
struct CEventRegistry
{
    std::mutex lock;
    std::unordered_map<std::u16string, std::weak_ptr<CManualEvent::CState>> events;
};

CEventRegistry& Registry()
{
    static CEventRegistry registry;
    return registry;
}
} // namespace

CManualEvent::~CManualEvent()
{
    Close();
}

bool CManualEvent::Create(const char16_t* name)
{
    KORV_ASSERT(!m_state);
    auto state = std::make_shared<CState>();
    if (!name || !*name)
    {
        m_state = std::move(state);
        return true;
    }
    CEventRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    std::weak_ptr<CState>& entry = registry.events[name];
    if (!entry.expired())
    {
        errno = EEXIST;
        return false;
    }
    entry = state;
    m_state = std::move(state);
    m_name = name;
    return true;
}

bool CManualEvent::Open(const char16_t* name)
{
    KORV_ASSERT(!m_state && name);
    CEventRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    auto found = registry.events.find(name);
    std::shared_ptr<CState> state = found == registry.events.end() ? nullptr : found->second.lock();
    if (!state)
    {
        errno = ENOENT;
        return false;
    }
    m_state = std::move(state);
    m_name = name;
    return true;
}

void CManualEvent::Set()
{
    KORV_ASSERT(m_state);
    {
        std::lock_guard guard(m_state->lock);
        m_state->set = true;
    }
    m_state->changed.notify_all();
}

void CManualEvent::Close()
{
    if (!m_state)
        return;
    if (m_name.IsEmpty())
    {
        m_state.reset();
        return;
    }
    CEventRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    m_state.reset();
    auto found = registry.events.find(m_name.Std());
    if (found != registry.events.end() && found->second.expired())
        registry.events.erase(found);
    m_name.Empty();
}

bool CManualEvent::IsSet() const
{
    KORV_ASSERT(m_state);
    std::lock_guard guard(m_state->lock);
    return m_state->set;
}

bool CManualEvent::Wait(std::chrono::milliseconds timeout) const
{
    KORV_ASSERT(m_state);
    std::unique_lock guard(m_state->lock);
    auto isSet = [this] { return m_state->set; };
    if (timeout <= std::chrono::milliseconds::zero())
        return isSet();
    // wait_for converts the timeout to the clock's nanoseconds, which overflows for the long
    // timeouts callers pass to mean "until set"; those wait without a deadline.
    auto now = std::chrono::steady_clock::now();
    auto room = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::time_point::max() - now);
    if (timeout >= room)
    {
        m_state->changed.wait(guard, isSet);
        return true;
    }
    return m_state->changed.wait_until(guard, now + timeout, isSet);
}
