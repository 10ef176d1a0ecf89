// The loader of libgsf: the one source that names its functions as themselves.
#define QUILLEX_GSF_LOADER
#include "gsfsupport.h"

#include <korv/sharedlibrary.h>

#include <memory>

namespace Ole
{
namespace
{
void Silence(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

std::unique_ptr<const CGsfFunctions> LoadGsf()
{
    static const Korv::CSharedLibrary library(QUILLEX_GSF_LIBRARY);
    auto gsf = std::make_unique<CGsfFunctions>();
#define QUILLEX_RESOLVE(name) library.Resolve(gsf->name, #name);
    QUILLEX_GSF_FUNCTIONS(QUILLEX_RESOLVE)
#undef QUILLEX_RESOLVE
    gsf->gsf_init();
    // Damaged files are reported through our exceptions; libgsf's own warnings about them
    // would only clutter the host's error output.
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO |
                                                    G_LOG_LEVEL_DEBUG | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    for (const char* domain : {"libgsf", "libgsf:msole"})
        gsf->g_log_set_handler(domain, levels, &Silence, nullptr);
    return gsf;
}
} // namespace

const CGsfFunctions& Gsf()
{
    // Loaded once; a failed load raises and is tried again at the next compound file.
    static const std::unique_ptr<const CGsfFunctions> functions = LoadGsf();
    return *functions;
}
} // namespace Ole
