// The numbering part of a WordprocessingML package reduced to what the engine shows of a list: the
// list type of each of the nine levels of every numbering instance. Export adds new definitions
// and instances and records changed level types as level overrides, so the source's abstract
// definitions stay untouched.
#pragma once

#include "oxml/oxmlmarkuppreprocessor.h"

#include <korv/containers.h>
#include <korv/hashmap.h>
#include <korv/string.h>

#include <array>

namespace Text
{
class IStyleCollection;
}

namespace OXml
{
class CDocxNumberingsPart
{
public:
    static constexpr int levelCount = 9;
    using CLevelFormats = std::array<int, levelCount>;

    // A missing file gives a new empty "w:numbering" root; a root of another name is
    // "ERR_QLX_FILE_CORRUPT".
    explicit CDocxNumberingsPart(const Korv::CUnicodeString& path);
    CDocxNumberingsPart(const CDocxNumberingsPart&) = delete;
    CDocxNumberingsPart& operator=(const CDocxNumberingsPart&) = delete;

    // 1 (decimal) for an unknown instance or a level of 9 or more; a negative level is an
    // internal error.
    int GetLevelFormat(int numId, int level) const;
    // How the labels of a level are counted: the definition whose count the instances of it share,
    // the level's start value, and whether the instance starts the count again. False for an
    // unknown instance or level.
    bool GetLevelCounting(int numId, int level, int& abstractNumId, int& start, bool& restart) const;
    // Stores the level a paragraph style's numbering binds to on that style; the first level met
    // for a style wins.
    void MarkStyleLevels(Text::IStyleCollection* collection) const;
    // A new definition with nine "none" levels.
    int CreateAbstractNum();
    // A new instance of the definition; an unknown definition is an internal error.
    int CreateNum(int abstractNumId);
    // Writes a level override when the type differs, and the level itself into a definition made
    // by CreateAbstractNum; an unknown instance or a level above 8 is ignored. The level counts
    // from start.
    void SetLevelFormat(int numId, int level, int format, int start = 1);

    COXmlFileDocument& GetDocument() { return m_document; }
    // True once an export operation has changed the document.
    bool IsChanged() const { return m_changed; }

private:
    struct CStyleLink
    {
        int definingId = -1; // none yet
        Korv::CArray<int> referringIds;
    };
    struct CStyleLevel
    {
        Korv::CUnicodeString styleId;
        int level = 0;
    };

    struct CLevelCounting
    {
        int abstractNumId = 0;
        CLevelFormats starts{1, 1, 1, 1, 1, 1, 1, 1, 1};
        std::array<bool, levelCount> restarts{};
    };

    void ReadAbstractNum(const CXMLElement& element);
    void ReadStyleLink(const CXMLElement& element, int id);
    void ReadLevel(const CXMLElement& element, CLevelFormats& formats, CLevelCounting* counting = nullptr);
    void ResolveStyleLinks();
    void ReadNum(const CXMLElement& element);
    void ReadLevelOverride(const CXMLElement& element, CLevelFormats& formats, CLevelCounting& counting);

    COXmlFileDocument m_document;
    CXMLElement m_root;
    Korv::CHashMap<Korv::CUnicodeString, CStyleLink> m_styleLinks;
    Korv::CArray<CStyleLevel> m_styleLevels;
    Korv::CHashMap<int, CLevelFormats> m_abstractNums;
    Korv::CHashMap<int, CLevelCounting> m_abstractCountings;
    Korv::CHashMap<int, CLevelFormats> m_nums;
    Korv::CHashMap<int, CLevelCounting> m_numCountings;
    Korv::CHashMap<int, CXMLElement> m_numElements;
    Korv::CHashMap<int, CXMLElement> m_createdAbstractNums;
    Korv::CHashMap<int, CXMLElement> m_createdDefinitions; // by instance
    CXMLElement m_lastAbstractNum;
    int m_highestAbstractId = 0;
    int m_highestNumId = 0;
    bool m_changed = false;
};

// Replaces the instance's override of the level by one that restarts at start with a full level.
void WriteNumberingLevelOverride(CXMLElement num, int level, int format, int start = 1);
// Replaces the parent's "w:lvl" of the level by a new one of the format.
void WriteNumberingLevel(CXMLElement parent, int level, int format, int start = 1);
void WriteNumberingLevelText(CXMLElement lvl, int level, int format);
} // namespace OXml
