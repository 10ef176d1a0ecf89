// The plain text at the start of an RTF file, read without building a document: a private parser
// collects text and line ends until it has enough, and is stopped there.
#pragma once

#include "rtf/rtfbasereaders.h"

#include <quillex/progress.h>

#include <korv/object.h>
#include <korv/string.h>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CPreviewReader : public IProgressCallback
{
public:
    CPreviewReader();
    // At most limit characters, line ends as CR LF, optional hyphens removed.
    Korv::CUnicodeString ReadPreviewText(const Korv::CUnicodeString& path, int limit);

    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    void OnNotifyC(int) override {}
    bool ReportProgress(int) override { return m_text.Length() < m_limit; }

private:
    void OnText(const CHandlerKey& event, CParser& parser);
    void OnNewLine(const CHandlerKey& event, CParser& parser);

    Korv::CUnicodeString m_text;
    int m_limit = -1;
    CStackedPropertyReader m_deleted;
};

// The preview dispatcher's entry; the parameters are not used.
Korv::CUnicodeString ReadRtfPreview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject* parameters);
} // namespace Rtf
