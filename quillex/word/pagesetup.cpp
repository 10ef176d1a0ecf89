#include "word/pagesetup.h"

#include "word/wordstorages.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>

namespace Quillex
{
namespace
{
IKeptPageWords* FindPageRecord(Text::IBlock* block, const char16_t* name)
{
    return block ? dynamic_cast<IKeptPageWords*>(block->GetAttribute(name)) : nullptr;
}
} // namespace

CSectionPage ResolveSectionPage(const CKeptPageWords& words)
{
    // Sizes outside what a page can be (up to 22 inches a side) are left to the reader's default.
    constexpr int maxTwips = 31680;
    const auto valid = [](const std::optional<int>& size) { return size && *size > 0 && *size <= maxTwips; };
    CSectionPage page;
    if (valid(words.width) && valid(words.height))
    {
        page.width = *words.width;
        page.height = *words.height;
    }
    page.landscape = words.landscape ? *words.landscape : page.width > page.height;
    return page;
}

bool ReadKeptSectionPage(Text::IBlock* section, CSectionPage& page)
{
    if (!section)
        return false;
    if (IKeptPageWords* doc = FindPageRecord(section, docBlockStorageClassName))
    {
        const CKeptPageWords words = doc->GetPageWords();
        if (words.IsEmpty())
            return false;
        page = ResolveSectionPage(words);
        return true;
    }
    IKeptPageWords* rtf = FindPageRecord(section, rtfBlockStorageClassName);
    if (!rtf)
        return false;
    CKeptPageWords words = rtf->GetPageWords();
    // An RTF section takes what it does not name from the document's page.
    Text::ITextDocument* document = section->GetDocument();
    if (IKeptPageWords* header = document ? FindPageRecord(document->GetBody(), rtfHeaderStorageClassName) : nullptr)
    {
        const CKeptPageWords whole = header->GetPageWords();
        // A section of its own size says its orientation by that size unless it names one.
        if (!words.landscape && !words.width && !words.height)
            words.landscape = whole.landscape;
        if (!words.width)
            words.width = whole.width;
        if (!words.height)
            words.height = whole.height;
    }
    if (words.IsEmpty())
        return false;
    page = ResolveSectionPage(words);
    return true;
}
} // namespace Quillex
