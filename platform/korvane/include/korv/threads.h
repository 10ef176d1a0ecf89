// Critical sections, per-thread data slots, and cached settings.
//
// Settings come from an INI file: the path in KORVANE_SETTINGS, else
// $XDG_CONFIG_HOME/korvane/settings.ini, else ~/.config/korvane/settings.ini. Lines are
// "[section]", "key = value", or comments starting with ";" or "#". Section and key names match
// without regard to ASCII case; values are trimmed. A missing file, section or key, or a value that
// does not parse, gives the default. Booleans are 1/0, true/false, yes/no or on/off, in any case.
// A CCacheSetup reads its value on first use and keeps it for the life of the object, under the one
// lock of cached settings.
#pragma once

#include <korv/base.h>
#include <korv/string.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Korv
{
class CCriticalSection
{
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    // The standard lockable names, so that std::lock_guard works too.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::mutex m_mutex;
};

// Holds a critical section for its lifetime.
class CCriticalSectionLock
{
public:
    explicit CCriticalSectionLock(CCriticalSection& section) : m_section(section) { m_section.Lock(); }
    ~CCriticalSectionLock() { m_section.Unlock(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CCriticalSection& m_section;
};

namespace Detail
{
KORV_API std::uint64_t NewThreadSlotId();
// The calling thread's record of the slot, made by make() on first access; destroy(record) runs
// when the thread ends. Kept in the base library, so that all libraries see the same records.
KORV_API void* ThreadSlotRecord(std::uint64_t id, void* (*make)(), void (*destroy)(void*));
} // namespace Detail

// One value of T per thread and per slot, value-initialised on the thread's first access and
// destroyed when the thread ends. Slots never share records, even when one slot is destroyed and
// another is made at the same address.
template <class T> class CThreadDataStorage
{
public:
    CThreadDataStorage() : m_id(Detail::NewThreadSlotId()) {}
    CThreadDataStorage(const CThreadDataStorage&) = delete;
    CThreadDataStorage& operator=(const CThreadDataStorage&) = delete;

    T& Data() { return *static_cast<T*>(Detail::ThreadSlotRecord(m_id, &Make, &Destroy)); }
    T& operator*() { return Data(); }
    T* operator->() { return &Data(); }

private:
    static void* Make() { return new T(); }
    static void Destroy(void* p) { delete static_cast<T*>(p); }
    std::uint64_t m_id;
};

// The raw text of a setting; false when the file, the section or the key is missing.
KORV_API bool ReadSetting(const CUnicodeString& section, const CUnicodeString& key, CUnicodeString& value);
// The path of the settings file as the rules above give it (which need not exist).
KORV_API CUnicodeString GetSettingsPath();
// The lock of cached settings.
KORV_API std::mutex& CachedSettingsLock();

KORV_API bool ParseSettingValue(const CUnicodeString& text, bool& value);
KORV_API bool ParseSettingValue(const CUnicodeString& text, int& value);
KORV_API bool ParseSettingValue(const CUnicodeString& text, CUnicodeString& value);

template <class T> class CCacheSetup
{
public:
    CCacheSetup(const char16_t* key, const char16_t* section, T defaultValue)
        : m_key(key), m_section(section), m_value(std::move(defaultValue))
    {
    }
    CCacheSetup(const CCacheSetup&) = delete;
    CCacheSetup& operator=(const CCacheSetup&) = delete;

    T Get() const
    {
        std::lock_guard g(CachedSettingsLock());
        if (!m_read)
        {
            CUnicodeString text;
            T parsed{};
            if (ReadSetting(m_section, m_key, text) && ParseSettingValue(text, parsed))
                m_value = std::move(parsed);
            m_read = true;
        }
        return m_value;
    }
    operator T() const { return Get(); }
    bool IsRead() const
    {
        std::lock_guard g(CachedSettingsLock());
        return m_read;
    }

private:
    CUnicodeString m_key;
    CUnicodeString m_section;
    mutable T m_value;
    mutable bool m_read = false;
};
} // namespace Korv
