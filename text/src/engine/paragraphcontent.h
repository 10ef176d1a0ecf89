// The text of a paragraph with every per-character store, kept at one length: the paragraph's
// own content, and the detached copies that undo events and splits carry.
//
// Detached copies hold their object values and anchors without registration; the paragraph
// registers what it holds in its document's collections while it is attached.
#pragma once

#include "engine/collectionreftraits.h"
#include "engine/objectcollection.h"
#include "tools/maparray.h"
#include "tools/rlearrayex.h"
#include "tools/striparray.h"

#include <text/api.h>
#include <text/body.h>

#include <korv/archive.h>
#include <korv/string.h>

#include <cstdint>

namespace Text
{
using CAnchorRef = CCollectionRef<IAuxBody>;

// Cut or lengthened at the end to the length; the values there stay.
template <class C> void Resize(C& container, int length)
{
    const int current = container.GetLength();
    if (current > length)
        container.Delete(length, current - length);
    else if constexpr (requires { container.Replace(current, current, length - current); })
        container.Replace(current, current, length - current);
    else
        container.Insert(current, length - current);
}

// [begin, end) of the target gives way to the source's length, then every source strip is added
// at its place as wrap(value): overlaps stay, and a strip cut by the stretch joins its part again.
template <class T, class S, class W>
void PasteStrips(CMapArray<T>& target, int begin, int end, const CMapArray<S>& source, W&& wrap)
{
    target.Replace(begin, end, source.GetLength());
    for (int i = 0; i < source.GetNameCount(); ++i)
    {
        const auto& strips = source.GetStripsAt(i);
        for (int k = 0; k < strips.GetStripCount(); ++k)
        {
            int b, e;
            const S& value = strips.GetStrip(k, b, e);
            target.AddValue(source.GetName(i), wrap(value), begin + b, e - b);
        }
    }
}

class TEXT_API CParagraphContent
{
public:
    Korv::CUnicodeString Text;
    CMapArray<std::int32_t> Data;
    CMapArray<Korv::CUnicodeString> Strings;
    CMapArray<CNamedCollectionRef> Objects;
    CCharFormatArray Formats;
    CStripArray<CAnchorRef> Anchors;

    int GetLength() const { return Text.Length(); }

    // The text alone: no values, no anchors, the empty own format and no style everywhere.
    void Reset(const Korv::CUnicodeString& text);
    // The text, data and string values become [begin, end) of the source's, shifted to 0.
    void CopyTextAndValues(const CParagraphContent& source, int begin, int end);
    // [begin, end) gives way to the text, whose characters carry no values and the empty format.
    void ReplaceText(int begin, int end, const Korv::CUnicodeString& text);
    // [begin, end) of the text, data and string values gives way to the other content's, whose
    // overlapping values stay as they were.
    void PasteTextAndValues(int begin, int end, const CParagraphContent& other);
    // Moves every registration to the given collections (null: none).
    void SetCollections(CNamedObjectCollection* named, CObjectCollection<IAuxBody>* auxBodies);

    // Stores or loads the text and the containers in their fixed order, through the current
    // repeat-object collection. Loading checks what it reads: the text ends with the paragraph
    // mark and holds no other, and every container has the text's length; ERR_BAD_ARCHIVE
    // otherwise. Loaded object values and anchors are held without collections.
    void Serialize(Korv::CArchive& ar);
};
} // namespace Text
