#include "metadata/metadatavocabulary.h"

#include <array>
#include <memory>
#include <span>
#include <utility>

namespace MetadataFormats
{
const CPropertyIdKey* SummaryInformationKeys = nullptr;
const CPropertyIdKey* DocumentSummaryInformationKeys = nullptr;
const Korv::CUnicodeString* WordAssociatedStringKeys = nullptr;
const CPropertyNameMap* OfficeXPropertyNameMap = nullptr;
const CPropertyNameMap* OdfMetaNameMap = nullptr;
const CPropertyNameMap* RtfInfoNameMap = nullptr;
const CPropertyNameMap* HtmlMetaNameMap = nullptr;

namespace
{
struct CIdPair
{
    int id;
    const char16_t* key;
};
struct CNamePair
{
    const char16_t* name;
    const char16_t* key;
};

constexpr CIdPair summaryInformationPairs[] = {
    {2, u"title"},        {3, u"subject"},     {4, u"creator"},         {5, u"keywords"},    {6, u"comments"},
    {7, u"template"},     {8, u"lastauthor"},  {9, u"revisionnumber"},  {10, u"edittime"},   {11, u"lastprinted"},
    {12, u"created"},     {13, u"lastsaved"},  {14, u"pagecount"},      {15, u"wordcount"},  {16, u"charcount"},
    {17, u"thumbnail"},   {18, u"appname"},    {19, u"docsecurity"},
};

// Ids 12 and 13 have no key.
constexpr CIdPair documentSummaryInformationPairs[] = {
    {2, u"category"},     {3, u"presformat"},  {4, u"bytecount"},  {5, u"linecount"}, {6, u"paragraphcount"},
    {7, u"slidecount"},   {8, u"notecount"},   {9, u"hiddencount"}, {10, u"mmclipcount"}, {11, u"scale"},
    {14, u"manager"},     {15, u"company"},    {16, u"linksdirty"},
};

constexpr std::array<const char16_t*, wordAssociatedStringCount> wordAssociatedStrings = {
    u"",         u"pathtotemplate", u"title", u"subject", u"keywords", u"", u"creator", u"lastauthor",
    u"pathmailmergedata", u"pathmailmergeheader", u"", u"", u"", u"", u"", u"", u"", u"",
};

constexpr CNamePair officeXPairs[] = {
    {u"dc:title", u"title"},
    {u"dc:creator", u"creator"},
    {u"dc:subject", u"subject"},
    {u"dc:description", u"description"},
    {u"dcterms:created", u"created"},
    {u"dcterms:modified", u"lastsaved"},
    {u"cp:keywords", u"keywords"},
    {u"cp:lastmodifiedby", u"lastauthor"},
    {u"cp:revision", u"revisionnumber"},
    {u"cp:lastprinted", u"lastprinted"},
    {u"cp:contentstatus", u"contentstatus"},
    {u"cp:contenttype", u"contenttype"},
    {u"vt:template", u"template"},
    {u"vt:totaltime", u"edittime"},
    {u"vt:pages", u"pagecount"},
    {u"vt:words", u"wordcount"},
    {u"vt:characters", u"charcount"},
    {u"vt:application", u"appname"},
    {u"vt:docsecurity", u"docsecurity"},
    {u"vt:lines", u"linecount"},
    {u"vt:paragraphs", u"paragraphcount"},
    {u"vt:scalecrop", u"scale"},
    {u"vt:company", u"company"},
    {u"vt:characterswithspaces", u"characterswithspaces"},
    {u"vt:shareddoc", u"shareddoc"},
    {u"vt:hyperlinkschanged", u"linksdirty"},
    {u"vt:appversion", u"appversion"},
    {u"vt:linksuptodate", u"linksuptodate"},
    {u"vt:presentationformat", u"presformat"},
    {u"vt:slides", u"slidecount"},
    {u"vt:notes", u"notecount"},
    {u"vt:hiddenslides", u"hiddencount"},
    {u"vt:mmclips", u"mmclipcount"},
};

constexpr CNamePair odfMetaPairs[] = {
    {u"dc:title", u"title"},
    {u"dc:creator", u"lastauthor"},
    {u"dc:date", u"lastsaved"},
    {u"dc:subject", u"subject"},
    {u"dc:language", u"language"},
    {u"dc:description", u"description"},
    {u"meta:creation-date", u"created"},
    {u"meta:editing-cycles", u"revisionnumber"},
    {u"meta:editing-duration", u"edittime"},
    {u"meta:generator", u"appname"},
    {u"meta:initial-creator", u"creator"},
    {u"meta:print-date", u"lastprinted"},
    {u"meta:keyword", u"keywords"},
    {u"meta:printed-by", u"printedby"},
    {u"meta:table-count", u"tablecount"},
    {u"meta:image-count", u"imagecount"},
    {u"meta:object-count", u"objectcount"},
    {u"meta:page-count", u"pagecount"},
    {u"meta:paragraph-count", u"paragraphcount"},
    {u"meta:word-count", u"wordcount"},
    {u"meta:character-count", u"charcount"},
};

constexpr CNamePair rtfInfoPairs[] = {
    {u"company", u"company"},   {u"title", u"title"},         {u"author", u"creator"},
    {u"operator", u"lastauthor"}, {u"creatim", u"created"},   {u"revtim", u"lastsaved"},
    {u"printim", u"lastprinted"}, {u"version", u"revisionnumber"}, {u"edmins", u"edittime"},
    {u"nofwords", u"wordcount"}, {u"nofchars", u"charcount"}, {u"nofcharsws", u"characterswithspaces"},
    {u"nofpages", u"pagecount"}, {u"vern", u"appversion"},    {u"password", u"password"},
};

// The names in common use and those of Dublin Core in HTML; a page's meta element of a key's own
// name (as the HTML writers give the keys they have no other name for) maps to that key too.
constexpr CNamePair htmlMetaPairs[] = {
    {u"author", u"creator"},         {u"dc.creator", u"creator"},         {u"description", u"description"},
    {u"dc.description", u"description"}, {u"keywords", u"keywords"},      {u"subject", u"subject"},
    {u"dc.subject", u"subject"},     {u"classification", u"subject"},     {u"created", u"created"},
    {u"dcterms.created", u"created"}, {u"changed", u"lastsaved"},         {u"dcterms.modified", u"lastsaved"},
    {u"changedby", u"lastauthor"},   {u"generator", u"appname"},          {u"dc.language", u"language"},
    {u"dc.publisher", u"publisher"}, {u"dc.rights", u"rights"},
};

// The tables' storage, owned here and lent out through the pointers above. Plain pointers, freed
// by the library's shut-down: static smart pointers would be destroyed by exit handlers that can
// run before it.
CPropertyIdKey* summaryInformationTable = nullptr;
CPropertyIdKey* documentSummaryInformationTable = nullptr;
Korv::CUnicodeString* wordAssociatedStringTable = nullptr;
CPropertyNameMap* officeXMap = nullptr;
CPropertyNameMap* odfMetaMap = nullptr;
CPropertyNameMap* rtfInfoMap = nullptr;
CPropertyNameMap* htmlMetaMap = nullptr;

std::unique_ptr<CPropertyIdKey[]> BuildIdTable(std::span<const CIdPair> pairs)
{
    auto table = std::make_unique<CPropertyIdKey[]>(pairs.size() + 1); // the last stays the end mark
    for (size_t i = 0; i < pairs.size(); ++i)
        table[i] = {pairs[i].key, pairs[i].id};
    return table;
}

std::unique_ptr<CPropertyNameMap> BuildNameMap(std::span<const CNamePair> pairs)
{
    const int count = static_cast<int>(pairs.size());
    auto map = std::make_unique<CPropertyNameMap>(Korv::UpperPrimeNumber(count));
    for (const CNamePair& pair : pairs)
        map->SetAt(pair.name, pair.key);
    return map;
}
} // namespace

bool FindPropertyKey(const CPropertyNameMap& map, const Korv::CUnicodeString& name, Korv::CUnicodeString& key)
{
    return map.Lookup(name, key);
}

void BuildMetadataTables()
{
    summaryInformationTable = BuildIdTable(summaryInformationPairs).release();
    SummaryInformationKeys = summaryInformationTable;
    documentSummaryInformationTable = BuildIdTable(documentSummaryInformationPairs).release();
    DocumentSummaryInformationKeys = documentSummaryInformationTable;
    wordAssociatedStringTable = new Korv::CUnicodeString[wordAssociatedStringCount];
    for (int i = 0; i < wordAssociatedStringCount; ++i)
        wordAssociatedStringTable[i] = wordAssociatedStrings[i];
    WordAssociatedStringKeys = wordAssociatedStringTable;
    officeXMap = BuildNameMap(officeXPairs).release();
    OfficeXPropertyNameMap = officeXMap;
    odfMetaMap = BuildNameMap(odfMetaPairs).release();
    OdfMetaNameMap = odfMetaMap;
    rtfInfoMap = BuildNameMap(rtfInfoPairs).release();
    RtfInfoNameMap = rtfInfoMap;
    htmlMetaMap = BuildNameMap(htmlMetaPairs).release();
    HtmlMetaNameMap = htmlMetaMap;
}

void DestroyMetadataTables()
{
    HtmlMetaNameMap = nullptr;
    delete std::exchange(htmlMetaMap, nullptr);
    RtfInfoNameMap = nullptr;
    delete std::exchange(rtfInfoMap, nullptr);
    OdfMetaNameMap = nullptr;
    delete std::exchange(odfMetaMap, nullptr);
    OfficeXPropertyNameMap = nullptr;
    delete std::exchange(officeXMap, nullptr);
    WordAssociatedStringKeys = nullptr;
    delete[] std::exchange(wordAssociatedStringTable, nullptr);
    DocumentSummaryInformationKeys = nullptr;
    delete[] std::exchange(documentSummaryInformationTable, nullptr);
    SummaryInformationKeys = nullptr;
    delete[] std::exchange(summaryInformationTable, nullptr);
}
} // namespace MetadataFormats
