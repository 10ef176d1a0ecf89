// Fields: the field group opens a field of the tree generator, "fldrslt" separates its code from
// its result, the group's end closes it. Code and result text come through the importer's text.
#pragma once

namespace Quillex
{
class CWordTextTreeGenerator;
}

namespace Rtf
{
class CParser;
class CFormatReader;
struct CHandlerKey;

class CFieldsReader
{
public:
    CFieldsReader(Quillex::CWordTextTreeGenerator& generator, CFormatReader& formats)
        : m_generator(generator), m_formats(formats)
    {
    }
    void RegisterHandlers(CParser& parser);

private:
    void OnField(const CHandlerKey& event, CParser& parser);
    void OnFieldCode(const CHandlerKey& event, CParser& parser);
    void OnFieldResult(const CHandlerKey& event, CParser& parser);
    void OnFieldLock(const CHandlerKey& event, CParser& parser);
    void OnFieldPrivate(const CHandlerKey& event, CParser& parser);
    void OnFieldEnd(const CHandlerKey& event, CParser& parser);

    Quillex::CWordTextTreeGenerator& m_generator;
    CFormatReader& m_formats;
};
} // namespace Rtf
