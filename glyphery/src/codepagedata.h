// The constant tables of a code page, as the generator writes them.
#pragma once

#include <cstdint>

namespace Glyphery
{
// A node of the byte-to-character tree. Values has one entry per byte First..Last: 0 means the
// byte is undefined here, 0xFFFF that it is a lead byte continued in Children[ChildIndex[b - First]],
// anything else the character. Every root covers 0x00..0xFF and maps 0x00 to 0.
struct CByteTreeNode
{
    const std::uint16_t* Values;
    const CByteTreeNode* Children;
    const std::uint8_t* ChildIndex;
    std::uint8_t First;
    std::uint8_t Last;
};

constexpr std::uint16_t leadByteValue = 0xFFFF;

// Pairs are (character, sequence); a sequence below 0x100 is one byte, else lead << 8 | trail.
struct CCodePageData
{
    CByteTreeNode Decoder;
    // Where several sequences decode to one character: the one the exact encoder writes.
    const std::uint16_t* Choices;
    int ChoiceCount;
    // Best-fit substitutes for characters the page cannot represent.
    const std::uint16_t* Substitutes;
    int SubstituteCount;
    // The packed image of the set of characters the page represents.
    const unsigned char* Symbols;
    int SymbolsLength;
};
} // namespace Glyphery
