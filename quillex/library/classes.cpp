/*
 * Binds registered names to the framework's classes and undoes each binding by the class's type;
 * start-up pairs every register function here with its unregister function as one step.
 */
#include "library/classes.h"

#include "general/documentinfo.h"
#include "general/metadatainfo.h"
#include "general/previewreader.h"
#include "library/quillexentry.h"

#include <korv/object.h>

namespace Quillex
{
void RegisterMetadataInfo()
{
    Korv::RegisterClass<CMetadataInfo>(Quillex::metadataInfoClassName);
}

void UnregisterMetadataInfo()
{
    Korv::UnregisterCreateObjectFunction(typeid(CMetadataInfo));
}

void RegisterEntryObjects()
{
    Korv::RegisterClass<CQuillex>(u"Quillex.1");
    Korv::RegisterClass<CPreviewReader>(u"PreviewReader.1");
    // The registered name is also the attribute name under which filters attach the object.
    Korv::RegisterClass<CDocumentInfo>(documentInfoAttributeName);
}

// Takes the classes back last to first.
void UnregisterEntryObjects()
{
    Korv::UnregisterCreateObjectFunction(typeid(CDocumentInfo));
    Korv::UnregisterCreateObjectFunction(typeid(CPreviewReader));
    Korv::UnregisterCreateObjectFunction(typeid(CQuillex));
}
} // namespace Quillex
