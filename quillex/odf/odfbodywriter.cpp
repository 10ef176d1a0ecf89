#include "odf/odfbodywriter.h"

#include "general/imagetools.h"
#include "odf/elementdata.h"
#include "odf/odfexporttree.h"
#include "odf/odfexporttreebuilder.h"
#include "odf/odfforeignstories.h"
#include "odf/odflistnumbering.h"
#include "odf/odfmodelbody.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpackage.h"
#include "oxml/packagefiles.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/cachedcast.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <imageplatform/pngencoder.h>
#include <korv/exception.h>

#include <algorithm>
#include <climits>

namespace Odf
{
using Korv::CUnicodeString;

COdfBodyWriter::COdfBodyWriter(COdfExportContext& context, COdfStylesExporter& styles)
    : m_context(context), m_styles(styles)
{
}

std::unique_ptr<IExportItem> COdfBodyWriter::BuildTree(Text::IBlock* body, int flags)
{
    COdfExportTreeBuilder builder(m_context, m_styles, body, flags,
                                  [this](Korv::IObject* image, int& type) { return StorePicture(image, type); });
    return builder.Build();
}

std::unique_ptr<IExportItem> COdfBodyWriter::BuildMainBody()
{
    Text::IBlock* body = m_context.document->GetBody();
    int flags = COdfExportTreeBuilder::FlagsOfKind(m_context.kind);
    // A body made in the model has no slides or sheets of its own: it is given them, and a
    // spreadsheet's model tables become sheets rather than loose paragraphs.
    const bool made = !GetContainerElementData(body);
    if (made && m_context.kind == 2)
        flags &= ~COdfExportTreeBuilder::keptTablesOnly;
    // The lists of the master pages, read as their own, continue none of the body's.
    m_context.lists = std::make_unique<COdfListNumbering>();
    std::unique_ptr<IExportItem> tree = BuildTree(body, flags);
    if (made && m_context.kind == 2)
        FrameSpreadsheetBody(*tree);
    else if (made && m_context.kind == 1)
        FramePresentationBody(*tree);
    return tree;
}

std::unique_ptr<IExportItem> COdfBodyWriter::BuildMasterPage(Text::IBlock* body)
{
    // Like content reached from a paragraph: tables and lists only where kept.
    const int flags = COdfExportTreeBuilder::FlagsOfKind(m_context.kind) | COdfExportTreeBuilder::keptTablesOnly |
                      COdfExportTreeBuilder::keptListsOnly;
    std::unique_ptr<IExportItem> page = BuildTree(body, flags);
    Text::IBlock* block = COdfExportTreeBuilder::FindKeptElementBlock(body);
    if (auto* master = dynamic_cast<CMasterPageExtraData*>(block->GetAttribute(masterPageExtraDataAttributeName)))
    {
        Korv::CArray<int> ids;
        master->CollectAuxIds(ids);
        IExportItem* previous = nullptr;
        for (int id : ids)
        {
            IExportItem* part = BuildTree(m_context.GetAuxBody(id), flags).release();
            if (previous)
                previous->InsertAfter(part);
            else
                page->InsertFirstChild(part);
            previous = part;
        }
    }
    return page;
}

namespace
{
// The first paragraph of a section, down its first children; null when it begins otherwise (with
// a table, whose paragraphs cannot name a page).
Text::IBlock* FirstParagraph(Text::IBlock* section)
{
    Text::IBlock* block = section;
    while (block && !Text::CachedCast<Text::IParagraph>(block))
    {
        if (Text::CachedCast<Text::ITable>(block))
            return nullptr;
        block = block->GetFirstChild();
    }
    return block;
}
} // namespace

std::vector<std::unique_ptr<IExportItem>> COdfBodyWriter::BuildForeignMasterPages(std::vector<CPageLayout>& layouts)
{
    std::vector<std::unique_ptr<IExportItem>> pages;
    layouts.clear();
    if (!m_context.foreign)
        return pages;
    // In the order the master page holds them: headers before footers, each for all (or right)
    // pages, left pages and the first page.
    static constexpr std::pair<int, const char16_t*> elements[] = {
        {Quillex::wordHeader, u"style:header"},      {Quillex::wordEvenHeader, u"style:header-left"},
        {Quillex::wordFirstHeader, u"style:header-first"}, {Quillex::wordFooter, u"style:footer"},
        {Quillex::wordEvenFooter, u"style:footer-left"},   {Quillex::wordFirstFooter, u"style:footer-first"}};
    int number = 0;
    const COdfForeignStories::CSectionHeaders* previous = nullptr;
    for (const COdfForeignStories::CSectionHeaders& section : m_context.foreign->FindSectionHeadersFooters())
    {
        ++number;
        // A section like the one before goes on on its page.
        if (previous && previous->slots == section.slots && previous->page == section.page)
            continue;
        const auto layout = std::find_if(layouts.begin(), layouts.end(),
                                         [&](const CPageLayout& known) { return known.page == section.page; });
        const CUnicodeString layoutName =
            layout != layouts.end()
                ? layout->name
                : layouts.emplace_back(CPageLayout{u"pm" + Korv::UnicodeStr(static_cast<int>(layouts.size()) + 1), section.page}).name;
        CUnicodeString name = u"Standard";
        if (!pages.empty())
        {
            Text::IBlock* first = FirstParagraph(section.section);
            if (!first)
                continue;
            name = u"Section" + Korv::UnicodeStr(number);
            m_context.masterPageStarts[first] = name;
        }
        previous = &section;
        auto page = std::make_unique<CNamedExportItem>(
            u"style:master-page",
            CNamedExportItem::CAttributeValues{{u"style:name", name}, {u"style:page-layout-name", layoutName}});
        for (const auto& [slot, element] : elements)
        {
            Text::IAuxBody* body = section.slots[static_cast<size_t>(slot)];
            if (!body)
                continue;
            auto* part = new CNamedExportItem(element);
            page->AppendChild(part);
            COdfExportTreeBuilder builder(m_context, m_styles, body, COdfExportTreeBuilder::FlagsOfKind(m_context.kind),
                                          [this](Korv::IObject* image, int& type) { return StorePicture(image, type); });
            builder.BuildInto(*part);
        }
        pages.push_back(std::move(page));
    }
    // Pages without a header, a footer or a size of their own need no master page.
    if (pages.size() == 1 && !pages.front()->HasChildren() && layouts.front().page == COdfForeignStories::CPageSetup())
    {
        pages.clear();
        layouts.clear();
    }
    return pages;
}

namespace
{
// The metafile drawn into a bitmap and that written as PNG; false when either step fails, so that
// the picture can still be written as the metafile it is.
bool RenderAsPng(Quillex::IImageFetcher* fetcher, Korv::CString& png)
{
    std::string encoded;
    try
    {
        Korv::CMemoryFile dib(1 << 16);
        Quillex::ConvertImage(fetcher, Quillex::imageDib, &dib);
        if (!ImagePlatform::ConvertDibToPng(dib.Data(), static_cast<std::size_t>(dib.Size()), encoded))
            return false;
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CUserException&)
    {
        throw; // cancelled while it played
    }
    catch (const Korv::CException&)
    {
        return false;
    }
    png = Korv::CString(std::move(encoded));
    return true;
}
} // namespace

CUnicodeString COdfBodyWriter::StorePicture(Korv::IObject* image, int& type)
{
    auto* fetcher = dynamic_cast<Quillex::IImageFetcher*>(image);
    type = fetcher ? fetcher->GetImageType() : Quillex::imageNone;
    if (type == Quillex::imageNone)
        return {};
    // A bitmap without its file header is written as a BMP file, a metafile as PNG where it
    // renders; every other type as itself.
    int written = type == Quillex::imageDib ? Quillex::imageBmp : type;
    CUnicodeString name;
    Korv::CallWarningOnException([&] {
        Korv::CString bytes;
        if ((type == Quillex::imageWmf || type == Quillex::imageEmf) && RenderAsPng(fetcher, bytes))
            written = Quillex::imagePng;
        else
        {
            Korv::CMemoryFile picture(1 << 16);
            fetcher->WriteImage(type, &picture);
            bytes = picture.ToString();
        }
        if (type == Quillex::imageDib)
            bytes = Korv::CString(Quillex::DibToBmp(bytes.Std()));
        const CUnicodeString extension = Quillex::ImageTypeToExtension(written);
        CUnicodeString candidate;
        do
        {
            if (m_context.pictureCounter == UINT_MAX)
                KORV_INTERNAL_ERROR();
            candidate = u"Pictures/" + Korv::UnicodeStr(m_context.pictureCounter++, 16) + extension;
        } while (m_context.package->HasFile(candidate));
        OXml::WritePartFile(m_context.package->GetFilePath(candidate), std::move(bytes));
        name = candidate;
    });
    type = written;
    return name;
}
} // namespace Odf
