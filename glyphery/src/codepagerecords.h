// The table of the 61 code pages, inside the library.
#pragma once

#include "codepagedata.h"

#include <glyphery/base.h>

#include <korv/exception.h>
#include <korv/unicodeset.h>

#include <cstdint>

namespace Glyphery
{
constexpr int codePageCount = 61;

// Bits of CCodePageInfo::Types, one per TCodePageType.
constexpr std::uint8_t typeWindows = 1 << cptWindows;
constexpr std::uint8_t typeMSDOS = 1 << cptMSDOS;
constexpr std::uint8_t typeMacintosh = 1 << cptMacintosh;
constexpr std::uint8_t typeISO = 1 << cptISO;
constexpr std::uint8_t typeOther = 1 << cptOther;

struct CCodePageInfo
{
    unsigned Id;
    const char* Name; // ASCII, unique, case-sensitive
    Korv::CMessage DisplayName;
    const CCodePageData* Data;
    std::uint8_t CharSetCode;
    std::uint8_t Types;
    int MaxCharBytes;
    char DefaultChar[2];
};

// Null when the id is not in the table.
const CCodePageInfo* FindCodePage(unsigned id);
// An id that is not in the table raises the internal error.
const CCodePageInfo& GetCodePage(unsigned id);
// Null when the name is not in the table.
const CCodePageInfo* FindCodePageByName(const char* name);
// The records in the table's enumeration order.
const CCodePageInfo& CodePageInOrder(int index);
// 0..60, the record's place in the table.
int CodePageIndex(const CCodePageInfo& info);

// The sets of represented characters, rebuilt at load from their packed images.
void LoadCodePageSymbols();
void FreeCodePageSymbols();
const Korv::CUnicodeSet& CodePageSymbols(const CCodePageInfo& info);

// The English display names.
void AddCodePageMessages();
void RemoveCodePageMessages();
} // namespace Glyphery
