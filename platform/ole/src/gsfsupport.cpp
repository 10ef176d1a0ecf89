#include "gsfsupport.h"

#include <mutex>

namespace Ole
{
void EnsureGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}
} // namespace Ole
