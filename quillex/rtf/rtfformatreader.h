// Keeps the character, paragraph and section properties in force while the parser walks a file,
// one set per open group, each filled from the control words of its own keyword table.
#pragma once

#include "rtf/rtfproperties.h"

#include <korv/containers.h>

#include <memory>

namespace Rtf
{
class CParser;
class CBorderReader;
struct CHandlerKey;

enum TFormatKind : int
{
    FK_Character = 0,
    FK_Paragraph = 1,
    FK_Section = 2
};

// What a keyword does to the set of its kind.
enum TWordHandling : int
{
    wkReset,        // back to the bottom set
    wkInteger,      // the parameter, -1 without one
    wkOnOff,        // parameter 0 removes, anything else sets a flag
    wkGroupSet,     // the word itself under its group name
    wkGroupRemove,  // removes the group name
    wkUnderline,    // "ul": a group word that parameter 0 removes
    wkRepeatable,   // appended; earlier occurrences stay
    wkBorder,       // a new border value that the border reader fills
    wkPageBorder    // the same, appended
};

struct CFormatWord
{
    Korv::CUnicodeString word;
    TWordHandling handling;
    Korv::CUnicodeString group;
};

// The keywords of one kind in their registration order.
const Korv::CArray<CFormatWord>& GetFormatWords(TFormatKind kind);
void AddFormatWords();
void RemoveFormatWords();

class CFormatReader
{
public:
    CFormatReader();
    ~CFormatReader();
    CFormatReader(const CFormatReader&) = delete;
    CFormatReader& operator=(const CFormatReader&) = delete;

    // The border reader must be registered on the parser already.
    void Register(CParser& parser);
    // What registering does besides adding handlers, for a parser whose owner shares its table.
    void Bind(CParser& parser);

    // The set of the innermost group, its own to change.
    CPropertySet& Current(TFormatKind kind);
    const CPropertySet& CharacterSet() const { return *m_stacks[FK_Character].Last(); }
    const CPropertySet& ParagraphSet() const { return *m_stacks[FK_Paragraph].Last(); }
    const CPropertySet& SectionSet() const { return *m_stacks[FK_Section].Last(); }
    int Depth() const { return m_stacks[FK_Character].GetSize(); }

private:
    void OnGroupOpen(const CHandlerKey& event, CParser& parser);
    void OnGroupClose(const CHandlerKey& event, CParser& parser);
    void OnCharacterWord(const CHandlerKey& event, CParser& parser);
    void OnParagraphWord(const CHandlerKey& event, CParser& parser);
    void OnSectionWord(const CHandlerKey& event, CParser& parser);
    void Apply(TFormatKind kind, const CHandlerKey& event);

    // A group shares its sets with the group around it until it changes one.
    Korv::CArray<std::shared_ptr<CPropertySet>> m_stacks[3];
    Korv::CArray<int> m_copiedCounts; // properties copied at each open group
    int m_copiedTotal = 0;
    CBorderReader* m_borderReader = nullptr;
};

CFormatReader* FindFormatReader(const CParser& parser);
} // namespace Rtf
