// The registered style tools object: the format arithmetic and measure conversion for callers
// outside the engine. It holds no state.
#pragma once

#include <text/styletools.h>

namespace Text
{
// Adapter between the public interface and the engine's free functions. With no fields, one
// instance serves as well as another, and calls don't depend on their order. A new operation
// belongs in the free functions, with only a forward here.
class TEXT_API CStyleTools : public IStyleTools
{
public:
    bool IsEqualBlockFormat(const CBlockFormat& a, const CBlockFormat& b) override;
    bool IsEqualCharFormat(const CCharFormat& a, const CCharFormat& b) override;
    CBlockFormat& CombineBlockFormats(CBlockFormat& out, const CBlockFormat& base,
                                      const CBlockFormat& over) override;
    CCharFormat& CombineCharFormats(CCharFormat& out, const CCharFormat& base,
                                    const CCharFormat& over) override;
    // The result is complete before out is written, so out may also be one of the inputs.
    CBlockFormat& IntersectBlockFormats(CBlockFormat& out, const CBlockFormat& a,
                                        const CBlockFormat& b) override;
    CCharFormat& IntersectCharFormats(CCharFormat& out, const CCharFormat& a, const CCharFormat& b) override;
    CBlockFormat& DiffBlockFormats(CBlockFormat& out, const CBlockFormat& format,
                                   const CBlockFormat& base) override;
    CCharFormat& DiffCharFormats(CCharFormat& out, const CCharFormat& format,
                                 const CCharFormat& base) override;
    CCharFormat& GetEffectiveCharFormat(CCharFormat& out, IBlock* block) override;
    CBlockFormat& GetEffectiveBlockFormat(CBlockFormat& out, IBlock* block) override;
    // m is both input and result; it keeps its value when false is returned.
    bool ConvertMeasure(measure& m, int toUnit, int dpi, const measure& reference) override;
};

// Has to run before the tools can be created by name.
void RegisterStyleTools();
void UnregisterStyleTools();
} // namespace Text
