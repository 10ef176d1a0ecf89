// The text engine's start-up: its initializers run here in order at load and are undone in
// reverse at unload. Every registration of the library belongs in this one list.
#include "engine/attributeobjects.h"
#include "engine/auxbody.h"
#include "engine/blockimpl.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/listimpl.h"
#include "engine/repeatobjectcollection.h"
#include "engine/serializedobject.h"
#include "engine/tableimpl.h"
#include "engine/textobject.h"
#include "engine/textpositionsindex.h"
#include "format/styleimpl.h"
#include "format/styletools.h"

#include <text/formats.h>

#include <korv/exception.h>
#include <korv/module.h>

#include <iterator>

// Makes the engine's classes known under their registered names, which lets an archive that names
// an object's class create that object again on loading, and sets up the engine's shared services.
// The table at the end drives everything: a row holds a label, a function to run at load and one
// to undo it, and the small functions before it exist to fill such rows. Rows are
// position-dependent, since the undo pass walks them backwards.
KORV_DEFINE_USED_MARKER();

namespace Text
{
namespace
{
// Its row has a null undo, so what this sets up is not taken back at unload.
void InitDefaultFormats()
{
    InitDefaultBlockFormat();
}

// Removal goes by type, not by registered name, so one template serves all the class rows. The
// type given here must match the one its row registers; otherwise that class stays registered
// after unload.
template <class T> void Unregister()
{
    Korv::UnregisterCreateObjectFunction(typeid(T));
}

// Both functions below pass this same array, so a message added here is also removed at unload.
const Korv::CMessageText engineTexts[] = {
    {u"ERR_TEXT_FRD_NOT_WHOLE_WORD", u"Only letters of the language can be searched in all their word forms."},
    {u"ERR_TEXT_TOO_LARGE", u"The text is too large: the document cannot hold more paragraphs."},
    {u"ERR_PARALLEL_TEXT_IS_NOT_INTEGRAL", u"The parallel text is damaged: its fragments do not match its texts."},
};

void AddEngineTexts()
{
    // The count comes from the array itself, 3 at present, so a new row needs no change here.
    Korv::AddMessageTexts(engineTexts, std::size(engineTexts));
}

// Its row is the last in the table, so at unload the messages go first, while the classes are
// still registered.
void RemoveEngineTexts()
{
    Korv::RemoveMessageTexts(engineTexts, std::size(engineTexts));
}

// The library's handle: an address inside it that no other library can interpose, as it could
// the exported marker, which every library of the suite defines.
const char libraryHandle = 0;

// Keep this definition below the message array and the handle: objects in one source file that
// need run-time initialization get it in order of definition, so both are ready when this
// constructor runs. A new class needs a row with its registration and the Unregister of the same
// type.
const Korv::CLibraryStartup libraryStartup(
    "text", &libraryHandle,
    {
        {"ZVK.Text.SerializedObject", [] { Korv::RegisterClass<CSerializedObject>(serializedObjectClassName); },
         &Unregister<CSerializedObject>},
        {"ZVK.Text.TextPositionsIndex",
         [] { Korv::RegisterClass<CTextPositionsIndex>(textPositionsIndexClassName); },
         &Unregister<CTextPositionsIndex>},
        {"ZVK.Text.TextDocument", [] { Korv::RegisterClass<CTextDocument>(textDocumentClassName); },
         &Unregister<CTextDocument>},
        {"ZVK.Text.Block", [] { Korv::RegisterClass<CBlock>(blockClassName); }, &Unregister<CBlock>},
        {"ZVK.Text.Paragraph", [] { Korv::RegisterClass<CParagraph>(paragraphClassName); },
         &Unregister<CParagraph>},
        {"ZVK.Text.Body", [] { Korv::RegisterClass<CBodyItem>(bodyClassName); }, &Unregister<CBodyItem>},
        {"ZVK.Text.Aux", [] { Korv::RegisterClass<CAuxBody>(auxBodyClassName); }, &Unregister<CAuxBody>},
        {"ZVK.Text.Frame", [] { Korv::RegisterClass<CFrame>(frameClassName); }, &Unregister<CFrame>},
        {"ZVK.Text.List", [] { Korv::RegisterClass<CListImpl>(listClassName); }, &Unregister<CListImpl>},
        {"ZVK.Text.ListItem", [] { Korv::RegisterClass<CListItem>(listItemClassName); },
         &Unregister<CListItem>},
        {"ZVK.Text.Table", [] { Korv::RegisterClass<CTable>(tableClassName); }, &Unregister<CTable>},
        {"ZVK.Text.TableCell", [] { Korv::RegisterClass<CTableCell>(tableCellClassName); },
         &Unregister<CTableCell>},
        {"ZVK.Text.BM", [] { Korv::RegisterClass<CBookmark>(bookmarkClassName); }, &Unregister<CBookmark>},
        {"ZVK.Text.HREF", [] { Korv::RegisterClass<CHyperLink>(hyperLinkClassName); },
         &Unregister<CHyperLink>},
        {"ZVK.Text.Pct", [] { Korv::RegisterClass<CPicture>(pictureClassName); }, &Unregister<CPicture>},
        {"ZVK.Text.TextObject", [] { Korv::RegisterClass<CTextObject>(textObjectClassName); },
         &Unregister<CTextObject>},
        {"ZVK.Text.Style", [] { Korv::RegisterClass<CStyle>(styleClassName); }, &Unregister<CStyle>},
        {"ZVK.Text.StyleTools", &RegisterStyleTools, &UnregisterStyleTools},
        {"serialization scope", &InstallSerializationScope, &RemoveSerializationScope},
        {"default block format", &InitDefaultFormats, nullptr},
        {"engine messages", &AddEngineTexts, &RemoveEngineTexts},
    });
} // namespace
} // namespace Text
