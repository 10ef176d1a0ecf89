// Small readers that others are built from: the value of one control word per group level, and
// the reader that fills a border from the border words after a border-side word.
#pragma once

#include "rtf/rtfproperties.h"

#include <korv/containers.h>
#include <korv/string.h>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CStackedPropertyReader
{
public:
    CStackedPropertyReader(const Korv::CUnicodeString& keyword, int defaultValue);

    // The keyword, the reset word (when not empty), then group start and group end.
    void RegisterHandlers(CParser& parser, const Korv::CUnicodeString& resetWord);
    void Reset(int value);
    int Current() const { return m_values.Last(); }

private:
    void OnKeyword(const CHandlerKey& event, CParser& parser);
    void OnReset(const CHandlerKey& event, CParser& parser);
    void OnGroupStart(const CHandlerKey& event, CParser& parser);
    void OnGroupEnd(const CHandlerKey& event, CParser& parser);

    Korv::CArray<int> m_values;
    Korv::CUnicodeString m_keyword;
    int m_defaultValue;
};

class CBorderReader
{
public:
    void RegisterHandlers(CParser& parser);
    // The border that the following border words fill; a null set stops filling.
    void SetTarget(CPropertySet* target, const Korv::CUnicodeString& borderName);
    void ClearTarget() { SetTarget(nullptr, {}); }

private:
    CBorderProperty* TargetBorder() const;
    void OnSpace(const CHandlerKey& event, CParser& parser);
    void OnColour(const CHandlerKey& event, CParser& parser);
    void OnWidth(const CHandlerKey& event, CParser& parser);
    void OnStyle(const CHandlerKey& event, CParser& parser);

    CPropertySet* m_target = nullptr;
    Korv::CUnicodeString m_borderName;
};

CBorderReader* FindBorderReader(const CParser& parser);

// The 31 border-style words in their fixed order.
const Korv::CArray<Korv::CUnicodeString>& GetBorderStyleWords();
void AddBorderStyleWords();
void RemoveBorderStyleWords();
} // namespace Rtf
