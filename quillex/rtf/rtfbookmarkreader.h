// Paired start and end marks of the body: bookmarks become the engine's bookmarks (hidden ones,
// named with a leading "_", kept aside), protection and annotation-reference marks RTF storages,
// custom XML tags destination storages holding their opening group's source.
#pragma once

#include "rtf/rtfstoredproperties.h"
#include "word/texttreegenerator.h"

#include <text/paragraph.h>

#include <korv/containers.h>
#include <korv/string.h>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CBookmarksReader
{
public:
    explicit CBookmarksReader(Quillex::CWordTextTreeGenerator& generator) : m_generator(generator) {}
    void RegisterHandlers(CParser& parser);

private:
    void OnMarkStart(const CHandlerKey& event, CParser& parser);
    void OnMarkEnd(const CHandlerKey& event, CParser& parser);
    void OnMarkNameText(const CHandlerKey& event, CParser& parser);
    void OnMarkStartEnd(const CHandlerKey& event, CParser& parser);
    void OnMarkEndEnd(const CHandlerKey& event, CParser& parser);
    void BeginName(CParser& parser, const Korv::CUnicodeString& prefix);
    void EndName(CParser& parser);
    Korv::CPtr<Text::ITextRange> MakeRange(const Quillex::CBlockOffset& start, CParser& parser);

    Quillex::CWordTextTreeGenerator& m_generator;
    Korv::CHashMap<Korv::CUnicodeString, Quillex::CBlockOffset> m_open;
    Korv::CUnicodeString m_name;
    Korv::CUnicodeString m_prefix; // "bkmk", "prot" or "atrf"
    Korv::CHashMap<Korv::CUnicodeString, bool> m_finished;
};

// "xmlopen" groups and "xmlclose" marks: each closing mark ends the most recent open tag.
class CXmlTagsReader
{
public:
    explicit CXmlTagsReader(Quillex::CWordTextTreeGenerator& generator) : m_generator(generator) {}
    void RegisterHandlers(CParser& parser);

private:
    struct COpenTag
    {
        CDestinationRecord record;
        Quillex::CBlockOffset start;
    };

    void OnXmlOpen(const CHandlerKey& event, CParser& parser);
    void OnXmlClose(const CHandlerKey& event, CParser& parser);

    Korv::CArray<COpenTag> m_open;
    Quillex::CWordTextTreeGenerator& m_generator;
};
} // namespace Rtf
