// Frames: blocks that own a style collection. Their geometry and copying join this class with
// the frames themselves.
#pragma once

#include "engine/blockimpl.h"

#include <text/body.h>

namespace Text
{
class TEXT_API CFrame : public CBlock, public virtual IFrame
{
public:
    bool IsFrame() const override { return true; }
    bool HasStyleCollection() const override { return m_styles != nullptr; }
    IStyleCollection* GetStyleCollection() const override { return m_styles.Get(); }
    void CreateStyleCollection() override;
    IStyleCollection* GetEnclosingStyleCollection() const override;

private:
    Korv::CPtr<IStyleCollection> m_styles;
};
} // namespace Text
