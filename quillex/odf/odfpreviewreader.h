// The plain-text preview of an OpenDocument file, read from content.xml alone without building a
// document: paragraphs end with "\r\n", cells are separated by tabs, each sheet starts with its name.
#pragma once

#include <xmltools/xmlparser.h>

#include <korv/string.h>

#include <cstdint>

namespace Odf
{
class COdfPreviewHandler : public CXMLParserDefaultContentHandler
{
public:
    explicit COdfPreviewHandler(int maxLength);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;

    // At most the maximum length.
    Korv::CUnicodeString GetText() const;

private:
    // Raises the silent abort once the text is full.
    void AppendText(const Korv::CUnicodeString& text);
    // The character count times, no more than the room left; a count from the file may be huge.
    void AppendRepeated(char16_t character, std::int64_t count);
    void CheckFull();
    const char16_t* LineEnd() const;

    int m_maxLength;
    Korv::CUnicodeString m_text;
    bool m_inParagraph = false;
    bool m_inShape = false;
    int m_shapeStart = 0;
    int m_tableDepth = 0;
    std::int64_t m_pendingTabs = 0;
};

// The start of the file's text, at most maxLength characters. No content.xml is
// "ERR_QLX_FILE_CORRUPT", an encrypted one "ERR_QLX_ENCRYPTION_NOT_SUPPORTED".
Korv::CUnicodeString ReadPreviewText(const Korv::CUnicodeString& path, int maxLength);

// The element sets the preview consults, made at module load.
void BuildPreviewElementSets();
void DestroyPreviewElementSets();
} // namespace Odf
