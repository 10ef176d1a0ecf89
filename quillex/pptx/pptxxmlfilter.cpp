/*
 * Recognises and names presentations stored as one XML file. The rest of the filter's work is left
 * to the base class, which this class tells the package kind.
 */
#include "pptx/pptxxmlfilter.h"

#include "oxml/package.h"
#include "pptx/presentationpart.h"

#include <korv/exception.h>

namespace Quillex
{
namespace
{
const Korv::CMessage pptxXmlDisplayName{u"MSG_QLX_FILTER_PPTX_XML_NAME"};
} // namespace

Korv::CUnicodeString CPptxXmlFilter::GetName() const
{
    return pptxXmlFilterName;
}

bool CPptxXmlFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString contentType;
    // A file that the zip probe recognises is refused here.
    if (GetPptxZipMainContentType(path, contentType))
        return false;
    // Clears whatever the first probe may have left, so that the comparison sees just the second
    // probe's result.
    contentType = {};
    return ::GetFlatPackageMainContentType(path, contentType) && contentType == OXml::PresentationMainContentType;
}

Korv::CUnicodeString CPptxXmlFilter::GetDisplayName() const
{
    return pptxXmlDisplayName.UnicodeStr();
}

Korv::CUnicodeString CPptxXmlFilter::GetDefaultExtension() const
{
    return u"xml";
}

void CPptxXmlFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(u"xml");
}

int CPptxXmlFilter::GetPackageKind() const
{
    return OXml::CPackage::flatKind;
}

Korv::CPtr<ITextFormatFilter> CreatePptxXmlFilter()
{
    return Korv::MakeObject<CPptxXmlFilter>();
}
} // namespace Quillex
