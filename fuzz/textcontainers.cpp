// Loads the per-character containers of the text engine from arbitrary bytes, inside a
// repeat-object collection, as a document archive would.
#include "engine/repeatobjectcollection.h"
#include "tools/maparray.h"
#include "tools/rlearrayex.h"
#include "tools/striparray.h"

#include <korv/archive.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Korv::CMemoryFile file;
    file.Attach(data + 1, static_cast<int>(size - 1));
    try
    {
        Korv::CArchive ar(&file, Korv::CArchive::load);
        Text::CRepeatObjectCollection collection;
        switch (data[0] % 5)
        {
        case 0: {
            Text::CCharFormatArray formats;
            formats.Serialize(ar);
            break;
        }
        case 1: {
            Text::CRleArrayEx<Korv::CUnicodeString> strings;
            strings.Serialize(ar);
            break;
        }
        case 2: {
            Text::CStripArray<std::int32_t> strips;
            strips.Serialize(ar);
            break;
        }
        case 3: {
            Text::CStripArray<Korv::CPtr<Korv::IObject>> objects;
            objects.Serialize(ar);
            break;
        }
        default: {
            Text::CMapArray<Korv::CUnicodeString> names;
            names.Serialize(ar);
            break;
        }
        }
    }
    catch (const Korv::CException&)
    {
    }
    return 0;
}
