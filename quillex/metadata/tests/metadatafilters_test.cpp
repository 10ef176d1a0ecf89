#include "metadatatestsupport.h"

#include "doc/docmetadatafilter.h"
#include "metadata/compoundmetadataformatfilter.h"
#include "metadata/officexmetadataformatfilter.h"
#include "metadata/openofficemetadataformatfilter.h"
#include "rtf/rtfmetadatafilter.h"

#include <quillex/errors.h>

#include <functional>
#include <vector>

using Korv::CUnicodeString;
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;
using MetadataTests::CValues;
using MetadataTests::Values;

namespace
{
using CFactory = Korv::CPtr<Quillex::IMetadataFormatFilter> (*)();

struct CFilterCase
{
    CFactory create;
    const char16_t* name;
    const char16_t* displayName;
    const char16_t* defaultExtension;
    std::vector<std::string> extensions;
    std::vector<std::string> reads; // the fixtures of the table below that the filter takes
};

// One file of each kind; the filter table names those it reads.
const char* const files[] = {
    "metadata/fields.doc",  "metadata/fields.rtf",        "metadata/properties.docx", "docx/deletedmarks-flat.xml",
    "pptx/sample.pptx",     "metadata/show.ppsx",         "metadata/template.potx",   "metadata/fields.odt",
    "detect/written.odp",   "detect/written.ods",         "detect/written.xls",       "detect/written.ppt",
    "detect/written.xlsx",  "metadata/missing-file.doc",
};

const CFilterCase filterCases[] = {
    {&Quillex::CreateDocMetadataFilter, u"DocMetadataFilter", u"Word 97-2003 document", u"doc", {"doc"},
     {"metadata/fields.doc"}},
    {&Quillex::CreateRtfMetadataFilter, u"RtfMetadataFilter", u"Rich Text Format documents", u"rtf", {"rtf"},
     {"metadata/fields.rtf"}},
    {&Quillex::CreateXlsMetadataFilter, u"XlsMetadataFilter", u"Excel 97-2003 workbook", u"xls", {"xls"},
     {"detect/written.xls"}},
    {&Quillex::CreatePptMetadataFilter, u"PptMetadataFilter", u"PowerPoint 97-2003 presentation", u"ppt", {"ppt", "pps"},
     {"detect/written.ppt"}},
    {&Quillex::CreateDocxMetadataFilter, u"DocxMetadataFilter", u"Word document", u"docx", {"docx"},
     {"metadata/properties.docx"}},
    {&Quillex::CreateXlsxMetadataFilter, u"XlsxMetadataFilter", u"Excel workbook", u"xlsx", {"xlsx"},
     {"detect/written.xlsx"}},
    {&Quillex::CreatePptxMetadataFilter, u"PptxMetadataFilter", u"PowerPoint presentation", u"pptx", {"pptx", "ppsx"},
     {"pptx/sample.pptx", "metadata/show.ppsx"}},
    {&Quillex::CreateOdtMetadataFilter, u"OdtMetadataFilter", u"OpenDocument text", u"odt", {"odt"},
     {"metadata/fields.odt"}},
    {&Quillex::CreateOdpMetadataFilter, u"OdpMetadataFilter", u"OpenDocument presentation", u"odp", {"odp"},
     {"detect/written.odp"}},
    {&Quillex::CreateOdsMetadataFilter, u"OdsMetadataFilter", u"OpenDocument spreadsheet", u"ods", {"ods"},
     {"detect/written.ods"}},
};
} // namespace

TEST(MetadataFilters, NamesExtensionsAndFileTests)
{
    for (const CFilterCase& c : filterCases)
    {
        const auto filter = c.create();
        SCOPED_TRACE(filter->GetName().ToUtf8());
        EXPECT_EQ(filter->GetName(), c.name);
        EXPECT_EQ(filter->GetDisplayName(), c.displayName);
        EXPECT_EQ(filter->GetDefaultExtension(), c.defaultExtension);
        EXPECT_TRUE(filter->IsForeignFormat());
        EXPECT_FALSE(filter->CanExportDocumentFrom(c.name));
        EXPECT_FALSE(filter->CanExportDocumentFrom(u"RtfFilter"));

        Korv::CArray<CUnicodeString> extensions;
        extensions.Add(u"kept");
        filter->GetExtensions(extensions);
        std::vector<std::string> appended;
        for (int i = 0; i < extensions.GetSize(); ++i)
            appended.push_back(extensions[i].ToUtf8());
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.extensions.begin(), c.extensions.end());
        EXPECT_EQ(appended, expected);

        std::vector<std::string> reads;
        for (const char* file : files)
        {
            bool readable = false;
            try
            {
                readable = filter->CanReadFile(Fixture(file));
            }
            catch (const Korv::CException& e)
            {
                ADD_FAILURE() << file << ": " << e.GetMessageText().ToUtf8();
            }
            if (readable)
                reads.push_back(file);
        }
        EXPECT_EQ(reads, c.reads);

        EXPECT_THROW(filter->WriteMetadata(Fixture(c.reads.front().c_str()), nullptr), Korv::CInternalError);
    }
}

// What each filter reads from files other office software made; the readers' own tests check the
// values in full.
TEST(MetadataFilters, ReadTheirFormats)
{
    const struct
    {
        CFactory create;
        const char* file;
        const char* key;
        const char* value;
    } cases[] = {
        {&Quillex::CreateDocMetadataFilter, "metadata/fields.doc", "title", "Field Notes"},
        {&Quillex::CreateRtfMetadataFilter, "metadata/fields.rtf", "title", "Field Notes"},
        {&Quillex::CreateDocxMetadataFilter, "metadata/properties.docx", "lastauthor", "Bob Editor"},
        {&Quillex::CreatePptxMetadataFilter, "metadata/show.ppsx", "appname", nullptr},
        {&Quillex::CreateOdtMetadataFilter, "metadata/fields.odt", "user:Project", "Apollo"},
        {&Quillex::CreateXlsMetadataFilter, "detect/written.xls", "revisionnumber", "0"},
        {&Quillex::CreatePptMetadataFilter, "detect/written.ppt", "created", "0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CValues values = Values(*c.create()->ReadMetadata(Fixture(c.file)));
        ASSERT_TRUE(values.count(c.key)) << c.key;
        if (c.value)
        {
            EXPECT_EQ(values[c.key], c.value);
        }
    }
}

TEST(MetadataFilters, FilesWithoutProperties)
{
    const CTempFolder folder;
    const auto bare = MetadataTests::WriteCompoundFile(folder.File(u"bare.xls"), {{u"Workbook", "cells"}});
    const auto filter = Quillex::CreateXlsMetadataFilter();
    ASSERT_TRUE(filter->CanReadFile(bare));
    EXPECT_TRUE(Values(*filter->ReadMetadata(bare)).empty());
    ExpectCheck([&] { filter->ReadMetadata(folder.Write(u"text.xls", Korv::CString("not a compound file"))); },
                Quillex::ERR_QLX_FILE_CORRUPT);
    EXPECT_THROW(filter->ReadMetadata(folder.File(u"missing.xls")), Korv::CFileException);
}

// The entry object's collection: the filters of the formats there are, in their fixed order.
TEST(MetadataFilters, CollectionOrder)
{
    const auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    const Quillex::IMetadataFormatFilterCollection& filters = *quillex->GetMetadataFormatFilters();
    std::vector<std::string> names;
    for (int i = 0; i < filters.GetCount(); ++i)
        names.push_back(filters.GetFilter(i)->GetName().ToUtf8());
    EXPECT_EQ(names, (std::vector<std::string>{"DocMetadataFilter", "RtfMetadataFilter", "XlsMetadataFilter",
                                               "PptMetadataFilter", "DocxMetadataFilter", "XlsxMetadataFilter",
                                               "PptxMetadataFilter", "OdtMetadataFilter", "OdpMetadataFilter",
                                               "OdsMetadataFilter"}));
}
