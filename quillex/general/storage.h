// The generic storage objects that importers hang on text objects to keep what the model cannot
// hold: a value on a range or a block, a marker, a whole source file, a picture. They are
// registered classes whose payloads are part of the document archive.
#pragma once

#include "general/imagefetcher.h"

#include <ole/compoundfile.h>
#include <text/measure.h>
#include <text/textattribute.h>

#include <korv/archive.h>
#include <korv/array.h>
#include <korv/file.h>
#include <korv/object.h>
#include <korv/string.h>

#include <utility>

namespace Quillex
{
// One value: int, long long, char16_t or CUnicodeString. A storage that is not copyable stays
// behind when its text is copied.
template <class T> class CObjectStorage : public Text::ITextAttribute
{
public:
    CObjectStorage() = default;
    CObjectStorage(T v, bool isCopyable) : value(std::move(v)), copyable(isCopyable) {}

    Korv::CPtr<Korv::IObject> Duplicate() override
    {
        if (!copyable)
            return nullptr;
        return Korv::CPtr<Korv::IObject>(new CObjectStorage(value, copyable));
    }

    void Serialize(Korv::CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar.SerializeVersion(0);
            ar << value << copyable;
            return;
        }
        T v{};
        bool c = true;
        Korv::LoadOrBadArchive(ar, [&] {
            ar.SerializeVersion(0);
            ar >> v >> c;
        });
        value = std::move(v);
        copyable = c;
    }

    T value{};
    bool copyable = true;
};

using CStringStorage = CObjectStorage<Korv::CUnicodeString>;
using CIntStorage = CObjectStorage<int>;
using CInt64Storage = CObjectStorage<long long>;
using CCharStorage = CObjectStorage<char16_t>;

// Its presence under a name is the information; it archives nothing.
class CMarkAttribute : public virtual Korv::IObject
{
public:
    void Serialize(Korv::CArchive&) override {}
};

// A whole file's bytes: the source package or compound file an import keeps for its writer.
class CFileStorage : public virtual Korv::IObject
{
public:
    CFileStorage() = default;
    // Reads the whole file; file errors pass unchanged.
    explicit CFileStorage(const Korv::CUnicodeString& path);
    // The bytes of a file read into memory.
    explicit CFileStorage(const Korv::CString& image);

    // Replaces the bytes with the file's rest, from its current position.
    void Load(Korv::CBaseFile& file);
    void SaveToFile(const Korv::CUnicodeString& path) const;
    void WriteTo(Korv::CBaseFile& file) const;
    void Serialize(Korv::CArchive& ar) override;

    Korv::CArray<unsigned char> bytes;
};

inline constexpr const char16_t* compoundFileStorageClassName = u"ZVK.Qlx.Doc.File";

// The kept source compound file of a binary import (.doc, .ppt, .xls): the same bytes and archive
// form under the registered name those documents carry. Unlike a kept package it stays behind
// when text is copied, and one that was never given a file has nothing to store (E_POINTER).
class CCompoundFileStorage final : public CFileStorage, public Text::ITextAttribute
{
public:
    CCompoundFileStorage() = default;
    explicit CCompoundFileStorage(const Korv::CString& image) : CFileStorage(image), m_held(true) {}

    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    void Serialize(Korv::CArchive& ar) override;

    bool HasImage() const { return m_held; }
    // The bytes; internal error without a file.
    Korv::CString GetImage() const;
    // The bytes opened as a compound file.
    Ole::CCompoundReader Open() const;

private:
    bool m_held = false;
};

// A picture in its own format with its display size.
class CImageStorage : public IImageFetcher
{
public:
    CImageStorage() = default;

    // Takes the file's rest as a picture of the type and resets the size; type 0 is an internal error.
    void Load(int type, Korv::CBaseFile& file);
    void LoadFromFile(int type, const Korv::CUnicodeString& path);

    int GetImageType() override { return imageType; }
    Text::measure GetWidth() override { return width; }
    Text::measure GetHeight() override { return height; }
    // The stored bytes for the stored type, a conversion for another.
    void WriteImage(int type, Korv::CBaseFile* output) override;
    void Serialize(Korv::CArchive& ar) override;

    CFileStorage file;
    int imageType = imageNone;
    Text::measure width;
    Text::measure height;
};

// The eight classes, in their registration order.
void RegisterStorageClasses();
void UnregisterStorageClasses();
} // namespace Quillex
