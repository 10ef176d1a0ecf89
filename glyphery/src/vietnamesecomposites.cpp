// Vietnamese composites: each tone-marked vowel with its base letter and tone mark.
#include <glyphery/charnames.h>
#include <glyphery/vietnamese.h>

#include "composition.h"

#include <korv/hashmap.h>
#include <korv/unicodeset.h>

#include <iterator>
#include <mutex>

namespace Unicode
{
namespace
{
// The rows below refer to these marks by position, so changing the order here would silently give
// every composite the wrong tone.
constexpr char16_t toneMarks[] = {0x0301, 0x0300, 0x0309, 0x0303, 0x0323}; // acute, grave, hook, tilde, dot

// One row of the source table, written with character names. The names are turned into characters
// only when the map is built.
struct CCompositeRow
{
    const char* Composite; // names of the character-name table
    const char* Base;
    int Tone; // index into toneMarks
};

// Five rows for each base, one per tone. The base keeps its own circumflex, breve or horn, so
// "A^/" splits into "A^" and the acute, not into a bare "A" with two marks. In the names with a
// dot below, the dot comes before the circumflex or breve ("A_.^", "A_.(") but after "horn"
// ("Ohorn_.").
constexpr CCompositeRow compositeRows[] = {
    {"A/", "A", 0},          {"A`", "A", 1},          {"A?", "A", 2},         {"A~", "A", 3},
    {"A_.", "A", 4},         {"a/", "a", 0},          {"a`", "a", 1},         {"a?", "a", 2},
    {"a~", "a", 3},          {"a_.", "a", 4},         {"A^/", "A^", 0},       {"A^`", "A^", 1},
    {"A^?", "A^", 2},        {"A^~", "A^", 3},        {"A_.^", "A^", 4},      {"a^/", "a^", 0},
    {"a^`", "a^", 1},        {"a^?", "a^", 2},        {"a^~", "a^", 3},       {"a_.^", "a^", 4},
    {"A(/", "A(", 0},        {"A(`", "A(", 1},        {"A(?", "A(", 2},       {"A(~", "A(", 3},
    {"A_.(", "A(", 4},       {"a(/", "a(", 0},        {"a(`", "a(", 1},       {"a(?", "a(", 2},
    {"a(~", "a(", 3},        {"a_.(", "a(", 4},       {"E/", "E", 0},         {"E`", "E", 1},
    {"E?", "E", 2},          {"E~", "E", 3},          {"E_.", "E", 4},        {"e/", "e", 0},
    {"e`", "e", 1},          {"e?", "e", 2},          {"e~", "e", 3},         {"e_.", "e", 4},
    {"E^/", "E^", 0},        {"E^`", "E^", 1},        {"E^?", "E^", 2},       {"E^~", "E^", 3},
    {"E_.^", "E^", 4},       {"e^/", "e^", 0},        {"e^`", "e^", 1},       {"e^?", "e^", 2},
    {"e^~", "e^", 3},        {"e_.^", "e^", 4},       {"I/", "I", 0},         {"I`", "I", 1},
    {"I?", "I", 2},          {"I~", "I", 3},          {"I_.", "I", 4},        {"i/", "i", 0},
    {"i`", "i", 1},          {"i?", "i", 2},          {"i~", "i", 3},         {"i_.", "i", 4},
    {"O/", "O", 0},          {"O`", "O", 1},          {"O?", "O", 2},         {"O~", "O", 3},
    {"O_.", "O", 4},         {"o/", "o", 0},          {"o`", "o", 1},         {"o?", "o", 2},
    {"o~", "o", 3},          {"o_.", "o", 4},         {"O^/", "O^", 0},       {"O^`", "O^", 1},
    {"O^?", "O^", 2},        {"O^~", "O^", 3},        {"O_.^", "O^", 4},      {"o^/", "o^", 0},
    {"o^`", "o^", 1},        {"o^?", "o^", 2},        {"o^~", "o^", 3},       {"o_.^", "o^", 4},
    {"Ohorn/", "Ohorn", 0},  {"Ohorn`", "Ohorn", 1},  {"Ohorn?", "Ohorn", 2}, {"Ohorn~", "Ohorn", 3},
    {"Ohorn_.", "Ohorn", 4}, {"ohorn/", "ohorn", 0},  {"ohorn`", "ohorn", 1}, {"ohorn?", "ohorn", 2},
    {"ohorn~", "ohorn", 3},  {"ohorn_.", "ohorn", 4}, {"U/", "U", 0},         {"U`", "U", 1},
    {"U?", "U", 2},          {"U~", "U", 3},          {"U_.", "U", 4},        {"u/", "u", 0},
    {"u`", "u", 1},          {"u?", "u", 2},          {"u~", "u", 3},         {"u_.", "u", 4},
    {"Uhorn/", "Uhorn", 0},  {"Uhorn`", "Uhorn", 1},  {"Uhorn?", "Uhorn", 2}, {"Uhorn~", "Uhorn", 3},
    {"Uhorn_.", "Uhorn", 4}, {"uhorn/", "uhorn", 0},  {"uhorn`", "uhorn", 1}, {"uhorn?", "uhorn", 2},
    {"uhorn~", "uhorn", 3},  {"uhorn_.", "uhorn", 4}, {"Y/", "Y", 0},         {"Y`", "Y", 1},
    {"Y?", "Y", 2},          {"Y~", "Y", 3},          {"Y_.", "Y", 4},        {"y/", "y", 0},
    {"y`", "y", 1},          {"y?", "y", 2},          {"y~", "y", 3},         {"y_.", "y", 4},
};
// Twelve vowels in two cases with five tones each make 120, so a row lost or added in editing
// stops the build.
static_assert(std::size(compositeRows) == 120);

// What a composite is replaced by: the base letter, which may itself carry a circumflex, breve or
// horn, and the combining tone mark that follows it.
struct CComposite
{
    char16_t Base;
    char16_t Tone;
};

// The same composites held twice: Members answers the question asked for each character of a text,
// and Parts gives the replacement. Both must be filled together, because Parts is read only after
// Members has said yes.
struct CCompositeMap
{
    Korv::CHashMap<char16_t, CComposite> Parts;
    Korv::CUnicodeSet Members;
};

// Built once, on first use, by whichever thread gets there first; only read afterwards.
const CCompositeMap& Composites()
{
    static CCompositeMap map;
    static std::once_flag built;
    // If a step in here throws, the flag stays unset and the next caller runs the whole fill
    // again.
    std::call_once(built,
                   []
                   {
                       for (const CCompositeRow& row : compositeRows)
                       {
                           // Checked before the index is used, because Tone is a plain int typed
                           // by hand in the table.
                           if (row.Tone < 0 || row.Tone >= static_cast<int>(std::size(toneMarks)))
                               KORV_INTERNAL_ERROR();
                           const char16_t composite = GetSymbol(row.Composite);
                           map.Parts.SetAt(composite, {GetSymbol(row.Base), toneMarks[row.Tone]});
                           map.Members.Add(composite);
                       }
                   });
    return map;
}
} // namespace

// Splits only the tone off a vowel, so "a^/" becomes "a^" followed by U+0301. The result is
// neither fully composed nor fully decomposed, and characters outside the table keep the form that
// composition gave them.
Korv::CUnicodeString DecomposeVietnameseTextForMicrosoft(const Korv::CUnicodeString& text)
{
    const CCompositeMap& composites = Composites();
    // Composing first lets the table, which has only single-character keys, also match vowels that
    // arrive as a letter with separate marks.
    const Korv::CUnicodeString composed = Glyphery::ComposeCanonically(text);
    Korv::CUnicodeString result;
    // An estimate that about half of the characters will split: 10 characters reserve 15 units. A
    // text made up of composites alone needs 20, and the string then grows.
    result.Reserve(composed.Length() * 3 / 2);
    for (const char16_t c : composed.Std())
    {
        if (!composites.Members.Has(c))
        {
            result += c;
            continue;
        }
        const CComposite& parts = composites.Parts.Get(c);
        // The base has to come first, since a combining mark applies to the character before it.
        result += parts.Base;
        result += parts.Tone;
    }
    return result;
}
} // namespace Unicode
