// Builds the export trees of a document's bodies: the main body as office:text,
// office:presentation or office:spreadsheet, and master pages with their headers and footers. The
// trees write themselves; new pictures are stored in the package while they are built.
#pragma once

#include "odf/odfexportcontext.h"
#include "odf/odfforeignstories.h"

#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <vector>

namespace Text
{
class IBlock;
}

namespace Odf
{
class COdfStylesExporter;
class IExportItem;

class COdfBodyWriter
{
public:
    COdfBodyWriter(COdfExportContext& context, COdfStylesExporter& styles);

    std::unique_ptr<IExportItem> BuildMainBody();
    // A master page's body: its kept element with its headers and footers first, in the order
    // they are listed (header before footer, as readers expect).
    std::unique_ptr<IExportItem> BuildMasterPage(Text::IBlock* body);
    // The master pages for the headers, footers and pages that another importer left, one for
    // each run of sections alike in them: "Standard" for the first, and a page that the first
    // paragraph of each later run names (the context's master page starts). Each names one of
    // the page layouts, which are made for the distinct pages ("pm1", "pm2", ...). None when
    // there are none.
    struct CPageLayout
    {
        Korv::CUnicodeString name;
        COdfForeignStories::CPageSetup page;
    };
    std::vector<std::unique_ptr<IExportItem>> BuildForeignMasterPages(std::vector<CPageLayout>& layouts);

private:
    std::unique_ptr<IExportItem> BuildTree(Text::IBlock* body, int flags);
    // The picture's name in the package, or empty when it could not be written.
    Korv::CUnicodeString StorePicture(Korv::IObject* image, int& type);

    COdfExportContext& m_context;
    COdfStylesExporter& m_styles;
};
} // namespace Odf
