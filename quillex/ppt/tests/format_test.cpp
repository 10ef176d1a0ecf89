/*
 * Checks the conversions between stored PowerPoint formatting and the document's own formats in
 * both directions, and the sizes of the stored exceptions. An exception's mask says which of its
 * fields count, so the cases pair masks with values. Converting back lays a document format over
 * an existing exception. For characters it may also extend the font collection, so the typeface
 * checks depend on the order in which they run.
 */
#include "ppttestsupport.h"

#include "ppt/pptformat.h"

#include <quillex/errors.h>
#include <testsupport/checks.h>

#include <gtest/gtest.h>

using namespace PptTests;

namespace
{
// A FontCollection of the given faces.
std::unique_ptr<Ppt::CRecord> Fonts(std::initializer_list<std::u16string> faces)
{
    std::string body;
    for (const std::u16string& face : faces)
    {
        // The name field has a fixed 32 UTF-16 units, padded with zeros; with the four bytes after
        // it each atom body is 68 bytes.
        std::string name;
        for (size_t i = 0; i < 32; ++i)
            name += U16(i < face.size() ? face[i] : 0);
        body += Atom(Ppt::RecordType::fontEntityAtom, name + U32(0));
    }
    return ReadRecordFrom(Rec(0xF, 0, Ppt::RecordType::fontCollection, body));
}

Ppt::CTextCFException Cf(std::uint32_t masks)
{
    Ppt::CTextCFException cf;
    cf.masks = masks;
    return cf;
}
} // namespace

// Each exception is measured twice, by the size function and by serialising it into memory, so
// that the two cannot drift apart.
TEST(PptFormats, ExceptionSizesFollowTheirMasks)
{
    const struct
    {
        const char* name;
        std::uint32_t masks;
        // The mask takes 4 bytes and each present field adds its own: style and typeface give 4 +
        // 2 + 2 = 8. The style bits share one field, so 0x200 alone gives 6, and 0x100000 adds
        // nothing.
        int size;
    } cfs[] = {{"style and typeface", 0x10001, 8}, {"colour", 0x40000, 8}, {"pp10ext only", 0x100000, 4},
               {"emboss counts as style", 0x200, 6}, {"every field", 0xFF0037, 22}};
    for (const auto& c : cfs)
    {
        SCOPED_TRACE(c.name);
        Ppt::CTextCFException cf = Cf(c.masks);
        EXPECT_EQ(Ppt::GetCFSize(cf), c.size);
        Korv::CMemoryFile file;
        Korv::CArchive ar(&file, Korv::CArchive::store);
        cf.Serialize(ar);
        // Closed before the size is read, so that bytes the archive may still hold are counted.
        ar.Close();
        EXPECT_EQ(file.Size(), c.size);
    }
    Ppt::CTextPFException twoTabs;
    twoTabs.masks = 0x100000;
    twoTabs.tabStopCount = 2;
    twoTabs.tabStops = {1, 2};
    Ppt::CTextPFException noTabs;
    noTabs.masks = 0x100000;
    Ppt::CTextPFException wrap;
    wrap.masks = 0x60000;
    // A tab list costs a 2-byte count and 4 bytes a stop: 4 + 2 + 2 * 4 = 14, or 6 when empty. The
    // two bits of 0x60000 share one 2-byte field, hence 6 again.
    const std::pair<const Ppt::CTextPFException*, int> pfs[] = {{&twoTabs, 14}, {&noTabs, 6}, {&wrap, 6}};
    for (const auto& [pf, size] : pfs)
    {
        EXPECT_EQ(Ppt::GetPFSize(*pf), size);
        Korv::CMemoryFile file;
        Korv::CArchive ar(&file, Korv::CArchive::store);
        const_cast<Ppt::CTextPFException*>(pf)->Serialize(ar);
        ar.Close();
        EXPECT_EQ(file.Size(), size);
    }
}

TEST(PptFormats, CharacterFormatsConvertBothWays)
{
    auto fonts = Fonts({u"Arial", u"Serif"});
    // The bits stand for typeface, size, bold and position, in that order; the negative position
    // must read as subscript.
    Ppt::CTextCFException stored = Cf(0x10000 | 0x20000 | 0x1 | 0x80000);
    stored.fontStyle = 0x1;
    stored.fontRef = 1;
    stored.fontSize = 20;
    stored.position = -25;
    const Text::CCharFormat format = Ppt::ConvertCFToCharFormat(stored, fonts.get());
    EXPECT_EQ(format.FontName, CUnicodeString(u"Serif"));
    EXPECT_EQ(format.Size, (Text::measure{Text::unitPoint, 20}));
    // Both script bits must be defined although one is set, so that superscript is stated as off
    // and not left open.
    EXPECT_EQ(format.Mask & (Text::cfBold | Text::cfSubscript | Text::cfSuperscript | Text::cfSize | Text::cfFontName),
              Text::cfBold | Text::cfSubscript | Text::cfSuperscript | Text::cfSize | Text::cfFontName);
    EXPECT_EQ(format.Flags & (Text::cfBold | Text::cfSubscript | Text::cfSuperscript), Text::cfBold | Text::cfSubscript);
    // A typeface past the collection is damage.
    Ppt::CTextCFException far = Cf(0x10000);
    far.fontRef = 2;
    EXPECT_TRUE(TestSupport::RaisesCheck([&] { Ppt::ConvertCFToCharFormat(far, fonts.get()); }, Quillex::ERR_QLX_FILE_CORRUPT));

    const auto apply = [](std::uint32_t mask, std::uint32_t flags) {
        Text::CCharFormat f;
        f.Mask = mask;
        f.Flags = flags;
        return f;
    };
    Text::CCharFormat size200 = apply(Text::cfSize, 0);
    size200.Size = {Text::unitPoint, 200};
    Text::CCharFormat size5000 = size200;
    size5000.Size.Value = 5000;
    Text::CCharFormat black = apply(Text::cfTextColor, 0);
    // Zero is a real colour: the mask, not the value, says whether one was given.
    black.TextColor = 0;
    Text::CCharFormat red = black;
    red.TextColor = 0x0000FF;
    Ppt::CTextCFException storedRed = Cf(0x40000);
    storedRed.color = 0xFE0000FF;
    // Each case lays a document format over a stored exception and lists the resulting mask and
    // values; a value whose bit is unset is expected to be 0. Without a stored position, flag 0x20
    // gives 30, while clearing both script bits leaves the position bit unset.
    const struct
    {
        const char* name;
        Ppt::CTextCFException stored;
        Text::CCharFormat format;
        std::uint32_t masks;
        std::int16_t fontSize;
        std::uint32_t color;
        std::int16_t position;
    } cases[] = {
        {"bold set", Cf(0), apply(Text::cfBold, Text::cfBold), 0x1, 0, 0, 0},
        {"200 points", Cf(0), size200, 0x20000, 200, 0, 0},
        {"5000 points clamps to 4000", Cf(0), size5000, 0x20000, 4000, 0, 0},
        {"a run set to black stays black", storedRed, black, 0x40000, 0, 0xFE000000u, 0},
        {"the stored colour is not written again", storedRed, red, 0x40000, 0, 0xFE0000FFu, 0},
        {"superscript without a stored position", Cf(0), apply(0x30, 0x20), 0x80000, 0, 0, 30},
        {"superscript keeps a stored position", stored, apply(0x30, 0x20), stored.masks, 20, 0, -25},
        {"neither super- nor subscript writes no position", Cf(0), apply(0x30, 0), 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ppt::CTextCFException cf = Ppt::ConvertCharFormatToCF(c.stored, c.format, fonts.get());
        EXPECT_EQ(cf.masks, c.masks);
        EXPECT_EQ(cf.fontSize, c.fontSize);
        EXPECT_EQ(cf.color, c.color);
        EXPECT_EQ(cf.position, c.position);
    }

    // A new typeface joins the collection once; a second run reuses it.
    Text::CCharFormat mono = apply(Text::cfFontName, 0);
    mono.FontName = u"Mono";
    // Arial and Serif hold 0 and 1, so the new face becomes 2. The cases above define no typeface,
    // which keeps the collection at two until here.
    const Ppt::CTextCFException first = Ppt::ConvertCharFormatToCF(Cf(0), mono, fonts.get());
    const Ppt::CTextCFException second = Ppt::ConvertCharFormatToCF(Cf(0), mono, fonts.get());
    EXPECT_EQ(first.fontRef, 2);
    EXPECT_EQ(second.fontRef, 2);
    EXPECT_EQ(fonts->GetChildCount(), 3);
    EXPECT_EQ(Ppt::FindFontEntity(*fonts, u"Mono"), 2);
    EXPECT_EQ(Ppt::FindFontEntity(*fonts, u"mono"), -1);

    // A name longer than the stored field is cut once and then found again, for every run.
    Text::CCharFormat longName = apply(Text::cfFontName, 0);
    longName.FontName = u"An Extraordinarily Long Typeface Name Beyond Thirty-One";
    // The lookup has to compare the shortened name; the full one would never match the stored
    // entry, and each run would add a face.
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(Ppt::ConvertCharFormatToCF(Cf(0), longName, fonts.get()).fontRef, 3);
    EXPECT_EQ(fonts->GetChildCount(), 4);
    // A run already in that typeface needs no typeface of its own.
    Ppt::CTextCFException inLong = Cf(0x10000);
    inLong.fontRef = 3;
    EXPECT_EQ(Ppt::ConvertCharFormatToCF(inLong, longName, fonts.get()).fontRef, 3);
    EXPECT_EQ(fonts->GetChildCount(), 4);
}

TEST(PptFormats, ParagraphFormatsConvertBothWays)
{
    const auto pf = [](std::uint32_t masks, std::uint16_t alignment, std::int16_t spacing) {
        Ppt::CTextPFException p;
        p.masks = masks;
        p.textAlignment = alignment;
        p.lineSpacing = spacing;
        return p;
    };
    const Text::CBlockFormat centred = Ppt::ConvertPFToBlockFormat(pf(0x800, 1, 0));
    EXPECT_EQ(centred.Alignment, Text::alignCenter);
    EXPECT_EQ(Ppt::ConvertPFToBlockFormat(pf(0x800, 5, 0)).Alignment, Text::alignLeft);
    EXPECT_EQ(Ppt::ConvertPFToBlockFormat(pf(0x1000, 0, 150)).LineSpacing, (Text::measure{Text::unitPercent, 150}));
    // A negative spacing is a length in units of 1/576 inch: 96 units are 1/6 inch, or 914400 / 6
    // = 152400 EMU. The 12 points written further down are the same length, hence -96 there.
    EXPECT_EQ(Ppt::ConvertPFToBlockFormat(pf(0x1000, 0, -96)).LineSpacing, (Text::measure{Text::unitEmu, 152400}));
    Ppt::CTextPFException bullet = pf(0x1, 0, 0);
    bullet.bulletFlags = 1;
    EXPECT_EQ(Ppt::ConvertPFToBlockFormat(bullet).ListType, Text::listBullet);

    const auto block = [](std::uint32_t mask, int alignment, Text::measure spacing) {
        Text::CBlockFormat b;
        b.Mask = mask;
        b.Alignment = alignment;
        b.LineSpacing = spacing;
        return b;
    };
    EXPECT_EQ(Ppt::ConvertBlockFormatToPF({}, block(Text::bfAlignment, 7, {})).textAlignment, 0);
    EXPECT_EQ(Ppt::ConvertBlockFormatToPF({}, block(Text::bfLineSpacing, 0, {Text::unitPercent, 150})).lineSpacing, 150);
    EXPECT_EQ(Ppt::ConvertBlockFormatToPF({}, block(Text::bfLineSpacing, 0, {Text::unitPoint, 12})).lineSpacing, -96);
    // A spacing that converts to no length keeps the stored one.
    const Ppt::CTextPFException kept = Ppt::ConvertBlockFormatToPF(pf(0x1000, 0, 80), block(Text::bfLineSpacing, 0, {Text::unit240th, 240}));
    EXPECT_EQ(kept.lineSpacing, 80);
}

TEST(PptFormats, AutoNumberSchemesGiveListTypes)
{
    // Entry 0 belongs to scheme -1, so scheme n is found at n + 1: scheme 4 at index 5 gives 4.
    const int expected[] = {1, 2, 3, 1, 1, 4, 4, 4, 5, 2, 2, 3, 3, 1, 1, 5, 5};
    for (int scheme = -1; scheme <= 16; ++scheme)
    {
        SCOPED_TRACE(scheme);
        Ppt::CTextPFException9 pf9;
        pf9.masks = 0x3000000;
        pf9.fBulletHasAutoNumber = 1;
        // The field is unsigned with 16 bits, so -1 becomes 0xFFFF; it and 16 probe both sides of
        // the table, and both give 1.
        pf9.scheme = static_cast<std::uint16_t>(scheme);
        EXPECT_EQ(Ppt::GetAutoNumberListType(pf9), scheme <= 15 ? expected[scheme + 1] : 1);
    }
    Ppt::CTextPFException9 noScheme;
    // The scheme bit 0x1000000 is missing here, so numbering without a scheme falls back to
    // decimal.
    noScheme.masks = 0x2000000;
    noScheme.fBulletHasAutoNumber = 1;
    EXPECT_EQ(Ppt::GetAutoNumberListType(noScheme), Text::listDecimal);
}
