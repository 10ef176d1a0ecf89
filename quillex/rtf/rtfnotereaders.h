// Destination readers that send a group's content into an aux body: the section's headers and
// footers, and footnotes and endnotes tied to their reference characters. The importer's own
// handlers write the content while the generator is switched into the body.
#pragma once

#include "rtf/rtfstorage.h"
#include "word/commentproperties.h"
#include "word/wordstorages.h"

#include <korv/containers.h>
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
// Annotations: each into an aux body of its own, anchored at a character of the text, or for a
// reply linked to the comment it answers; the annotation's property groups stay as source.
class CCommentsReader
{
public:
    explicit CCommentsReader(Quillex::CWordTextTreeGenerator& generator) : m_generator(generator) {}
    void RegisterHandlers(CParser& parser);

private:
    void OnCommentProperty(const CHandlerKey& event, CParser& parser);
    void OnParent(const CHandlerKey& event, CParser& parser);
    void OnParentText(const CHandlerKey& event, CParser& parser);
    void OnParentEnd(const CHandlerKey& event, CParser& parser);
    void OnAnnotation(const CHandlerKey& event, CParser& parser);
    void OnAnnotationEnd(const CHandlerKey& event, CParser& parser);

    Quillex::CWordTextTreeGenerator& m_generator;
    std::int32_t m_commentNumber = 0;
    Korv::CHashMap<Korv::CUnicodeString, Korv::CPtr<CDestinationStorage>> m_properties;
    Korv::CArray<Korv::CUnicodeString> m_propertyOrder; // the words in the order first met
    Korv::CUnicodeString m_parentText;
};
// Ties each annotation-reference mark of the document to the comment whose kept "atnref" names
// it, so that writers of other formats find the comment's range.
void LinkCommentRanges(Text::ITextDocument* document);
} // namespace Rtf
