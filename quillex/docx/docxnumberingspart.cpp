/*
 * Loads a w:numbering document into per-level tables and edits that document in place when lists
 * are added or changed. The constructor keeps a fixed order: definitions first, then the style
 * links between them, then the instances, because an instance copies the finished tables of its
 * definition and lays its own overrides on top. The getters answer from those tables alone. The
 * create and set methods change the XML and the tables together and raise the changed flag, which
 * the package consults before it saves the part.
 */
#include "docx/docxnumberingspart.h"

#include "docx/wmllistimporter.h"
#include "general/listnumbering.h"
#include "oxml/oxmlvaluetables.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <text/formats.h>
#include <text/style.h>

#include <korv/exception.h>

#include <algorithm>

#include <climits>

namespace OXml
{
namespace
{
const char16_t* const levelIndexAttribute = OXml::numberingLevelAttributeName;

// The first child of that name whose w:ilvl is a decimal number equal to the level.
CXMLElement FindLevelChild(const CXMLElement& parent, const Korv::CUnicodeString& name, int level)
{
    for (CXMLElement child = parent.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        int value = 0;
        if (child.GetName() == name && child.FindIntAttribute(u"w:ilvl", value) && value == level)
            return child;
    }
    return {};
}

// A new last child of that name for the level, in place of the first one there was.
CXMLElement ReplaceLevelChild(CXMLElement parent, const Korv::CUnicodeString& name, int level)
{
    CXMLElement old = FindLevelChild(parent, name, level);
    if (!old.IsEmpty())
        old.Remove();
    CXMLElement child = parent.AddChild(name);
    child.SetAttribute(u"w:ilvl", Korv::UnicodeStr(level));
    return child;
}

// The next id above the highest one read; the file's own ids may leave no room.
int NextId(int& highest)
{
    // A file may already use INT_MAX as an id, and incrementing that would overflow, so such a
    // file is rejected. Otherwise a highest id of 7 gives 8, and 8 is kept as the new highest.
    CheckFileData(highest < INT_MAX);
    return ++highest;
}
} // namespace

CDocxNumberingsPart::CDocxNumberingsPart(const Korv::CUnicodeString& path)
    : m_document(path, WordprocessingMLNamespaces, true)
{
    m_root = m_document.GetRoot();
    if (m_root.IsEmpty())
    {
        m_root = m_document.CreateRoot(u"w:numbering");
        // Even the empty root counts as a change, so a package that has created this part also
        // writes its file.
        m_changed = true;
        return;
    }
    CheckFileData(m_root.GetName() == u"w:numbering");
    // Definitions are read in a pass of their own, wherever they stand in the file, because
    // ReadNum skips an instance whose definition is not in the table yet.
    for (CXMLElement child = m_root.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        if (child.GetName() == u"w:abstractNum")
        {
            ReadAbstractNum(child);
            m_lastAbstractNum = child;
        }
    // This has to follow the last definition, since a link may name one that comes later, and
    // precede the instances, which copy the resolved tables.
    if (!m_lastAbstractNum.IsEmpty())
        ResolveStyleLinks();
    for (CXMLElement child = m_root.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        if (child.GetName() == u"w:num")
            ReadNum(child);
}

int CDocxNumberingsPart::GetLevelFormat(int numId, int level) const
{
    if (level < 0)
        KORV_INTERNAL_ERROR();
    const auto found = m_nums.Find(numId);
    if (found == m_nums.end() || level >= levelCount)
        return 1;
    // A level of a definition made here that is not written yet shows nothing.
    return std::max(0, found->second[static_cast<size_t>(level)]);
}

bool CDocxNumberingsPart::GetLevelCounting(int numId, int level, int& abstractNumId, int& start, bool& restart) const
{
    const auto found = m_numCountings.Find(numId);
    if (found == m_numCountings.end() || level < 0 || level >= levelCount)
        return false;
    // This id can differ from the one the instance names: after ResolveStyleLinks a referring
    // definition carries the id of the defining one. When the method returns false, the output
    // arguments are left as they were.
    abstractNumId = found->second.abstractNumId;
    start = found->second.starts[static_cast<size_t>(level)];
    restart = found->second.restarts[static_cast<size_t>(level)];
    return true;
}

void CDocxNumberingsPart::MarkStyleLevels(Text::IStyleCollection* collection) const
{
    if (!collection)
        KORV_INTERNAL_ERROR();
    for (int i = 0; i < m_styleLevels.GetSize(); ++i)
    {
        Text::IStyle* style = collection->FindStyle(m_styleLevels[i].styleId);
        int existing = 0;
        // The attribute itself records that a style is done. A later entry for the same style
        // finds it set and changes nothing, and so does a level that the style had before the
        // call.
        if (style && !GetIntAttribute(style, levelIndexAttribute, existing))
            SetIntAttribute(m_styleLevels[i].level, style, levelIndexAttribute);
    }
}

int CDocxNumberingsPart::CreateAbstractNum()
{
    const int id = NextId(m_highestAbstractId);
    // A new definition goes right behind the last one, because the schema wants definitions ahead
    // of the instances.
    CXMLElement element = m_lastAbstractNum.IsEmpty() ? m_root.AddChild(u"w:abstractNum")
                                                      : m_lastAbstractNum.CreateAfter(u"w:abstractNum");
    element.SetAttribute(u"w:abstractNumId", Korv::UnicodeStr(id));
    m_lastAbstractNum = element;
    // Reading the bare element back gives the new id its rows in both definition tables. The id
    // attribute must be set by then, as the reader requires it.
    ReadAbstractNum(element);
    // Its levels are not written yet: the first format set on any of them, even "none", writes it.
    m_abstractNums.Get(id).fill(-1);
    // CreateNum looks here to tell definitions made by this class from those of the file, whose
    // elements must not be edited.
    m_createdAbstractNums.SetAt(id, element);
    m_changed = true;
    return id;
}

int CDocxNumberingsPart::CreateNum(int abstractNumId)
{
    if (!m_abstractNums.Contains(abstractNumId))
        KORV_INTERNAL_ERROR();
    // The highest id starts at 0, so the first id made is at least 1 and never the 0 that ReadNum
    // rejects.
    const int id = NextId(m_highestNumId);
    CXMLElement element = m_root.AddChild(u"w:num");
    element.SetAttribute(u"w:numId", Korv::UnicodeStr(id));
    element.AddChild(u"w:abstractNumId").SetAttribute(u"w:val", Korv::UnicodeStr(abstractNumId));
    // ReadNum fills the instance tables from the finished element, so the id and the definition
    // reference have to be written before this call.
    ReadNum(element);
    if (const auto created = m_createdAbstractNums.Find(abstractNumId); created != m_createdAbstractNums.end())
        m_createdDefinitions.SetAt(id, created->second);
    m_changed = true;
    return id;
}

void CDocxNumberingsPart::SetLevelFormat(int numId, int level, int format, int start)
{
    // An equal format ends the call before anything is written, so a different start alone has no
    // effect.
    const auto found = m_nums.Find(numId);
    if (found == m_nums.end() || level < 0 || level >= levelCount ||
        found->second[static_cast<size_t>(level)] == format)
        return;
    start = Quillex::ClampListStart(start);
    WriteNumberingLevelOverride(m_numElements.Get(numId), level, format, start);
    // Readers that take levels from the definition alone show no label for an override of an
    // empty one, so a definition made here gets the level as well.
    if (const auto created = m_createdDefinitions.Find(numId); created != m_createdDefinitions.end())
        WriteNumberingLevel(created->second, level, format, start);
    // Only the row of this instance changes. The definition's row keeps its -1, so another
    // instance made from it later still gets its own override written.
    found->second[static_cast<size_t>(level)] = format;
    m_changed = true;
}

void CDocxNumberingsPart::ReadAbstractNum(const CXMLElement& element)
{
    const int id = element.GetRequiredIntAttribute(u"w:abstractNumId");
    m_highestAbstractId = std::max(m_highestAbstractId, id);
    if (m_abstractNums.Contains(id))
        return; // the first definition of an id wins
    // Links are read after the duplicate test, so a repeated definition that is ignored adds no
    // link either.
    ReadStyleLink(element, id);
    // Zero-initialised: a level without a w:lvl element has format 0 and shows no label, while its
    // start defaults to 1.
    CLevelFormats formats{};
    CLevelCounting counting;
    counting.abstractNumId = id;
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        if (child.GetName() == u"w:lvl")
            ReadLevel(child, formats, &counting);
    m_abstractNums.SetAt(id, formats);
    m_abstractCountings.SetAt(id, counting);
}

void CDocxNumberingsPart::ReadStyleLink(const CXMLElement& element, int id)
{
    Korv::CUnicodeString name;
    if (element.FindChildAttribute(u"w:numStyleLink", u"w:val", name))
    {
        // Makes sure there is an entry without losing the ids gathered so far: an existing entry
        // is set to its own value, a new one starts empty.
        m_styleLinks.SetAt(name, m_styleLinks.Find(name) == m_styleLinks.end() ? CStyleLink() : m_styleLinks.Get(name));
        m_styleLinks.Get(name).referringIds.Add(id);
    }
    else if (element.FindChildAttribute(u"w:styleLink", u"w:val", name))
    {
        if (!m_styleLinks.Contains(name))
            m_styleLinks.SetAt(name, CStyleLink());
        CStyleLink& link = m_styleLinks.Get(name);
        // Two definitions that declare the same style would leave no single source for the levels,
        // so the file is rejected.
        CheckFileData(link.definingId < 0 || link.definingId == id);
        link.definingId = id;
    }
}

void CDocxNumberingsPart::ReadLevel(const CXMLElement& element, CLevelFormats& formats, CLevelCounting* counting)
{
    const int level = element.GetRequiredIntAttribute(u"w:ilvl");
    if (level < 0 || level >= levelCount)
        return;
    // Decimal stands for a missing w:numFmt and also for a name that GetNumberFormatValue does not
    // know.
    int format = 1;
    Korv::CUnicodeString name;
    if (element.FindChildAttribute(u"w:numFmt", u"w:val", name) && !GetNumberFormatValue(name, format))
        format = 1;
    // Only a one-character label can select a particular bullet type; a longer or empty one falls
    // back to the general bullet.
    if (format == Text::listBullet && element.FindChildAttribute(u"w:lvlText", u"w:val", name))
        format = name.Length() == 1 ? Quillex::ListTypeOfBullet(name[0]) : Text::listBullet;
    formats[static_cast<size_t>(level)] = format;
    int start = 0;
    // Without w:start the earlier value stays: 1 in a definition, the definition's own start in an
    // override.
    if (counting && element.FindChildIntAttribute(u"w:start", u"w:val", start))
        counting->starts[static_cast<size_t>(level)] = Quillex::ClampListStart(start);
    if (element.FindChildAttribute(u"w:pStyle", u"w:val", name))
        m_styleLevels.Add(CStyleLevel{name, level});
}

void CDocxNumberingsPart::ResolveStyleLinks()
{
    // A link no definition declares, or one naming a definition not read, leaves the referring
    // definitions as they were read.
    for (const auto& entry : m_styleLinks)
    {
        const CStyleLink& link = entry.second;
        const auto defining = m_abstractNums.Find(link.definingId);
        // The sign is tested besides the lookup because -1 means that nothing declares the style,
        // while ids from the file may themselves be negative.
        if (link.definingId < 0 || defining == m_abstractNums.end())
            continue;
        for (int i = 0; i < link.referringIds.GetSize(); ++i)
            if (link.referringIds[i] != link.definingId)
            {
                // A definition that takes its levels from a style shares the count of the
                // definition that the style names.
                m_abstractNums.Get(link.referringIds[i]) = defining->second;
                // The copied record includes abstractNumId. If definition 5 refers to a style that
                // definition 2 declares, instances of 5 report 2 from then on and count together
                // with those of 2.
                m_abstractCountings.Get(link.referringIds[i]) = m_abstractCountings.Get(link.definingId);
            }
    }
}

void CDocxNumberingsPart::ReadNum(const CXMLElement& element)
{
    const int id = element.GetRequiredIntAttribute(u"w:numId");
    // Paragraphs use a w:numId of 0 to say that they have no numbering, so no instance may carry
    // it.
    CheckFileData(id != 0);
    // Ignored and repeated instances count as well, so that created ids never clash with any.
    m_highestNumId = std::max(m_highestNumId, id);
    if (m_nums.Contains(id))
        return;
    const int abstractId = element.GetChild(u"w:abstractNumId").GetRequiredIntAttribute(u"w:val");
    // The id counts even if its definition is absent; otherwise CreateAbstractNum could hand it
    // out and the instance would suddenly gain a definition.
    m_highestAbstractId = std::max(m_highestAbstractId, abstractId);
    const auto definition = m_abstractNums.Find(abstractId);
    if (definition == m_abstractNums.end())
        return;
    // These are copies, so the overrides read below affect this instance and leave the
    // definition's rows alone.
    CLevelFormats formats = definition->second;
    CLevelCounting counting = m_abstractCountings.Get(abstractId);
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        if (child.GetName() == u"w:lvlOverride")
            ReadLevelOverride(child, formats, counting);
    // The three tables are filled together: SetLevelFormat relies on an element being there for
    // each id it finds in m_nums.
    m_nums.SetAt(id, formats);
    m_numCountings.SetAt(id, counting);
    m_numElements.SetAt(id, element);
}

void CDocxNumberingsPart::ReadLevelOverride(const CXMLElement& element, CLevelFormats& formats,
                                            CLevelCounting& counting)
{
    int level = 0;
    if (!element.FindIntAttribute(u"w:ilvl", level))
        return;
    const CXMLElement lvl = FindLevelChild(element, u"w:lvl", level);
    if (!lvl.IsEmpty())
        ReadLevel(lvl, formats, &counting);
    int start = 0;
    // Applied after the nested w:lvl so that it wins: a w:start of 3 with a startOverride of 5
    // gives 5. Only startOverride sets the restart flag; a w:start alone changes just the number.
    if (level >= 0 && level < levelCount && element.FindChildIntAttribute(u"w:startOverride", u"w:val", start))
    {
        counting.starts[static_cast<size_t>(level)] = Quillex::ClampListStart(start);
        counting.restarts[static_cast<size_t>(level)] = true;
    }
}

void WriteNumberingLevelOverride(CXMLElement num, int level, int format, int start)
{
    CXMLElement override_ = ReplaceLevelChild(num, u"w:lvlOverride", level);
    override_.AddChild(u"w:startOverride").SetAttribute(u"w:val", Korv::UnicodeStr(start));
    WriteNumberingLevel(override_, level, format, start);
}

void WriteNumberingLevel(CXMLElement parent, int level, int format, int start)
{
    CXMLElement lvl = ReplaceLevelChild(parent, u"w:lvl", level);
    lvl.AddChild(u"w:numFmt").SetAttribute(u"w:val", GetNumberFormatName(format));
    WriteNumberingLevelText(lvl, level, format);
    lvl.AddChild(u"w:start").SetAttribute(u"w:val", Korv::UnicodeStr(start));
    // The indent is in twentieths of a point, half an inch more for each level: 720 at level 0,
    // 1440 at level 1, 6480 at level 8.
    lvl.AddChild(u"w:pPr").AddChild(u"w:ind").SetAttribute(u"w:left", Korv::UnicodeStr(720 * (level + 1)));
}

void WriteNumberingLevelText(CXMLElement lvl, int level, int format)
{
    struct CBullet
    {
        const char16_t* character;
        const char16_t* font;
    };
    // Indexed by format - 6, so formats 6, 7 and 8 take these rows in order. The range check below
    // keeps that index inside the array.
    static constexpr CBullet bullets[] = {{u"\u00B7", u"Symbol"}, {u"o", u"Courier New"}, {u"\u00A7", u"Wingdings"}};
    if (format < 0 || format > 8)
        KORV_INTERNAL_ERROR();
    if (format == 0)
    {
        // Readers that miss the text make up a number of their own.
        lvl.AddChild(u"w:lvlText").SetAttribute(u"w:val", u"");
        return;
    }
    Korv::CUnicodeString text;
    // Decimal labels repeat the numbers of the levels above: level 2 gives "%1.%2.%3.". Formats 2
    // to 5 show their own number only, "%3." at that level.
    if (format == 1)
        for (int n = 1; n <= level + 1; ++n)
            text += u"%" + Korv::UnicodeStr(n) + u".";
    else if (format <= 5)
        text = u"%" + Korv::UnicodeStr(level + 1) + u".";
    else
        text = bullets[format - 6].character;
    lvl.AddChild(u"w:lvlText").SetAttribute(u"w:val", text);
    if (format < 6)
        return;
    // A bullet character gives the intended shape only in its own font, so the font is fixed on
    // the label for each of these scripts.
    CXMLElement fonts = lvl.AddChild(u"w:rPr").AddChild(u"w:rFonts");
    for (const char16_t* name : {u"w:hAnsi", u"w:cs", u"w:ascii"})
        fonts.SetAttribute(name, bullets[format - 6].font);
}
} // namespace OXml
