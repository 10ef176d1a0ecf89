// Destination readers that send a group's content into an aux body: the section's headers and
// footers, and footnotes and endnotes tied to their reference characters. The importer's own
// handlers write the content while the generator is switched into the body.
#pragma once

#include <korv/string.h>

#include <cstdint>

namespace Quillex
{
class CWordTextTreeGenerator;
}

namespace Rtf
{
class CParser;
class CFormatReader;
struct CHandlerKey;

inline constexpr const char16_t* automaticMarkAttributeName = u"ZVK.Qlx.Doc.SC";
inline constexpr const char16_t* automaticMarkSpecAttributeName = u"ZVK.Qlx.Doc.CFSpec";

class CFootersReader
{
public:
    explicit CFootersReader(Quillex::CWordTextTreeGenerator& generator) : m_generator(generator) {}
    void RegisterHandlers(CParser& parser);

private:
    void OnHeaderFooter(const CHandlerKey& event, CParser& parser);
    void OnHeaderFooterEnd(const CHandlerKey& event, CParser& parser);

    Quillex::CWordTextTreeGenerator& m_generator;
};

// The header or footer body index of a header or footer word; -1 for another word.
int HeaderFooterIndex(const Korv::CUnicodeString& word);

class CFootnotesReader
{
public:
    CFootnotesReader(Quillex::CWordTextTreeGenerator& generator, CFormatReader& formats)
        : m_generator(generator), m_formats(formats)
    {
    }
    void RegisterHandlers(CParser& parser);

private:
    void OnFootnoteMark(const CHandlerKey& event, CParser& parser);
    void OnEndnoteFlag(const CHandlerKey& event, CParser& parser);
    void OnFootnote(const CHandlerKey& event, CParser& parser);
    void OnFootnoteEnd(const CHandlerKey& event, CParser& parser);
    bool IsDeleted() const;

    Quillex::CWordTextTreeGenerator& m_generator;
    CFormatReader& m_formats;
    std::int32_t m_noteNumber = 0; // footnotes and endnotes completed, counted together
    bool m_endnote = false;
};
} // namespace Rtf
