// The styles part of a WordprocessingML package. Import turns the document defaults into the
// style "defaultFormattingStyle", the base of every paragraph style without one, and the style
// definitions into engine styles; export appends a definition for each style a written document
// uses that the part lacks. Both ask it for style types and the default style ids.
#pragma once

#include "oxml/oxmlmarkuppreprocessor.h"

#include <korv/hashmap.h>
#include <korv/string.h>

namespace Text
{
class IStyle;
class IStyleCollection;
} // namespace Text

namespace OXml
{
class CWmlFormat;

inline constexpr const char16_t* defaultFormattingStyleName = u"defaultFormattingStyle";

class CDocxStylesPart
{
public:
    static constexpr int paragraphType = 0;
    static constexpr int characterType = 1;
    static constexpr int tableType = 2;
    static constexpr int numberingType = 3;

    // A missing file gives a new empty "w:styles" root; a root of another name is
    // "ERR_QLX_FILE_CORRUPT". A w:style without w:styleId is passed over.
    explicit CDocxStylesPart(const Korv::CUnicodeString& path);
    CDocxStylesPart(const CDocxStylesPart&) = delete;
    CDocxStylesPart& operator=(const CDocxStylesPart&) = delete;

    // An id the part neither defines nor wrote is an internal error.
    int GetStyleType(const Korv::CUnicodeString& styleId) const;
    Korv::CUnicodeString GetDefaultParagraphStyleId() const { return m_defaultParagraphStyleId; }
    Korv::CUnicodeString GetDefaultCharacterStyleId() const { return m_defaultCharacterStyleId; }
    Korv::CUnicodeString GetDefaultTableStyleId() const { return m_defaultTableStyleId; }

    // Creates the document's styles from the part.
    void ImportStyles(Text::IStyleCollection* collection, const CWmlFormat& format) const;
    // Makes sure the part defines the style and, with the same type, its base and next styles.
    void ExportStyle(Text::IStyle* style, int type, const CWmlFormat& format);

    COXmlFileDocument& GetDocument() { return m_document; }
    // True once the document was created or an export added to it.
    bool IsChanged() const { return m_changed; }

private:
    void ReadStyleTypes();
    void ImportStyle(const CXMLElement& element, const Korv::CUnicodeString& id, Text::IStyleCollection* collection,
                     const CWmlFormat& format) const;
    void WriteStyle(Text::IStyle* style, int type, const CWmlFormat& format);

    COXmlFileDocument m_document;
    CXMLElement m_root;
    Korv::CHashMap<Korv::CUnicodeString, int> m_styleTypes;
    Korv::CUnicodeString m_defaultParagraphStyleId;
    Korv::CUnicodeString m_defaultCharacterStyleId;
    Korv::CUnicodeString m_defaultTableStyleId;
    bool m_changed = false;
};

// An ECMA-376 on/off value: "1", "true", "on" and "0", "false", "off"; anything else gives other.
bool ReadOnOffValue(const Korv::CUnicodeString& text, bool other);
} // namespace OXml
