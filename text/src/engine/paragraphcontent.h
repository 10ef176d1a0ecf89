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

#include <korv/string.h>

#include <cstdint>

namespace Text
{
using CAnchorRef = CCollectionRef<IAuxBody>;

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
    // Becomes [begin, end) of the source, shifted to 0, every value held unregistered.
    void CopyRange(const CParagraphContent& source, int begin, int end);
    // [begin, end) gives way to the text, whose characters carry no values and the empty format.
    void ReplaceText(int begin, int end, const Korv::CUnicodeString& text);
    // [begin, end) gives way to the other content's characters with all their values; pasted
    // object values and anchors are registered in the given collections (none when null).
    void Paste(int begin, int end, const CParagraphContent& other, CNamedObjectCollection* named,
               CObjectCollection<IAuxBody>* auxBodies);
    // Moves every registration to the given collections (null: none).
    void SetCollections(CNamedObjectCollection* named, CObjectCollection<IAuxBody>* auxBodies);
};
} // namespace Text
