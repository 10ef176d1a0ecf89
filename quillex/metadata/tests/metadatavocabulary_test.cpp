#include "general/metadatainfo.h"
#include "metadata/metadatavocabulary.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <map>

using Korv::CUnicodeString;
using namespace MetadataFormats;

namespace
{
std::map<int, std::string> IdTable(const CPropertyIdKey* table)
{
    std::map<int, std::string> ids;
    for (const CPropertyIdKey* entry = table; !entry->Key.IsEmpty(); ++entry)
        ids[entry->Id] = entry->Key.ToUtf8();
    return ids;
}

std::vector<std::pair<const char*, const CPropertyNameMap*>> NameMaps()
{
    return {{"OOXML", OfficeXPropertyNameMap}, {"ODF", OdfMetaNameMap}, {"RTF", RtfInfoNameMap}};
}
} // namespace

TEST(MetadataVocabulary, NameMapsGiveTheirKeysForExactNamesOnly)
{
    struct Case
    {
        const CPropertyNameMap* map;
        const char16_t* name;
        const char16_t* key; // null: the name has no key
    };
    const Case cases[] = {
        {OfficeXPropertyNameMap, u"dc:creator", u"creator"},
        {OfficeXPropertyNameMap, u"cp:lastmodifiedby", u"lastauthor"},
        {OfficeXPropertyNameMap, u"cp:lastModifiedBy", nullptr}, // the reader lowers names first
        {OfficeXPropertyNameMap, u"dc:description", u"description"},
        {OfficeXPropertyNameMap, u"dcterms:modified", u"lastsaved"},
        {OfficeXPropertyNameMap, u"vt:hyperlinkschanged", u"linksdirty"},
        {OfficeXPropertyNameMap, u"vt:totaltime", u"edittime"},
        {OfficeXPropertyNameMap, u"dc:language", nullptr},
        {OdfMetaNameMap, u"dc:creator", u"lastauthor"},
        {OdfMetaNameMap, u"meta:initial-creator", u"creator"},
        {OdfMetaNameMap, u"meta:keyword", u"keywords"},
        {OdfMetaNameMap, u"meta:Keyword", nullptr},
        {OdfMetaNameMap, u"meta:printed-by", u"printedby"},
        {OdfMetaNameMap, u"meta:user-defined", nullptr},
        {RtfInfoNameMap, u"author", u"creator"},
        {RtfInfoNameMap, u"operator", u"lastauthor"},
        {RtfInfoNameMap, u"nofcharsws", u"characterswithspaces"},
        {RtfInfoNameMap, u"password", u"password"},
        {RtfInfoNameMap, u"Title", nullptr},
        {RtfInfoNameMap, u"subject", nullptr},
        {RtfInfoNameMap, u"", nullptr},
    };
    for (const Case& c : cases)
    {
        CUnicodeString key = u"unchanged";
        const bool found = FindPropertyKey(*c.map, c.name, key);
        EXPECT_EQ(found, c.key != nullptr) << CUnicodeString(c.name).ToUtf8();
        EXPECT_EQ(key, c.key ? CUnicodeString(c.key) : CUnicodeString(u"unchanged")) << CUnicodeString(c.name).ToUtf8();
    }
}

TEST(MetadataVocabulary, EveryMappedKeyBelongsToTheVocabulary)
{
    const std::pair<const char*, int> sizes[] = {{"OOXML", 33}, {"ODF", 21}, {"RTF", 15}};
    const auto maps = NameMaps();
    for (size_t i = 0; i < maps.size(); ++i)
    {
        EXPECT_EQ(maps[i].second->GetCount(), sizes[i].second) << maps[i].first << ": a pair was lost or doubled";
        for (const auto& entry : *maps[i].second)
            EXPECT_NE(Quillex::FindMetadataKeyMessage(entry.second), nullptr)
                << maps[i].first << " " << entry.first.ToUtf8() << " -> " << entry.second.ToUtf8();
    }
    for (const CPropertyIdKey* table : {SummaryInformationKeys, DocumentSummaryInformationKeys})
        for (const auto& [id, key] : IdTable(table))
            EXPECT_NE(Quillex::FindMetadataKeyMessage(CUnicodeString::FromUtf8(key)), nullptr) << id << " " << key;
    for (int i = 0; i < wordAssociatedStringCount; ++i)
        EXPECT_TRUE(WordAssociatedStringKeys[i].IsEmpty() || Quillex::FindMetadataKeyMessage(WordAssociatedStringKeys[i]))
            << i;
}

TEST(MetadataVocabulary, PropertySetTablesListTheirIdsInOrderAndEndWithAnEmptyPair)
{
    const std::map<int, std::string> summary = {
        {2, "title"},      {3, "subject"},       {4, "creator"},    {5, "keywords"},   {6, "comments"},
        {7, "template"},   {8, "lastauthor"},    {9, "revisionnumber"}, {10, "edittime"}, {11, "lastprinted"},
        {12, "created"},   {13, "lastsaved"},    {14, "pagecount"}, {15, "wordcount"}, {16, "charcount"},
        {17, "thumbnail"}, {18, "appname"},      {19, "docsecurity"}};
    EXPECT_EQ(IdTable(SummaryInformationKeys), summary);
    const std::map<int, std::string> documentSummary = {
        {2, "category"},   {3, "presformat"},  {4, "bytecount"},   {5, "linecount"},    {6, "paragraphcount"},
        {7, "slidecount"}, {8, "notecount"},   {9, "hiddencount"}, {10, "mmclipcount"}, {11, "scale"},
        {14, "manager"},   {15, "company"},    {16, "linksdirty"}};
    EXPECT_EQ(IdTable(DocumentSummaryInformationKeys), documentSummary);
    // Readers walk the tables in order up to the empty pair.
    int previous = 0;
    const CPropertyIdKey* entry = DocumentSummaryInformationKeys;
    for (; !entry->Key.IsEmpty(); ++entry)
    {
        EXPECT_GT(entry->Id, previous);
        previous = entry->Id;
    }
    EXPECT_EQ(entry->Id, 0);
}

TEST(MetadataVocabulary, WordAssociatedStringsReadOnlyTheirKnownIndexes)
{
    const std::map<int, CUnicodeString> read = {{1, u"pathtotemplate"}, {2, u"title"},       {3, u"subject"},
                                                {4, u"keywords"},       {6, u"creator"},     {7, u"lastauthor"},
                                                {8, u"pathmailmergedata"}, {9, u"pathmailmergeheader"}};
    for (int i = 0; i < wordAssociatedStringCount; ++i)
    {
        const auto it = read.find(i);
        EXPECT_EQ(WordAssociatedStringKeys[i], it == read.end() ? CUnicodeString() : it->second) << i;
    }
}

TEST(MetadataVocabulary, DisplayNamesCoverTheVocabularyButNotPrefixedKeys)
{
    Quillex::CMetadataInfo info;
    CUnicodeString name;
    EXPECT_FALSE(info.GetKeyDisplayName(u"user:Project", name));
    EXPECT_FALSE(info.GetKeyDisplayName(u"html:name", name));
    ASSERT_TRUE(info.GetKeyDisplayName(u"printedby", name));
    EXPECT_EQ(name, Korv::CMessage(u"MSG_META_PINTED_BY").UnicodeStr());
    // Dublin Core terms no reader produces still have their names.
    for (const char16_t* key : {u"contributor", u"coverage", u"format", u"identifier", u"publisher", u"relation",
                                u"rights", u"source", u"type"})
        EXPECT_TRUE(info.GetKeyDisplayName(key, name)) << CUnicodeString(key).ToUtf8();
}
