// The plain text at the start of a .doc file's main text, read without building a document: the
// reader collects the visible characters the parser reports and stops it once it has enough.
#pragma once

#include "doc/docparser.h"

#include <korv/object.h>

#include <vector>

namespace Doc
{
class CPreviewReader : public INotificationsHandler
{
public:
    // At most maxLength characters; paragraph, cell and row ends and line breaks as CR LF, field
    // codes, special characters and deleted text left out.
    Korv::CUnicodeString ReadPreviewText(const Korv::CUnicodeString& path, int maxLength);
    // The same over a compound file already open.
    Korv::CUnicodeString ReadPreviewText(Ole::CCompoundReader file, int maxLength);

    void BeginPart(int kind, int itemCount) override;
    void EndPart() override;
    void BeginItem(int) override {}
    void EndItem(int) override {}
    void OnText(std::int32_t cp, const Korv::CUnicodeString& text, const CByteList& properties) override;
    void OnSpecialChar(std::uint32_t code, const CByteList& properties) override;

private:
    Korv::CUnicodeString Finish(int maxLength);

    Korv::CUnicodeString m_text;
    int m_limit = 0;
    // One entry per open field: false while its code is read, true once its separator was seen.
    std::vector<bool> m_fields;
};

// The preview dispatcher's entry; the parameters are not used.
Korv::CUnicodeString ReadDocPreview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject* parameters);
} // namespace Doc
