// The text document as the format records and the copy and archive machinery see it.
// The document's editing, find, archive and collection operations join this interface with the
// document itself.
#pragma once

#include <text/api.h>
#include <text/formats.h>

#include <korv/object.h>

namespace Text
{
class TEXT_API ITextDocument : public virtual Korv::IObject
{
public:
    // kind 0: the proportional default ("Times New Roman", 12 points); kind 1: fixed pitch.
    virtual CCharFormat GetDefaultCharFormat(int kind) const = 0;
    // kind 0: the engine's default block format (only the left alignment defined).
    virtual CBlockFormat GetDefaultBlockFormat(int kind) const = 0;
};

class ITextPosition;
class ITextRange;
} // namespace Text
