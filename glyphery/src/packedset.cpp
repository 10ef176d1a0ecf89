// Sets rebuilt at load from their packed images.
#include <glyphery/packedset.h>

#include <cstring>

namespace Unicode
{
void ExpandPackedBytes(const unsigned char* packed, int length, Korv::CFastArray<unsigned char, 1>& out)
{
    if (length < 0 || length % 2 != 0 || (!packed && length > 0))
        KORV_INTERNAL_ERROR();
    out.RemoveAll();
    for (int i = 0; i < length; i += 2)
        if (packed[i] > 0)
            out.Add(packed[i + 1], packed[i]);
}

Korv::CUnicodeSet& LoadPackedSet(Korv::CUnicodeSet& set, const unsigned char* packed, int length)
{
    Korv::CFastArray<unsigned char, 1> image;
    ExpandPackedBytes(packed, length, image);
    set.LoadImage(image.Data(), static_cast<size_t>(image.GetSize()), u"memory file");
    return set;
}
} // namespace Unicode
