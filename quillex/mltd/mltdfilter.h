// The monolingual document filter "MonolingualDocumentFilter": the system's own format, a
// document exactly as the text engine archives it, deflated behind an eight-byte header.
//
// File: the magic 4D 4C 54 44 ("MLTD"), the format version as a 32-bit little-endian value (1
// written; 0 and 1 read), then the zlib stream of the document's archive. A file without the
// magic is an earlier form: the archive alone, uncompressed, from offset 0 (read, never written).
#pragma once

#include <quillex/filters.h>

#include <korv/file.h>

namespace Quillex
{
inline constexpr std::uint32_t mltdMagic = 0x44544C4D;
inline constexpr std::uint32_t mltdVersion = 1;

// Writes the header and the deflated archive into the file.
void WriteMonolingualDocument(Text::ITextDocument& document, Korv::CBaseFile& file);
// Loads the document from the file's start. A version above 1 raises
// "ERR_QLX_UNSUPPORTED_DOCUMENT_VERSION" with the file's name; damaged data raises what the
// document archive and the zlib stream raise.
void ReadMonolingualDocument(Text::ITextDocument& document, Korv::CBaseFile& file);

class CMonolingualDocumentFilter : public ITextFormatFilter
{
public:
    bool IsForeignFormat() const override { return false; }
    Korv::CUnicodeString GetName() const override;
    // The extension "mltd" and the magic; a file that cannot be read, or is shorter than the
    // magic, is refused without an exception.
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return true; }
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
    // Progress and parameters are not used.
    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback*,
                Korv::IObject*) override;
    // Writes through a temporary file: a failed export leaves the target as it was.
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback*,
                Korv::IObject*) override;
};

constexpr const char16_t* monolingualDocumentFilterName = u"MonolingualDocumentFilter";
Korv::CPtr<ITextFormatFilter> CreateMonolingualDocumentFilter();
} // namespace Quillex
