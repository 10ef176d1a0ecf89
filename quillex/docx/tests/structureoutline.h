// A document's blocks and structure elements as one line of text, so that two imports, or an
// import and its re-import, compare as strings and differ readably.
#pragma once

#include "docx/wmlattributeobjects.h"
#include "general/rangedexport.h"

#include <text/attributedobject.h>
#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/table.h>

#include <algorithm>
#include <string>
#include <vector>

namespace DocxTests
{
// Walks a block tree recursively and turns it into strings or lists that tests can compare.
// Structure elements are object attributes stored under Quillex::rangedAttributeName, read from a
// block itself or from the attribute pattern at a text position, and the cast here filters out
// objects of other types. Outline shows where elements open and close around text and cells, while
// KeptStructures lists what each element carries. Elements are told apart by object address, so
// two equal elements side by side stay two.
inline OXml::CStructureRangeAttribute* StructureOf(Korv::IObject* object)
{
    return dynamic_cast<OXml::CStructureRangeAttribute*>(object);
}

// The structure elements over the character at the position, in their order numbers.
inline std::vector<OXml::CStructureRangeAttribute*> InlineStructures(Text::ITextDocument& document,
                                                                     Text::ITextPosition* position)
{
    // These references end with the function and the result holds raw pointers, so use the result
    // only while the document still keeps its attributes.
    std::vector<Korv::CPtr<Korv::IObject>> values;
    document.GetAttributePatternAt(position)->GetObjectAttributeValues(values, Quillex::rangedAttributeName);
    std::vector<OXml::CStructureRangeAttribute*> found;
    for (const auto& value : values)
        if (OXml::CStructureRangeAttribute* structure = StructureOf(value.Get()))
            found.push_back(structure);
    // An enclosing element stands before what it encloses and so has the lower number: ascending
    // order puts the outermost first, which the prefix comparison in AppendOutline relies on.
    std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->order < b->order; });
    return found;
}

// Only the opening tag carries the level: level 1 gives <w:sdt@1> and </w:sdt>.
inline std::string StructureTag(const OXml::CStructureRangeAttribute& structure, bool end)
{
    return (end ? "</" : "<") + structure.elementName.ToUtf8() +
           (end ? "" : "@" + std::to_string(structure.level)) + ">";
}

// Paragraph text ends with "/", U+FFFC shows as "#"; tables as T{...}, cells as [...]; structure
// elements as <w:sdt@level>...</w:sdt> around what they hold; other containers are transparent.
inline void AppendOutline(Text::IBlock* block, std::string& out)
{
    // An attribute on the block itself encloses the whole block, so its tags go outside everything
    // written below, including the paragraph's "/".
    OXml::CStructureRangeAttribute* structure = StructureOf(block->GetAttribute(Quillex::rangedAttributeName));
    if (structure)
        out += StructureTag(*structure, false);
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
    {
        Text::ITextDocument& document = *paragraph->GetDocument();
        std::vector<OXml::CStructureRangeAttribute*> open;
        for (int i = 0; i < paragraph->GetLength(); ++i)
        {
            const Korv::CPtr<Text::ITextPosition> at = document.CreatePosition(paragraph, i);
            // The last position is the paragraph mark. It counts as covered by no element, so
            // whatever is still open gets closed before the "/".
            const bool mark = i + 1 == paragraph->GetLength();
            const std::vector<OXml::CStructureRangeAttribute*> here =
                mark ? std::vector<OXml::CStructureRangeAttribute*>() : InlineStructures(document, at.Get());
            // Length of the shared outer part of the two stacks. With A, B open and A, C here it
            // is 1: B is closed, C is opened and A runs on.
            std::size_t common = 0;
            while (common < open.size() && common < here.size() && open[common] == here[common])
                ++common;
            // Closes from the innermost outwards, so the tags always nest.
            while (open.size() > common)
            {
                out += StructureTag(*open.back(), true);
                open.pop_back();
            }
            for (std::size_t k = common; k < here.size(); ++k)
            {
                out += StructureTag(*here[k], false);
                open.push_back(here[k]);
            }
            if (mark)
                break;
            const std::u16string c = document.GetTextByLength(at.Get(), 1, 0).Std();
            out += c == u"\uFFFC" ? std::string("#") : Korv::CUnicodeString(c).ToUtf8();
        }
        out += "/";
    }
    else
    {
        // Rows add nothing of their own, so two rows of two cells read like one row of four.
        const bool table = dynamic_cast<Text::ITable*>(block) != nullptr;
        const bool cell = dynamic_cast<Text::ITableCell*>(block) != nullptr;
        out += table ? "T{" : cell ? "[" : "";
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            AppendOutline(child, out);
        out += table ? "}" : cell ? "]" : "";
    }
    if (structure)
        out += StructureTag(*structure, true);
}

inline std::string Outline(Text::IBlock* block)
{
    std::string out;
    AppendOutline(block, out);
    return out;
}

// Every structure element of the subtree, blocks and text alike, with what it keeps, in order of
// their order numbers.
inline void CollectStructures(Text::IBlock* block, std::vector<OXml::CStructureRangeAttribute*>& found)
{
    if (OXml::CStructureRangeAttribute* structure = StructureOf(block->GetAttribute(Quillex::rangedAttributeName)))
        found.push_back(structure);
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
        for (int i = 0; i + 1 < paragraph->GetLength(); ++i)
        {
            const auto at = paragraph->GetDocument()->CreatePosition(paragraph, i);
            // One inline element covers many characters and turns up at each of them; the search
            // keeps its first appearance only.
            for (OXml::CStructureRangeAttribute* structure : InlineStructures(*paragraph->GetDocument(), at.Get()))
                if (std::find(found.begin(), found.end(), structure) == found.end())
                    found.push_back(structure);
        }
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        CollectStructures(child, found);
}

// Each element's name, attributes and kept property XML, one line each.
inline std::string KeptStructures(Text::IBlock* block)
{
    std::vector<OXml::CStructureRangeAttribute*> found;
    CollectStructures(block, found);
    std::string out;
    for (OXml::CStructureRangeAttribute* structure : found)
    {
        // The order number is left out, so elements are compared by their sequence and not by its
        // values.
        out += structure->elementName.ToUtf8() + "@" + std::to_string(structure->level);
        for (int i = 0; i < structure->attributes.GetCount(); ++i)
            out += " " + structure->attributes.GetLocalName(i).ToUtf8() + "=" + structure->attributes.GetValue(i).ToUtf8();
        for (int i = 0; i < structure->keptXml.GetSize(); ++i)
            out += " " + structure->keptXml[i].ToUtf8();
        // Written even when the name is empty, as for a smart tag, which then ends in a bare
        // "content=".
        out += " content=" + structure->contentElementName.ToUtf8() + "\n";
    }
    return out;
}
} // namespace DocxTests
