// Frames: blocks that may own a style collection and carry position, size and margins.
#pragma once

#include "engine/blockimpl.h"
#include "tools/notifyimpl.h"

#include <text/body.h>

namespace Text
{
class TEXT_API CFrame : public CBlock,
                        public virtual IFrame,
                        public CNotifySourceImpl<INotifySource<IFrameNotification>>
{
public:
    ~CFrame() override;

    bool IsFrame() const override { return true; }
    bool HasStyleCollection() const override { return m_styles != nullptr; }
    IStyleCollection* GetStyleCollection() const override { return m_styles.Get(); }
    void CreateStyleCollection() override;
    void CopyFromDocument(ITextDocument* source) override;
    CFramePosition GetPosition() const override { return m_position; }
    void SetPosition(const CFramePosition& position) override;
    CFrameSize GetSize() const override { return m_size; }
    void SetSize(const CFrameSize& size) override;
    CFrameMargins GetMargins() const override { return m_margins; }
    void SetMargins(const CFrameMargins& margins) override;

    IStyleCollection* GetEnclosingStyleCollection() const override;
    bool IsStyleDefined(IStyle* style) const override;
    Korv::CPtr<CBlock> CreateEmpty(int flags) const override;
    // Geometry, then the styles of the own collection imported into the target's scope, then
    // what every block copies.
    void CopyContentTo(CBlock* target, int flags) const override;

    // Every style of the own collection through the target's ImportStyle.
    void ImportStylesTo(CBlock* target) const;
    // Whether the own collection holds a style of the style's name.
    bool OwnsStyleName(IStyle* style) const;
    // The frame record (own styles and geometry), then the block record.
    void Serialize(Korv::CArchive& ar) override;

protected:
    void SerializeFrameRecord(Korv::CArchive& ar);

private:
    using CFrameSource = CNotifySourceImpl<INotifySource<IFrameNotification>>;

    Korv::CPtr<IStyleCollection> m_styles;
    CFramePosition m_position{};
    CFrameSize m_size{};
    CFrameMargins m_margins{};
};
} // namespace Text
