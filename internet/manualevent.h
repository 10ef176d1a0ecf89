// A manual-reset event, named or not, that one thread sets and others test or wait for.
#pragma once

#include <korv/string.h>

#include <chrono>
#include <memory>

// Named events are shared within the process: Open finds an event that another object created
// under that name, as long as some object still holds it.
class CManualEvent
{
public:
    CManualEvent() = default;
    ~CManualEvent();
    CManualEvent(const CManualEvent&) = delete;
    CManualEvent& operator=(const CManualEvent&) = delete;

    // A new event, not set. Null or empty: unnamed. False, with errno EEXIST, when an event of
    // that name exists already; this object then holds none. Holding one already is an
    // internal error.
    bool Create(const char16_t* name);
    // An existing named event; false, with errno ENOENT, when there is none. A null name, or
    // holding an event already, is an internal error.
    bool Open(const char16_t* name);
    // Sets the event for good and wakes every waiter. Holding none is an internal error.
    void Set();
    // Lets the event go; nothing when none is held.
    void Close();

    bool IsOpen() const { return static_cast<bool>(m_state); }
    const Korv::CUnicodeString& GetName() const { return m_name; }
    // Whether it is set, without waiting; holding none is an internal error.
    bool IsSet() const;
    // True as soon as it is set, false when the time runs out first.
    bool Wait(std::chrono::milliseconds timeout) const;

    struct CState; // shared by every object that holds the same event

private:
    std::shared_ptr<CState> m_state;
    Korv::CUnicodeString m_name;
};
