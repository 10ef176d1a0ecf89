// The flag values the document's operations take in their `int flags` argument, by operation.
#pragma once

namespace Text
{
// Simplify: what a simplification changes and where it walks.
inline constexpr int simplifyStrip = 0x1;          // drop styles and formats to the defaults
inline constexpr int simplifyAuxBodies = 0x2;      // walk the aux bodies too
inline constexpr int simplifyDropAuxEmpty = 0x4;   // drop empty paragraphs of aux bodies
inline constexpr int simplifyDropMainEmpty = 0x8;  // drop empty paragraphs of the main body
inline constexpr int simplifyKeepSpaces = 0x10;    // keep leading, trailing and repeated spaces
inline constexpr int simplifyKeepData = 0x20;      // keep the paragraphs' data attributes
inline constexpr int simplifyKeepStrings = 0x40;   // keep the paragraphs' string attributes
inline constexpr int simplifyWholeLists = 0x80;    // a list is simplified as one unit
inline constexpr int simplifyWholeTables = 0x100;  // a table is simplified as one unit

// GetText, GetTextByLength and GetChar: special characters (object and break marks) read as spaces.
inline constexpr int textSpecialsAsSpaces = 0x1;

// ReplaceText: "^p" in the new text stands for a paragraph break.
inline constexpr int replaceBreakMarkers = 0x1;

// Find and the find-like searches (FindCharOfSet, FindText...).
inline constexpr unsigned findParagraphBreaks = 0x1; // "^p" in the pattern matches a paragraph break
inline constexpr unsigned findBackward = 0x2000;
inline constexpr unsigned findMatchCase = 0x8000;
inline constexpr unsigned findWholeWords = 0x10000;
inline constexpr unsigned findWordForms = 0x20000;
inline constexpr unsigned findWildcards = 0x40000;
inline constexpr unsigned findInBody = 0x10000000; // stay in the body the search starts in
} // namespace Text
