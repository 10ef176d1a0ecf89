// Stateless arithmetic on format records and measures, created as "ZVK.Text.StyleTools".
#pragma once

#include <text/api.h>
#include <text/formats.h>
#include <text/measure.h>

#include <korv/object.h>

namespace Text
{
class IBlock;

inline constexpr const char16_t* styleToolsClassName = u"ZVK.Text.StyleTools";

// The operations that produce a record fill the caller's record and return it.
class TEXT_API IStyleTools : public virtual Korv::IObject
{
public:
    // Equality of the defined features (font names without regard to case).
    virtual bool IsEqualBlockFormat(const CBlockFormat& a, const CBlockFormat& b) = 0;
    virtual bool IsEqualCharFormat(const CCharFormat& a, const CCharFormat& b) = 0;
    // over laid on base: what over defines wins.
    virtual CBlockFormat& CombineBlockFormats(CBlockFormat& out, const CBlockFormat& base,
                                              const CBlockFormat& over) = 0;
    virtual CCharFormat& CombineCharFormats(CCharFormat& out, const CCharFormat& base,
                                            const CCharFormat& over) = 0;
    // What a defines with the same values in b.
    virtual CBlockFormat& IntersectBlockFormats(CBlockFormat& out, const CBlockFormat& a,
                                                const CBlockFormat& b) = 0;
    virtual CCharFormat& IntersectCharFormats(CCharFormat& out, const CCharFormat& a,
                                              const CCharFormat& b) = 0;
    // What format defines beyond or differently from base; base may define nothing that format
    // does not define (internal error).
    virtual CBlockFormat& DiffBlockFormats(CBlockFormat& out, const CBlockFormat& format,
                                           const CBlockFormat& base) = 0;
    virtual CCharFormat& DiffCharFormats(CCharFormat& out, const CCharFormat& format,
                                         const CCharFormat& base) = 0;
    // The block's format along its styles and ancestors (the document's defaults not included).
    virtual CCharFormat& GetEffectiveCharFormat(CCharFormat& out, IBlock* block) = 0;
    virtual CBlockFormat& GetEffectiveBlockFormat(CBlockFormat& out, IBlock* block) = 0;
    // Converts m into toUnit; dpi 0 takes the screen's; reference is what relative units refer
    // to (an empty measure when there is none). False, and m unchanged, when it cannot be done.
    virtual bool ConvertMeasure(measure& m, int toUnit, int dpi, const measure& reference) = 0;
};
} // namespace Text
