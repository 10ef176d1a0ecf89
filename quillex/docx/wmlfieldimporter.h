// Fields: complex ones (w:fldChar begin, separate, end with w:instrText code between) and simple
// ones (w:fldSimple). A field nested in another's code becomes one of its embedded objects.
#pragma once

#include "docx/wmlattributeobjects.h"

#include <text/position.h>
#include <xmltools/xmlelement.h>

#include <vector>

namespace OXml
{
class CWmlImportContext;

class CWmlFieldStack
{
public:
    void Push(CWmlImportContext& context, CDocxFieldStorage* field);
    void Separate();
    void Pop(CWmlImportContext& context);
    bool IsInFieldCode() const;
    void AppendToField(const Korv::CUnicodeString& text);

private:
    std::vector<Korv::CPtr<CDocxFieldStorage>> m_fields;
    std::vector<Korv::CPtr<Text::ITextPosition>> m_starts;
};

void ImportWmlFieldChar(CWmlImportContext& context, const CXMLElement& element);
void ImportWmlInstrText(CWmlImportContext& context, const CXMLElement& element);
void ImportWmlSimpleField(CWmlImportContext& context, const CXMLElement& element);
} // namespace OXml
