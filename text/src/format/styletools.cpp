/*
 * Gives the engine's format arithmetic, inherited formats and measure conversion the shape of an
 * object that can be created by its registered name. The methods pass their arguments on to free
 * functions and keep nothing between calls; only the two intersections do a little work of their
 * own.
 */
#include "format/styletools.h"

#include "format/effectiveformats.h"
#include "format/formatarithmetic.h"
#include "format/measureconversion.h"

namespace Text
{
bool CStyleTools::IsEqualBlockFormat(const CBlockFormat& a, const CBlockFormat& b)
{
    return AreBlockFormatsEqual(a, b);
}

bool CStyleTools::IsEqualCharFormat(const CCharFormat& a, const CCharFormat& b)
{
    return AreCharFormatsEqual(a, b);
}

CBlockFormat& CStyleTools::CombineBlockFormats(CBlockFormat& out, const CBlockFormat& base,
                                               const CBlockFormat& over)
{
    // The namespace must be spelled out: the bare name would find this method first and call it
    // without end.
    return Text::CombineBlockFormats(out, base, over);
}

CCharFormat& CStyleTools::CombineCharFormats(CCharFormat& out, const CCharFormat& base,
                                             const CCharFormat& over)
{
    return Text::CombineCharFormats(out, base, over);
}

CBlockFormat& CStyleTools::IntersectBlockFormats(CBlockFormat& out, const CBlockFormat& a,
                                                 const CBlockFormat& b)
{
    // The free function narrows its first argument in place. Working on a copy leaves a untouched
    // and lets out be the same object as a or b; copying a straight into out would lose b when the
    // two are one.
    CBlockFormat result = a;
    Text::IntersectBlockFormats(result, b);
    out = result;
    return out;
}

CCharFormat& CStyleTools::IntersectCharFormats(CCharFormat& out, const CCharFormat& a, const CCharFormat& b)
{
    CCharFormat result = a;
    Text::IntersectCharFormats(result, b);
    out = std::move(result);
    return out;
}

CBlockFormat& CStyleTools::DiffBlockFormats(CBlockFormat& out, const CBlockFormat& format,
                                            const CBlockFormat& base)
{
    return Text::DiffBlockFormats(out, format, base);
}

CCharFormat& CStyleTools::DiffCharFormats(CCharFormat& out, const CCharFormat& format,
                                          const CCharFormat& base)
{
    return Text::DiffCharFormats(out, format, base);
}

CCharFormat& CStyleTools::GetEffectiveCharFormat(CCharFormat& out, IBlock* block)
{
    return GetInheritedCharFormat(out, block);
}

CBlockFormat& CStyleTools::GetEffectiveBlockFormat(CBlockFormat& out, IBlock* block)
{
    return GetInheritedBlockFormat(out, block);
}

bool CStyleTools::ConvertMeasure(measure& m, int toUnit, int dpi, const measure& reference)
{
    return ConvertMeasureInPlace(m, toUnit, dpi, reference);
}

void RegisterStyleTools()
{
    Korv::RegisterClass<CStyleTools>(styleToolsClassName);
}

void UnregisterStyleTools()
{
    // Removal goes by the type and not by the name, so both functions must use the same class.
    Korv::UnregisterCreateObjectFunction(typeid(CStyleTools));
}
} // namespace Text
