// Windows metafiles through libwmf's gd device, which draws into a true-colour image of the size
// asked for, the metafile's frame stretched onto it. The device hands the image over as PNG bytes:
// the image it could give directly has no exported way to be freed.
#include <imageplatform/metafileplayer.h>

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <png.h>

#include <korv/exception.h>
#include <korv/sharedlibrary.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <memory>
#include <mutex>
#include <vector>

namespace ImagePlatform
{
namespace
{
// libwmf and libpng are loaded at the first metafile played: most conversions meet none, and
// libwmf pulls in the font and X libraries.
#define QUILLEX_PLAYER_FUNCTIONS(X)                                                                                   \
    X(wmf, wmf_api_create)                                                                                            \
    X(wmf, wmf_api_destroy)                                                                                           \
    X(wmf, wmf_gd_function)                                                                                           \
    X(wmf, wmf_mem_open)                                                                                              \
    X(wmf, wmf_mem_close)                                                                                             \
    X(wmf, wmf_scan)                                                                                                  \
    X(wmf, wmf_play)                                                                                                  \
    X(wmf, wmf_status_function)                                                                                       \
    X(png, png_image_begin_read_from_memory)                                                                          \
    X(png, png_image_finish_read)                                                                                     \
    X(png, png_image_free)

struct CPlayerLibraries
{
#define QUILLEX_DECLARE(library, name) decltype(&::name) name;
    QUILLEX_PLAYER_FUNCTIONS(QUILLEX_DECLARE)
#undef QUILLEX_DECLARE
};

// Null when a library cannot be loaded: then no metafile plays.
const CPlayerLibraries* PlayerLibraries()
{
    static const std::unique_ptr<const CPlayerLibraries> libraries = []() -> std::unique_ptr<const CPlayerLibraries> {
        try
        {
            static const Korv::CSharedLibrary wmf(QUILLEX_WMF_LIBRARY);
            static const Korv::CSharedLibrary png(QUILLEX_PNG_LIBRARY);
            auto loaded = std::make_unique<CPlayerLibraries>();
#define QUILLEX_RESOLVE(library, name) library.Resolve(loaded->name, #name);
            QUILLEX_PLAYER_FUNCTIONS(QUILLEX_RESOLVE)
#undef QUILLEX_RESOLVE
            return loaded;
        }
        catch (const Korv::CFileException&)
        {
            return nullptr;
        }
    }();
    return libraries.get();
}
} // namespace
} // namespace ImagePlatform

// The calls below go through the loaded functions.
#define wmf_api_create (ImagePlatform::PlayerLibraries()->wmf_api_create)
#define wmf_api_destroy (ImagePlatform::PlayerLibraries()->wmf_api_destroy)
#define wmf_gd_function (ImagePlatform::PlayerLibraries()->wmf_gd_function)
#define wmf_mem_open (ImagePlatform::PlayerLibraries()->wmf_mem_open)
#define wmf_mem_close (ImagePlatform::PlayerLibraries()->wmf_mem_close)
#define wmf_scan (ImagePlatform::PlayerLibraries()->wmf_scan)
#define wmf_play (ImagePlatform::PlayerLibraries()->wmf_play)
#define wmf_status_function (ImagePlatform::PlayerLibraries()->wmf_status_function)
#define png_image_begin_read_from_memory (ImagePlatform::PlayerLibraries()->png_image_begin_read_from_memory)
#define png_image_finish_read (ImagePlatform::PlayerLibraries()->png_image_finish_read)
#define png_image_free (ImagePlatform::PlayerLibraries()->png_image_free)

namespace ImagePlatform
{
namespace
{
// libwmf keeps global state (its font engine); one playback at a time.
std::mutex playerLock;

char urwFontDir[] = "/usr/share/fonts/type1/urw-base35";

class CWmfApi
{
public:
    CWmfApi()
    {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        char* fontDirs[] = {urwFontDir, nullptr};
        options.fontdirs = fontDirs;
        // Its messages go to stderr otherwise.
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_IGNORE_NONFATAL |
                                    WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None)
        {
            if (m_api)
                wmf_api_destroy(m_api);
            m_api = nullptr;
        }
    }
    ~CWmfApi()
    {
        if (!m_api)
            return;
        if (m_open)
            wmf_mem_close(m_api);
        wmf_api_destroy(m_api);
    }
    CWmfApi(const CWmfApi&) = delete;
    CWmfApi& operator=(const CWmfApi&) = delete;

    // Plays the bytes into a width x height image and answers it as PNG bytes (empty on failure,
    // and when keepGoing stopped it: then cancelled is set).
    std::vector<unsigned char> Play(std::vector<unsigned char>& bytes, int width, int height,
                                    const std::function<bool()>& keepGoing, bool& cancelled)
    {
        std::vector<unsigned char> png;
        if (!m_api)
            return png;
        if (wmf_mem_open(m_api, bytes.data(), static_cast<long>(bytes.size())) != wmf_E_None)
            return png;
        m_open = true;
        wmfD_Rect frame{};
        if (wmf_scan(m_api, 0, &frame) != wmf_E_None || !(frame.BR.x > frame.TL.x) || !(frame.BR.y > frame.TL.y))
            return png;
        wmf_gd_t* device = WMF_GD_GetData(m_api);
        device->type = wmf_gd_png;
        device->width = static_cast<unsigned>(width);
        device->height = static_cast<unsigned>(height);
        device->bbox = frame;
        // The device writes its PNG into a file; a memory stream keeps it off the disk.
        char* buffer = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&buffer, &size);
        if (!stream)
            return png;
        device->file = stream;
        device->flags |= WMF_GD_OUTPUT_FILE;
        if (keepGoing)
            wmf_status_function(m_api, const_cast<std::function<bool()>*>(&keepGoing), &AskToGoOn);
        const bool played = wmf_play(m_api, 0, &frame) == wmf_E_None && m_api->err == wmf_E_None;
        cancelled = m_api->err == wmf_E_UserExit;
        device->file = nullptr;
        const bool closed = fclose(stream) == 0;
        if (played && closed && buffer)
            png.assign(buffer, buffer + size);
        free(buffer);
        return png;
    }

private:
    // libwmf's status hook, called as records play: non-zero stops the playback.
    static int AskToGoOn(void* context, float)
    {
        return (*static_cast<const std::function<bool()>*>(context))() ? 0 : 1;
    }

    wmfAPI* m_api = nullptr;
    bool m_open = false;
};

// Decodes the device's picture over white into the bitmap's rows, top row last.
bool CopyOverWhite(const std::vector<unsigned char>& png, CDibSection& target)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return false;
    if (image.width != static_cast<png_uint_32>(target.Width()) ||
        image.height != static_cast<png_uint_32>(target.Height()))
    {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGR; // no alpha: the reader composes onto the background
    const png_color white{255, 255, 255};
    std::vector<std::uint8_t> rows(std::size_t(3) * image.width * image.height);
    if (!png_image_finish_read(&image, &white, rows.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    for (int y = 0; y < target.Height(); ++y)
    {
        const std::uint8_t* from = rows.data() + std::size_t(3) * image.width * static_cast<std::size_t>(y);
        std::uint8_t* to = target.TopDownRow(y);
        for (int x = 0; x < target.Width(); ++x, from += 3, to += 4)
        {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0;
        }
    }
    return true;
}
} // namespace

bool PlayMetafile(const void* bytes, std::size_t length, CDibSection& target, const std::function<bool()>& keepGoing)
{
    if (IsEnhancedMetafile(bytes, length))
    {
        SetLastError(ENOTSUP);
        return false;
    }
    if (target.Width() <= 0 || target.Height() <= 0 || !HasSoundWmfRecords(bytes, length) ||
        length > static_cast<std::size_t>(LONG_MAX))
    {
        SetLastError(EINVAL);
        return false;
    }
    if (!PlayerLibraries())
    {
        SetLastError(ELIBACC);
        return false;
    }
    // libwmf reads from a buffer it may not change the bytes of, but takes it without const.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(bytes),
                                    static_cast<const unsigned char*>(bytes) + length);
    std::lock_guard<std::mutex> lock(playerLock);
    CWmfApi api;
    bool cancelled = false;
    const std::vector<unsigned char> png = api.Play(copy, target.Width(), target.Height(), keepGoing, cancelled);
    if (cancelled)
    {
        SetLastError(ECANCELED);
        return false;
    }
    if (png.empty() || !CopyOverWhite(png, target))
    {
        SetLastError(EINVAL);
        return false;
    }
    return true;
}
} // namespace ImagePlatform
