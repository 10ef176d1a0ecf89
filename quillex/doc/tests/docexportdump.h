// A readable form of the three streams we write, made by the module's own readers: the FIB's
// counts and pairs, the text of each story, the character and paragraph runs and sections as read
// back, every PLC decoded and the bytes of the other structures in hex. Golden tests compare
// bytes and show the difference of two dumps when they fail.
#pragma once

#include "doctestsupport.h"

#include "doc/docbintables.h"
#include "doc/docfib.h"
#include "doc/docfileheader.h"
#include "doc/docfonts.h"
#include "doc/docplc.h"
#include "doc/docproperties.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace DocTests
{
namespace DumpDetail
{
// Every argument travels as long long, so each conversion in the format must be an ll one;
// arguments the format does not use are ignored. The result is cut at 159 characters, which is why
// names and hex of open length are appended outside.
inline std::string Format(const char* format, long long a, long long b = 0, long long c = 0)
{
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

// Two digits a byte with nothing between them: the bytes 03 and FF give "03FF".
inline std::string Hex(const std::uint8_t* bytes, std::int64_t size)
{
    std::string out;
    for (std::int64_t i = 0; i < size; ++i)
        out += Format("%02llX", bytes[i]);
    return out;
}

// Sixteen bytes a line, each line after its offset.
inline std::string HexLines(const std::string& bytes, std::int64_t fc, std::int64_t lcb)
{
    std::string out;
    for (std::int64_t at = 0; at < lcb; at += 16)
    {
        // The last line may be short: an lcb of 20 gives one line of 16 bytes and one of 4.
        // Offsets count from the structure's start, so a structure that merely moved keeps the
        // same lines. Nothing here checks the range; the caller must know that fc + lcb lies
        // inside the bytes.
        const std::int64_t n = std::min<std::int64_t>(16, lcb - at);
        out += Format("  %06llX ", at) +
               Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()) + fc + at, n) + "\n";
    }
    return out;
}

// Writes each sprm as its code, then "=" and the operand in hex when it has one. The code 2403
// with the operand byte 1 becomes " 2403=01".
inline std::string Sprms(const Doc::CByteList& list)
{
    std::string out;
    Doc::ForEachSprm(list, [&](std::uint16_t code, const std::uint8_t* operand, int size) {
        out += Format(" %04llX", code) + (size ? "=" + Hex(operand, size) : std::string());
    });
    // Bytes after the last whole sprm are shown as well, so lists that differ just there still
    // give different dumps. The size test also keeps &list[end] from being taken at the end of the
    // list.
    const int end = Doc::GetSprmListEnd(list);
    if (end < list.GetSize())
        out += " pad" + Hex(&list[end], list.GetSize() - end);
    return out;
}

// Reads count two-byte units from the byte offset fc. The bytes 61 00 0D 00 come out as "a\x0D"
// followed by a line break and an indent. A backslash is itself escaped, so an escape can't be
// mistaken for text of the document.
inline std::string Text(const std::string& main, std::int64_t fc, std::int32_t count)
{
    std::string out;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const auto at = static_cast<size_t>(fc + 2 * std::int64_t{i});
        // Both bytes of a unit must be there. A count too large for the stream ends in this marker
        // after the text already gathered, instead of a read past the end.
        if (at + 1 >= main.size())
            return out + "<past the stream>";
        // The casts to unsigned char keep bytes from 0x80 up from being sign-extended and spoiling
        // the other half of the unit.
        const unsigned unit = static_cast<unsigned char>(main[at]) | static_cast<unsigned char>(main[at + 1]) << 8;
        if (unit >= 0x20 && unit < 0x7F && unit != '\\')
            out += static_cast<char>(unit);
        else
        {
            out += Format(unit < 0x100 ? "\\x%02llX" : "\\u%04llX", unit);
            // A paragraph, cell or row mark ends a line.
            if (unit == 0x0D || unit == 0x07 || unit == 0x0C)
                out += "\n    ";
        }
    }
    return out;
}

// How the dump shows one FIB pair. For a PLC, entrySize is the number of data bytes beside each
// position, and 0 means that it holds positions alone.
struct CPairInfo
{
    const char* name;
    int entrySize; // -1: not a PLC
};

// Keyed by the pair's index in the FIB. The entry size decides how many entries a PLC is taken to
// have: 16 bytes with entries of 2 are (16 - 4) / (4 + 2) = 2 entries and 3 positions. A wrong
// size here therefore garbles the whole structure in the dump.
inline const std::map<int, CPairInfo>& Pairs()
{
    static const std::map<int, CPairInfo> pairs{
        {Doc::pairStshf, {"Stshf", -1}},           {Doc::pairPlcffndRef, {"PlcffndRef", 2}},
        {Doc::pairPlcffndTxt, {"PlcffndTxt", 0}},  {Doc::pairPlcfandRef, {"PlcfandRef", 30}},
        {Doc::pairPlcfandTxt, {"PlcfandTxt", 0}},  {Doc::pairPlcfSed, {"PlcfSed", 12}},
        {Doc::pairPlcfHdd, {"PlcfHdd", 0}},        {Doc::pairPlcfBteChpx, {"PlcfBteChpx", 4}},
        {Doc::pairPlcfBtePapx, {"PlcfBtePapx", 4}}, {Doc::pairSttbfFfn, {"SttbfFfn", -1}},
        {Doc::pairPlcfFldMom, {"PlcfFldMom", 2}},  {Doc::pairPlcfFldHdr, {"PlcfFldHdr", 2}},
        {Doc::pairPlcfFldFtn, {"PlcfFldFtn", 2}},  {Doc::pairPlcfFldAtn, {"PlcfFldAtn", 2}},
        {Doc::pairSttbfBkmk, {"SttbfBkmk", -1}},   {Doc::pairPlcfBkf, {"PlcfBkf", 4}},
        {Doc::pairPlcfBkl, {"PlcfBkl", 0}},        {Doc::pairDop, {"Dop", -1}},
        {Doc::pairClx, {"Clx", -1}},               {Doc::pairGrpXstAtnOwners, {"GrpXstAtnOwners", -1}},
        {Doc::pairSttbfAtnBkmk, {"SttbfAtnBkmk", -1}}, {Doc::pairPlcSpaMom, {"PlcSpaMom", 26}},
        {Doc::pairPlcSpaHdr, {"PlcSpaHdr", 26}},   {Doc::pairPlcfAtnBkf, {"PlcfAtnBkf", 4}},
        {Doc::pairPlcfAtnBkl, {"PlcfAtnBkl", 0}},  {Doc::pairPlcfendRef, {"PlcfendRef", 2}},
        {Doc::pairPlcfendTxt, {"PlcfendTxt", 0}},  {Doc::pairPlcfFldEdn, {"PlcfFldEdn", 2}},
        {Doc::pairDggInfo, {"DggInfo", -1}},       {Doc::pairPlcftxbxTxt, {"PlcftxbxTxt", 22}},
        {Doc::pairPlcfFldTxbx, {"PlcfFldTxbx", 2}}, {Doc::pairPlcfHdrtxbxTxt, {"PlcfHdrtxbxTxt", 22}},
        {Doc::pairPlcffldHdrTxbx, {"PlcffldHdrTxbx", 2}}, {75, {"PlcfTxbxBkd", 6}},
        {76, {"PlcfTxbxHdrBkd", 6}},               {Doc::pairPlfLst, {"PlfLst", -1}},
        {Doc::pairPlfLfo, {"PlfLfo", -1}},         {Doc::pairSttbListNames, {"SttbListNames", -1}},
        {Doc::pairAtrdExtra, {"AtrdExtra", -1}},
    };
    return pairs;
}

// One line for each position, with its entry in hex. There is one position more than there are
// entries; the last one closes the final entry and stands alone on its line.
inline std::string Plc(const std::string& table, std::int64_t fc, std::int64_t lcb, int entrySize)
{
    CReader in(table);
    in.ar.Seek(fc);
    Doc::CPlc plc(entrySize);
    plc.Read(in.ar, lcb);
    std::string out;
    for (int i = 0; i < plc.cps.GetSize(); ++i)
    {
        out += Format("  %lld", plc.cps[i]);
        if (i < plc.GetCount() && entrySize > 0)
            out += " " + Hex(plc.GetEntry(i), entrySize);
        out += "\n";
    }
    return out;
}
} // namespace DumpDetail

// The FIB comes first because it gives the story lengths and the place of each structure in the
// table stream. The parts follow in a fixed order, so two dumps can be compared line by line.
inline std::string DumpStreams(const std::string& main, const std::string& table, const std::string& data)
{
    using namespace DumpDetail;
    CReader fibIn(main);
    Doc::CFib fib;
    fib.Read(fibIn.ar);
    std::string out = Format("nFib %04llX nFibNew %04llX flags %04llX\n", fib.GetVersion(), fib.GetVersionNew(), fib.GetFlags());
    out += Format("cbRgFcLcb %04llX cswNew %lld\n", fib.GetPairCount(), fib.GetWordNewCount());
    out += Format("fcMin %lld fcMac %lld cbMac %lld\n", fib.Long(24), fib.Long(28), fib.GetCount(0));
    // The order is that of the text in the main stream. The loop finds each story by adding up the
    // ones before it, so a swapped pair would print text under the wrong name.
    static constexpr std::array<std::pair<int, const char*>, 7> stories{{{Doc::ccpText, "main"},
                                                                         {Doc::ccpFtn, "footnotes"},
                                                                         {Doc::ccpHdd, "headers"},
                                                                         {Doc::ccpAtn, "comments"},
                                                                         {Doc::ccpEdn, "endnotes"},
                                                                         {Doc::ccpTxbx, "text boxes"},
                                                                         {Doc::ccpHdrTxbx, "header text boxes"}}};
    // fc counts bytes and total counts characters. After a main story of 3 characters the next
    // story starts at cp 3 and at textStart + 6. The text is taken as one unbroken stretch; the
    // Clx is not consulted for it.
    std::int64_t fc = Doc::textStart;
    std::int32_t total = 0;
    for (const auto& [index, name] : stories)
    {
        const std::int32_t count = fib.GetCount(index);
        if (count == 0)
            continue;
        out += std::string("story ") + name + Format(" cp %lld count %lld\n    ", total, count) + Text(main, fc, count) + "\n";
        fc += 2 * std::int64_t{count};
        total += count;
    }
    // Text past the main story ends with one more mark that belongs to no story.
    if (total > fib.GetCount(Doc::ccpText))
        out += "closing mark " + Text(main, fc, 1) + "\n";

    CReader mainIn(main);
    CReader tableIn(table);
    CReader dataIn(data);
    // The first run may start before the text, at the stream's start.
    const auto cpOf = [](std::int32_t at) { return (std::max<std::int64_t>(at, Doc::textStart) - Doc::textStart) / 2; };
    {
        // The bin table lies in the table stream and leads to pages in the main stream, so both
        // readers are needed. Run bounds are byte offsets, which cpOf turns into characters:
        // textStart + 10 is cp 5, and an offset before the text is cp 0.
        tableIn.ar.Seek(fib.GetFc(Doc::pairPlcfBteChpx));
        Doc::CChpxBinTable runs;
        runs.Read(mainIn.ar, tableIn.ar, fib.GetLcb(Doc::pairPlcfBteChpx));
        for (int i = 0; i < runs.GetRunCount(); ++i)
            out += Format("chpx cp %lld-%lld:", cpOf(runs.fcs[i]), cpOf(runs.fcs[i + 1])) + Sprms(runs.runs[static_cast<size_t>(i)]) + "\n";
    }
    {
        tableIn.ar.Seek(fib.GetFc(Doc::pairPlcfBtePapx));
        Doc::CPapxBinTable runs;
        // Paragraph lists can lie in the Data stream, so its reader goes along; an empty stream is
        // passed as no archive.
        runs.Read(mainIn.ar, tableIn.ar, data.empty() ? nullptr : &dataIn.ar, fib.GetLcb(Doc::pairPlcfBtePapx));
        for (int i = 0; i < runs.GetRunCount(); ++i)
        {
            const Doc::CPapx& papx = runs.runs[static_cast<size_t>(i)];
            out += Format("papx cp %lld-%lld istd %lld:", cpOf(runs.fcs[i]), cpOf(runs.fcs[i + 1]), papx.istd) + Sprms(papx.list) + "\n";
        }
    }
    {
        tableIn.ar.Seek(fib.GetFc(Doc::pairPlcfSed));
        Doc::CSectionTable sections;
        sections.Read(tableIn.ar, mainIn.ar, fib.GetLcb(Doc::pairPlcfSed));
        for (int i = 0; i < sections.GetCount(); ++i)
        {
            // A section without a list of its own gives null here and is printed as "no sepx",
            // which keeps it apart from one whose list is empty.
            const auto& sepx = sections.GetSepx(i);
            out += Format("section cp %lld-%lld:", sections.GetCps()[i], sections.GetCps()[i + 1]) +
                   (sepx ? Sprms(*sepx) : std::string(" no sepx")) + "\n";
        }
    }
    for (int pair = 0; pair < fib.GetPairCount(); ++pair)
    {
        if (fib.GetLcb(pair) == 0)
            continue;
        const auto known = Pairs().find(pair);
        // A pair that the map doesn't know is still printed, under the plain name "pair" with its
        // index, and its bytes follow in hex.
        const std::string name = known != Pairs().end() ? known->second.name : "pair";
        out += name + Format(" %lld fc %lld lcb %lld\n", pair, fib.GetFc(pair), fib.GetLcb(pair));
        // The sum is made in 64 bits so that a large offset plus a length can't wrap round and
        // pass. HexLines relies on this test.
        if (std::int64_t{fib.GetFc(pair)} + fib.GetLcb(pair) > static_cast<std::int64_t>(table.size()))
        {
            out += "  past the table stream\n";
            continue;
        }
        // The font names are extra lines for the reader; the table's bytes still follow in hex
        // below, as its entry size is -1.
        if (pair == Doc::pairSttbfFfn)
        {
            CReader fonts(table);
            fonts.ar.Seek(fib.GetFc(pair));
            Doc::CFontTable read;
            read.Read(fonts.ar);
            out += "  fonts:";
            for (const Doc::CFontEntry& font : read.fonts)
                out += " \"" + font.name.ToUtf8() + "\"";
            out += "\n";
        }
        const int entrySize = known != Pairs().end() ? known->second.entrySize : -1;
        // The bin tables and sections were read above; their bytes are the pages'.
        if (pair == Doc::pairPlcfBteChpx || pair == Doc::pairPlcfBtePapx || pair == Doc::pairPlcfSed || entrySize < 0)
            out += HexLines(table, fib.GetFc(pair), fib.GetLcb(pair));
        else
            out += Plc(table, fib.GetFc(pair), fib.GetLcb(pair), entrySize);
    }
    if (!data.empty())
        out += "Data " + std::to_string(data.size()) + "\n" + HexLines(data, 0, static_cast<std::int64_t>(data.size()));
    return out;
}
} // namespace DocTests
