// A device-independent bitmap of 32 bits per pixel with its rows stored bottom-up, as the
// framework writes it out: the 40-byte BITMAPINFOHEADER, then the pixels.
//
// Like the system calls it stands in for, a failing call answers false and leaves its reason in
// the calling thread's last error (an errno value, see LastError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ImagePlatform
{
struct CBitmapInfoHeader
{
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // positive: bottom-up rows
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 32;
    std::uint32_t biCompression = 0; // BI_RGB
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;

    static constexpr std::size_t byteSize = 40;
    // The little-endian bytes of the header.
    void Write(std::uint8_t (&out)[byteSize]) const;
};

class CDibSection
{
public:
    // A bitmap of width x height, all pixels 0. False (EINVAL) for a side of 0 or less, a side
    // over maxBitmapSide or pixels over maxBitmapBytes, checked before anything is allocated;
    // false (ENOMEM) when memory runs out.
    bool Create(int width, int height);

    int Width() const { return m_header.biWidth; }
    int Height() const { return m_header.biHeight; }
    const CBitmapInfoHeader& Header() const { return m_header; }
    // Pixels as B, G, R and an unused byte, the bottom row first.
    std::uint8_t* Bits() { return m_bits.data(); }
    const std::uint8_t* Bits() const { return m_bits.data(); }
    std::size_t BitsSize() const { return m_bits.size(); }
    // Row y counted from the top.
    std::uint8_t* TopDownRow(int y);

    void Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

private:
    CBitmapInfoHeader m_header;
    std::vector<std::uint8_t> m_bits;
};

// The reason of the calling thread's last failed call (an errno value), 0 when none failed.
int LastError();
void SetLastError(int code);
} // namespace ImagePlatform
