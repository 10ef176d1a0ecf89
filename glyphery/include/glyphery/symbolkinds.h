// Kinds of character that several lookups share: the place of a letter in its word, and case.
#pragma once

namespace Unicode
{
// Where a letter stands in its word; chooses the Arabic presentation form.
enum TSymbolPosition : int
{
    spMiddle = 0, // inside a word: the medial form
    spFirst = 1,  // first letter: the initial form
    spLast = 2,   // last letter: the final form
    spSingle = 3, // the whole word: the isolated form
};

// The case of a letter.
enum TSymbolCase : int
{
    scUndefined = 0,
    scLower = 1,
    scUpper = 2,
    scTitle = 3,
};
} // namespace Unicode
