// The plain text of a PowerPoint binary presentation, read without building a document: the
// texts of its slides in slide order.
#pragma once

#include "ppt/pptstorages.h"

#include <ole/compoundfile.h>

#include <korv/string.h>

namespace Ppt
{
// Reads the persist objects of an opened compound file as the importer does.
void ReadPreviewPersistObjects(const Ole::CStorageReader& root, CPersistMap& map);
// The text of one slide: its texts, each followed by U+000B, then its WordArt texts.
Korv::CUnicodeString GetSlidePreviewText(const CPersistMap& map, const CSlidePersistAtom& atom);
// At most maxLength characters; line ends are CR LF.
Korv::CUnicodeString ReadPreviewText(const Ole::CStorageReader& root, int maxLength);
Korv::CUnicodeString ReadPreviewText(const Korv::CUnicodeString& path, int maxLength);
} // namespace Ppt
