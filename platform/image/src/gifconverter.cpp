// GIF decoding through giflib record by record, so that the frame's size is checked before any
// pixel is allocated; the PNG encoder writes the result.
#include <imageplatform/gifconverter.h>
#include <imageplatform/limits.h>
#include <imageplatform/pngencoder.h>

#include <gif_lib.h>

#include <korv/exception.h>
#include <korv/sharedlibrary.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ImagePlatform
{
namespace
{
// Loaded at the first GIF: most conversions meet none.
#define QUILLEX_GIF_FUNCTIONS(X)                                                                                      \
    X(gif, DGifOpen)                                                                                                  \
    X(gif, DGifCloseFile)                                                                                             \
    X(gif, DGifGetRecordType)                                                                                         \
    X(gif, DGifGetImageDesc)                                                                                          \
    X(gif, DGifGetLine)                                                                                               \
    X(gif, DGifGetExtension)                                                                                          \
    X(gif, DGifGetExtensionNext)                                                                                      \
    X(gif, DGifExtensionToGCB)

// Each pointer takes its type from giflib's own header, so calls are type-checked although the
// library is only found at run time.
struct CGifLibraries
{
#define QUILLEX_DECLARE(library, name) decltype(&::name) name;
    QUILLEX_GIF_FUNCTIONS(QUILLEX_DECLARE)
#undef QUILLEX_DECLARE
};

// The static is initialised once, even when several threads arrive together. A failed load is kept
// as null and not tried again.
const CGifLibraries* GifLibraries()
{
    static const std::unique_ptr<const CGifLibraries> libraries = []() -> std::unique_ptr<const CGifLibraries> {
        try
        {
            // Static, so that the library object outlives this initialiser and the function
            // pointers resolved from it.
            static const Korv::CSharedLibrary gif(QUILLEX_GIF_LIBRARY);
            auto loaded = std::make_unique<CGifLibraries>();
#define QUILLEX_RESOLVE(library, name) library.Resolve(loaded->name, #name);
            QUILLEX_GIF_FUNCTIONS(QUILLEX_RESOLVE)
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

// The read position within bytes owned by the caller. position never passes length, which keeps
// the subtraction in ReadInput from wrapping round.
struct CInput
{
    const std::uint8_t* bytes;
    std::size_t length;
    std::size_t position = 0;
};

// giflib's read callback. At the end of the input it hands over fewer bytes than asked for, which
// giflib takes as a read error, so a GIF cut short fails in the decoding calls.
int ReadInput(GifFileType* file, GifByteType* buffer, int count)
{
    auto* input = static_cast<CInput*>(file->UserData);
    const std::size_t available = input->length - input->position;
    const std::size_t taken = count < 0 ? 0 : std::min(static_cast<std::size_t>(count), available);
    std::memcpy(buffer, input->bytes + input->position, taken);
    input->position += taken;
    return static_cast<int>(taken);
}

// Closing also frees the colour maps and the frame description, so these may be used only while
// the owning pointer lives.
struct CGifCloser
{
    const CGifLibraries* libraries;
    void operator()(GifFileType* file) const
    {
        int error = 0;
        libraries->DGifCloseFile(file, &error);
    }
};

// The first frame as RGBA rows of the frame's own size; false when the GIF is unusable.
bool DecodeFirstFrame(const CGifLibraries& gif, GifFileType* file, std::vector<std::uint8_t>& pixels, int& width, int& height)
{
    // Matches no pixel index, as those run from 0 to 255; it stays so when no control block names
    // a transparent colour.
    int transparent = -1;
    // Walks the records up to the first image. Extensions are read through on the way, and an end
    // record met here means that there is no frame.
    for (;;)
    {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (gif.DGifGetRecordType(file, &type) != GIF_OK)
            return false;
        if (type == TERMINATE_RECORD_TYPE)
            return false;
        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* extension = nullptr;
            if (gif.DGifGetExtension(file, &code, &extension) != GIF_OK)
                return false;
            // The first byte of an extension block is its length and the data follows it; a
            // graphics control block needs 4 data bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4)
            {
                GraphicsControlBlock control{};
                if (gif.DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }
            // The remaining sub-blocks have to be read before the next record can be; giflib sets
            // the pointer to null after the last one.
            while (extension)
                if (gif.DGifGetExtensionNext(file, &extension) != GIF_OK)
                    return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || gif.DGifGetImageDesc(file) != GIF_OK)
            return false;
        break;
    }
    const GifImageDesc& frame = file->Image;
    width = frame.Width;
    height = frame.Height;
    // Must stay ahead of the allocations below, since a few bytes of input can declare a huge
    // frame.
    if (width <= 0 || height <= 0 || width > maxBitmapSide || height > maxBitmapSide ||
        std::size_t(width) * std::size_t(height) * 4 > maxBitmapBytes)
        return false;
    // A frame's own colour map takes precedence over the one shared by the whole file.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : file->SColorMap;
    if (!colours || !colours->Colors || colours->ColorCount <= 0)
        return false;
    std::vector<GifPixelType> indexes(std::size_t(width) * std::size_t(height));
    // Interlaced frames store their rows in four passes.
    std::vector<int> order;
    if (frame.Interlace)
    {
        // For a height of 10 the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9:
        // each row exactly once.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int row = start; row < height; row += step)
                order.push_back(row);
    }
    else
        for (int row = 0; row < height; ++row)
            order.push_back(row);
    // Rows are read in the order they are stored but placed where they belong in the picture. One
    // failed row rejects the whole frame.
    for (int row : order)
        if (gif.DGifGetLine(file, &indexes[std::size_t(row) * std::size_t(width)], width) != GIF_OK)
            return false;
    pixels.resize(indexes.size() * 4);
    for (std::size_t i = 0; i < indexes.size(); ++i)
    {
        const int index = indexes[i];
        std::uint8_t* pixel = &pixels[i * 4];
        // An index past the colour map, such as 5 with 4 colours, becomes transparent too instead
        // of reading beyond the map.
        if (index == transparent || index >= colours->ColorCount)
        {
            std::memset(pixel, 0, 4);
            continue;
        }
        pixel[0] = colours->Colors[index].Red;
        pixel[1] = colours->Colors[index].Green;
        pixel[2] = colours->Colors[index].Blue;
        pixel[3] = 0xFF;
    }
    return true;
}
} // namespace

// Opens the bytes as a giflib file, decodes the first frame and passes its RGBA rows to EncodePng.
// The result has the frame's own size; its offset on the GIF's screen is not applied.
bool ConvertGifToPng(const void* bytes, std::size_t length, std::string& png)
{
    const CGifLibraries* libraries = GifLibraries();
    if (!libraries || !bytes || length < 6 || std::memcmp(bytes, "GIF", 3) != 0)
        return false;
    CInput input{static_cast<const std::uint8_t*>(bytes), length};
    int error = 0;
    // DGifOpen already reads the file header through ReadInput, so input must be complete by now.
    // It is declared before file and so outlives it.
    std::unique_ptr<GifFileType, CGifCloser> file(libraries->DGifOpen(&input, ReadInput, &error), CGifCloser{libraries});
    if (!file)
        return false;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (!DecodeFirstFrame(*libraries, file.get(), pixels, width, height))
        return false;
    return EncodePng(pixels.data(), width, height, true, png);
}
} // namespace ImagePlatform
