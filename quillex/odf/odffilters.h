// "OdtFilter", "OdpFilter" and "OdsFilter": one filter class over the document type.
#pragma once

#include <quillex/filters.h>

namespace Quillex
{
class COdfFilter : public ITextFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override { return m_name; }
    // The package's media type is the type's, whatever the file is called.
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    bool CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const override;
    Korv::CUnicodeString GetDisplayName() const override { return m_displayName; }
    Korv::CUnicodeString GetDefaultExtension() const override;
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
    // Attaches the document information under "Qlx.DocumentInfo.1"; a cancel leaves none.
    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    // Writes the package of the filter's kind.
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;

protected:
    COdfFilter(const char16_t* name, const char16_t* displayMessage, int type);

private:
    Korv::CUnicodeString m_name;
    Korv::CUnicodeString m_displayName;
    int m_type;
};

class COdtFilter : public COdfFilter
{
public:
    COdtFilter();
};

class COdpFilter : public COdfFilter
{
public:
    COdpFilter();
};

class COdsFilter : public COdfFilter
{
public:
    COdsFilter();
};

constexpr const char16_t* odtFilterName = u"OdtFilter";
constexpr const char16_t* odpFilterName = u"OdpFilter";
constexpr const char16_t* odsFilterName = u"OdsFilter";
Korv::CPtr<ITextFormatFilter> CreateOdtFilter();
Korv::CPtr<ITextFormatFilter> CreateOdpFilter();
Korv::CPtr<ITextFormatFilter> CreateOdsFilter();
} // namespace Quillex
