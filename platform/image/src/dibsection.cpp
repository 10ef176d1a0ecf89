/*
 * Builds a 32-bit bitmap in memory: Create checks the size, allocates zeroed pixels and only then
 * fills in the header, whose width and height the row lookup relies on. Write stores the header
 * field by field through a moving pointer, so the bytes depend neither on struct padding nor on
 * the machine's byte order. A failed Create records its reason per thread, and a later success
 * does not reset it.
 */
#include <imageplatform/dibsection.h>
#include <imageplatform/limits.h>

#include <cerrno>
#include <new>

namespace ImagePlatform
{
namespace
{
thread_local int lastError = 0;

void Put16(std::uint8_t*& p, std::uint32_t v)
{
    *p++ = static_cast<std::uint8_t>(v);
    *p++ = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t*& p, std::uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p, v >> 16);
}
} // namespace

int LastError()
{
    return lastError;
}

void SetLastError(int code)
{
    lastError = code;
}

void CBitmapInfoHeader::Write(std::uint8_t (&out)[byteSize]) const
{
    std::uint8_t* p = out;
    Put32(p, biSize);
    Put32(p, static_cast<std::uint32_t>(biWidth));
    Put32(p, static_cast<std::uint32_t>(biHeight));
    Put16(p, biPlanes);
    Put16(p, biBitCount);
    Put32(p, biCompression);
    Put32(p, biSizeImage);
    Put32(p, static_cast<std::uint32_t>(biXPelsPerMeter));
    Put32(p, static_cast<std::uint32_t>(biYPelsPerMeter));
    Put32(p, biClrUsed);
    Put32(p, biClrImportant);
}

bool CDibSection::Create(int width, int height)
{
    // The side limits come first, so the product cannot overflow. 16384 x 4096 gives exactly 256
    // MiB and passes; 16384 x 4097 does not.
    if (width <= 0 || height <= 0 || width > maxBitmapSide || height > maxBitmapSide ||
        std::size_t(4) * static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > maxBitmapBytes)
    {
        SetLastError(EINVAL);
        return false;
    }
    const std::size_t size = std::size_t(4) * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    try
    {
        m_bits.assign(size, 0);
    }
    catch (const std::bad_alloc&)
    {
        m_bits.clear();
        SetLastError(ENOMEM);
        return false;
    }
    m_header = CBitmapInfoHeader{};
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biSizeImage = static_cast<std::uint32_t>(size);
    return true;
}

// With height 3, y 0 starts at stored row 2 and y 2 at row 0. y must lie within 0 to Height() - 1.
std::uint8_t* CDibSection::TopDownRow(int y)
{
    const std::size_t stride = std::size_t(4) * static_cast<std::size_t>(Width());
    return m_bits.data() + static_cast<std::size_t>(Height() - 1 - y) * stride;
}

void CDibSection::Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    for (std::size_t i = 0; i + 3 < m_bits.size(); i += 4)
    {
        m_bits[i] = blue;
        m_bits[i + 1] = green;
        m_bits[i + 2] = red;
        m_bits[i + 3] = 0;
    }
}
} // namespace ImagePlatform
