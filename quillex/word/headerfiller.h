// The walk that RTF and .doc header writers run before the body: every font, colour, style and
// list block the document uses is handed to the writer, which answers the number it writes it
// under. Styles and lists the importer kept with their source numbers keep those numbers.
#pragma once

#include <text/formats.h>

#include <korv/hashmap.h>

namespace Text
{
class IBlock;
class IList;
class IStyle;
class ITextDocument;
} // namespace Text

namespace Quillex
{
class CWordHeaderFiller
{
public:
    enum TCollect : int
    {
        collectFonts = 1,
        collectColors = 2,
        collectLists = 4,
        collectStyles = 8,
    };

    CWordHeaderFiller() = default;
    virtual ~CWordHeaderFiller() = default;
    CWordHeaderFiller(const CWordHeaderFiller&) = delete;
    CWordHeaderFiller& operator=(const CWordHeaderFiller&) = delete;

    // A list block without a kept identifier at its nesting level (0 for a top-level list).
    virtual int AddListLevel(Text::IList* list, int level) = 0;
    // A style without a kept index.
    virtual int AddStyle(Text::IStyle* style) = 0;
    // Called for every style once all have indexes.
    virtual void LinkStyle(Text::IStyle* style) = 0;
    virtual void AddFont(const Text::CCharFormat& format) = 0;
    virtual void AddColor(int color) = 0;

    // Format code 0 .doc, 1 RTF; flags of TCollect. Nine list levels (0 to 8) are allowed, a
    // tenth raises "ERR_QLX_DOC_LIST_LEVELS_EXCEEDED".
    void CollectHeaderData(Text::ITextDocument* document, int formatCode, int flags);

    const Korv::CHashMap<Text::IList*, int>& GetLists() const { return m_lists; }
    const Korv::CHashMap<Text::IStyle*, int>& GetStyles() const { return m_styles; }

private:
    void AddCharFormat(const Text::CCharFormat& format);
    void AddBlockFormat(const Text::CBlockFormat& format);
    void WalkBlock(Text::IBlock* block);
    void AddList(Text::IList* list);

    Korv::CHashMap<Text::IList*, int> m_lists{31};
    Korv::CHashMap<Text::IStyle*, int> m_styles{31};
    int m_formatCode = 0;
    int m_flags = 0;
};
} // namespace Quillex
