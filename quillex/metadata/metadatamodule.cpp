#include "metadata/metadatamodule.h"

#include "metadata/docmetadataformatfilter.h"
#include "metadata/metadatavocabulary.h"

#include <korv/exception.h>

#include <iterator>

namespace MetadataFormats
{
namespace
{
// The Word binary text filter shares this display name; it is here while that filter is not.
const Korv::CMessageText wordDocNameMessage[] = {{u"MSG_QLX_FILTER_WORDDOC_NAME", u"Word 97-2003 document"}};

void AddWordDocNameMessage()
{
    Korv::AddMessageTexts(wordDocNameMessage, std::size(wordDocNameMessage));
}

void RemoveWordDocNameMessage()
{
    Korv::RemoveMessageTexts(wordDocNameMessage, std::size(wordDocNameMessage));
}

const Korv::CStaticInitializer steps[] = {
    {"metadata property tables", &BuildMetadataTables, &DestroyMetadataTables},
    {"MSG_QLX_FILTER_WORDDOC_NAME", &AddWordDocNameMessage, &RemoveWordDocNameMessage},
};
// The Word binary file's own reader serves its metadata filter.
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {u"DocMetadataFilter", &Quillex::CreateDocMetadataFilter},
};
} // namespace

const Quillex::CFormatModule metadataModule{"metadata", steps, {}, metadataFilters};
} // namespace MetadataFormats
