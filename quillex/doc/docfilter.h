// "WordDocFilter": recognises .doc files and imports them, with their document information; when
// the reader refuses a file and the caller's parameters allow it, the word processor's fallback
// gets its turn. The parameters object "Quillex.DocFilterParameters" carries that permission.
#pragma once

#include "doc/wordoletools.h"

#include <quillex/filters.h>

#include <korv/object.h>

namespace Quillex
{
constexpr const char16_t* docFilterName = u"WordDocFilter";

inline constexpr const char16_t* docFilterParametersClassName = u"Quillex.DocFilterParameters";

class IDocFilterParameters : public virtual Korv::IObject
{
public:
    virtual void SetUseWordFallback(bool use) = 0;
    virtual bool GetUseWordFallback() const = 0;
};

class CDocFilterParameters : public IDocFilterParameters
{
public:
    void SetUseWordFallback(bool use) override { m_useWordFallback = use; }
    bool GetUseWordFallback() const override { return m_useWordFallback; }
    // No archive form of its own.
    void Serialize(Korv::CArchive&) override {}

private:
    bool m_useWordFallback = false;
};

// What the text filter and the .doc metadata filter answer alike.
bool CanReadDocFile(const Korv::CUnicodeString& path);
Korv::CUnicodeString GetDocDisplayName();
Korv::CUnicodeString GetDocDefaultExtension();
void AppendDocExtensions(Korv::CArray<Korv::CUnicodeString>& extensions);

class CDocFilter : public ITextFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override { return docFilterName; }
    bool CanReadFile(const Korv::CUnicodeString& path) const override { return CanReadDocFile(path); }
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return true; }
    Korv::CUnicodeString GetDisplayName() const override { return GetDocDisplayName(); }
    Korv::CUnicodeString GetDefaultExtension() const override { return GetDocDefaultExtension(); }
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override { AppendDocExtensions(extensions); }

    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    // No writer yet: an internal error.
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;

    const Doc::CWordOleTools& GetWordTools() const { return m_wordTools; }

private:
    void ImportWithWord(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress);

    Doc::CWordOleTools m_wordTools;
};

Korv::CPtr<ITextFormatFilter> CreateDocFilter();
void RegisterDocFilterParameters();
void UnregisterDocFilterParameters();
} // namespace Quillex
