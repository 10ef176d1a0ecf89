// The serialized object: an image of an archived object, held as bytes.
//
// Image: the flags as a 32-bit little-endian word (bit 0: the body is compressed; the other bits
// are kept unchanged), then the object by registered name as an archive writes it, through a
// zlib stream when bit 0 is set. An empty image holds nothing.
//
// Archive: the name (unless an enclosing document archive is of version 24 or below), the image
// length as an int32, then the image bytes.
#pragma once

#include <text/serializedobject.h>

#include <korv/archive.h>
#include <korv/file.h>

namespace Text
{
class TEXT_API CSerializedObject : public virtual ISerializedObject
{
public:
    static constexpr int imageGrowStep = 1024;
    static constexpr int bufferSize = 4096;
    static constexpr std::uint32_t compressed = 0x1;

    // Errors in the image name it so.
    CSerializedObject() : m_image(imageGrowStep) { m_image.SetFileName(u"serialized object image"); }

    // Each image is an archive of its own, read and written in a repeat-object operation of its
    // own. A compressed body may inflate to the zip entries' limits at most: 1% of what it
    // gives once past 100 KiB, never past 1 GiB.
    Korv::CPtr<Korv::IObject> Load() override;
    void Store(Korv::IObject* object, int flags, const Korv::CUnicodeString& name) override;
    Korv::CUnicodeString GetName() override { return m_name; }
    // Loading checks the image length against the bytes left and changes nothing on failure.
    void Serialize(Korv::CArchive& ar) override;

    const Korv::CMemoryFile& GetImage() const { return m_image; }

private:
    Korv::CMemoryFile m_image;
    Korv::CUnicodeString m_name;
};
} // namespace Text
