// Property lists of a .doc file into the text engine's formats and back: paragraph marks, runs and
// table rows read into property records, and edited records compared with the kept list, to which
// only what changed is appended.
#pragma once

#include "doc/docfonts.h"
#include "doc/docstrings.h"
#include "doc/docstylesheet.h"

#include "word/texttreegenerator.h"

#include <text/formats.h>

#include <array>
#include <vector>

namespace Doc
{
class CTableStreamData;

inline constexpr int noStyleIndex = 4095;
// Rows of this many cells or more have no .doc form.
inline constexpr int maxWrittenCells = 64;

struct CParagraphProperties
{
    int tableDepth = 0;
    bool rowEnd = false;
    bool innerCell = false;
    bool inTable = false;
    int listOverride = 0;
    int outlineLevel = -1; // sprmPOutLvl: 0 to 8 a heading's level, 9 body text, -1 not given
    Text::CBlockFormat format;
};

struct CCharProperties
{
    Text::CCharFormat format;
    int styleIndex = noStyleIndex;
    bool deleted = false;
    bool special = false;
    int pictureLocation = -1;
    bool object = false;
    bool data = false;
    bool symbol = false;
    bool symbolCharset = false; // the run's font has character set 2
    char16_t symbolChar = 0;
};

struct CTableRowProperties
{
    Text::CBlockFormat format; // borders only
    std::vector<Quillex::CWordCellDefinition> cells;
    int styleIndex = noStyleIndex;
};

// Applies the list's sprms in order; a style that sprmPIstd reaches while it is being applied is
// not applied again.
void ApplyParagraphSprms(const CByteList& grpprl, const CStyleSheet& styles, CParagraphProperties& properties);
CCharProperties ReadCharProperties(const CByteList& grpprl, const CFontTable& fonts);
CTableRowProperties ReadTableRowProperties(const CByteList& grpprl);

void WriteParagraphProperties(const CParagraphProperties& properties, CByteList& grpprl, const CStyleSheet& styles);
// Every font name of the record must be in the table's font table.
void WriteCharProperties(const CCharProperties& properties, CByteList& grpprl, const CTableStreamData& tables);
void WriteTableRowProperties(const CTableRowProperties& properties, CByteList& grpprl);

bool AreRowPropertiesEqual(const CTableRowProperties& a, const CTableRowProperties& b);
} // namespace Doc
