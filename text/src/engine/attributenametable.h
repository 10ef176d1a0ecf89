// The process-wide table through which the names of per-character attributes pass before they
// are stored, so that every strip of every document refers to one entry per name.
#pragma once

#include <text/api.h>

#include <korv/string.h>

#include <mutex>
#include <string>
#include <unordered_set>

namespace Text
{
class TEXT_API CAttributeNameTable
{
public:
    // The table's entry equal to name (exact, case-sensitive), entered on first use. Entries are
    // never removed or changed, so the reference stays valid as long as the process runs. Any
    // thread may call it.
    static const Korv::CUnicodeString& Intern(const Korv::CUnicodeString& name);
    // Exact equality, tried from the end: the names in use share long prefixes of their module's
    // and mostly differ in their last characters.
    static bool SameName(const Korv::CUnicodeString& a, const Korv::CUnicodeString& b)
    {
        if (&a == &b)
            return true;
        const std::u16string& x = a.Std();
        const std::u16string& y = b.Std();
        if (x.size() != y.size())
            return false;
        for (size_t i = x.size(); i > 0; --i)
            if (x[i - 1] != y[i - 1])
                return false;
        return true;
    }
    // The number of entries, for diagnostics.
    static size_t GetSize();

private:
    CAttributeNameTable() = default;
    static CAttributeNameTable& Instance();
    static const Korv::CUnicodeString& Enter(const Korv::CUnicodeString& name);

    std::mutex m_lock;
    std::unordered_set<Korv::CUnicodeString> m_names;
};
} // namespace Text
