// Everything an RTF file declares before its text: prolog, font, colour and style tables, lists
// and overrides, then the kept header of an imported file. Entries read from the source are given
// back through the kept table text; what this export adds is written after it, numbered on.
#pragma once

#include "rtf/rtfheadertables.h"

#include "word/headerfiller.h"

#include <korv/containers.h>
#include <korv/object.h>
#include <korv/string.h>

#include <map>
#include <set>
#include <string>

namespace Korv
{
class CArchive;
}

namespace Text
{
class ITextDocument;
}

namespace Rtf
{
class CHeaderStorage;

inline constexpr const char16_t* defaultFontName = u"Times New Roman";

class CFileHeader : public Quillex::CWordHeaderFiller
{
public:
    // Copies the kept tables, makes sure of a default font, collects what the document uses and
    // adds the blue of hyperlinks. A null document gives the default font and nothing else.
    explicit CFileHeader(Text::ITextDocument* document);

    int AddListLevel(Text::IList* list, int level) override;
    int AddStyle(Text::IStyle* style) override;
    void LinkStyle(Text::IStyle* style) override;
    void AddFont(const Text::CCharFormat& format) override;
    void AddColor(int color) override;

    CHeaderStorage* GetHeaderStorage() const;
    Korv::CString FindKeptTableText(const Korv::CUnicodeString& name) const;
    void Write(Korv::CArchive& ar) const;

    const CHeaderTables& GetTables() const { return m_tables; }
    // The code page of a font number: the default font's when the number is not declared, -1
    // (every character escaped) when that is missing too.
    int GetCodePage(int font) const;

private:
    void AddFontName(const Korv::CUnicodeString& name);
    // Notes the styles that paragraphs name: they are declared as paragraph styles even without a
    // block format of their own, or readers take the paragraph's "\\s" for a character style's.
    void CollectParagraphStyles();
    // The document properties as an info group, text in the code page; nothing without any.
    void WriteInfo(int codePage, Korv::CArchive& ar) const;
    // The custom properties ("user:" keys) as a "userprops" group, unless the document keeps one.
    void WriteUserProperties(int codePage, Korv::CArchive& ar) const;
    void WriteFonts(Korv::CArchive& ar) const;
    void WriteColors(Korv::CArchive& ar) const;
    void WriteStyles(Korv::CArchive& ar) const;
    void WriteLists(Korv::CArchive& ar) const;
    void WriteOverrides(Korv::CArchive& ar) const;

    Korv::CPtr<Text::ITextDocument> m_document;
    CHeaderTables m_tables;
    Korv::CHashSet<int> m_paragraphStyles{31};
    // The list override of each source list whose count list blocks go on, so that they go on
    // counting in the file written.
    std::map<std::u16string, int> m_counterOverrides;
    // The restarts met, by counter and restart: the first list of each starts a count of its own.
    std::set<std::u16string> m_restarts;
};

// The single-byte Windows code page that holds most of the characters of the document's text
// beyond ASCII (its aux bodies included), 1252 where that holds as many as any.
unsigned ChooseTextCodePage(Text::ITextDocument* document);

// One "\listlevel" group of a generated list, counting from start.
void WriteListLevel(int level, int listType, Korv::CArchive& ar, int start = 1);

// Text of the model as single bytes: what is above one byte becomes "?".
Korv::CString ToEightBit(const Korv::CUnicodeString& text);
void Put(Korv::CArchive& ar, const char* text);
void Put(Korv::CArchive& ar, const Korv::CString& text);
void PutNumber(Korv::CArchive& ar, long long value);
} // namespace Rtf
