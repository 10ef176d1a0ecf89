#include "gsfsupport.h"

#include <mutex>

namespace Ole
{
namespace
{
void Silence(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
} // namespace

void EnsureGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Damaged files are reported through our exceptions; libgsf's own warnings about them
        // would only clutter the host's error output.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO |
                                                        G_LOG_LEVEL_DEBUG | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, levels, &Silence, nullptr);
    });
}
} // namespace Ole
