/*
 * Keeps a frame's geometry and its optional style collection. The setters store a changed value
 * before notifying, so a listener that reads the frame back sees the new one. CopyContentTo builds
 * a copy in steps: geometry, styles, then the base block's share.
 */
#include "engine/frameimpl.h"

#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"
#include "format/stylecollection.h"

namespace Text
{
CFrame::~CFrame()
{
    m_styles.Reset();
}

void CFrame::CreateStyleCollection()
{
    m_styles = Korv::CPtr<IStyleCollection>(new CStyleCollection());
}

void CFrame::CopyFromDocument(ITextDocument* source)
{
    // The frame must already belong to a document and have no children yet.
    KORV_ASSERT(GetDocument() && !GetFirstChild());
    CTextDocument::FromInterface(GetDocument()).CopyBodyIntoFrame(source, this);
}

void CFrame::SetPosition(const CFramePosition& position)
{
    // An equal value ends here, so a listener that sets the same position again causes no endless
    // notification.
    if (position == m_position)
        return;
    m_position = position;
    CFrameSource::Notify(&IFrameNotification::OnPositionChanged, static_cast<IFrame*>(this));
}

void CFrame::SetSize(const CFrameSize& size)
{
    if (size == m_size)
        return;
    m_size = size;
    CFrameSource::Notify(&IFrameNotification::OnSizeChanged, static_cast<IFrame*>(this));
}

void CFrame::SetMargins(const CFrameMargins& margins)
{
    if (margins == m_margins)
        return;
    m_margins = margins;
    CFrameSource::Notify(&IFrameNotification::OnMarginsChanged, static_cast<IFrame*>(this));
}

IStyleCollection* CFrame::GetEnclosingStyleCollection() const
{
    return m_styles.Get();
}

bool CFrame::OwnsStyleName(IStyle* style) const
{
    // Compares names, not objects; a frame without a collection owns no name.
    return m_styles && m_styles->FindStyle(style->GetName());
}

bool CFrame::IsStyleDefined(IStyle* style) const
{
    return OwnsStyleName(style) || CBlock::IsStyleDefined(style);
}

Korv::CPtr<CBlock> CFrame::CreateEmpty(int) const
{
    return Korv::CPtr<CBlock>(new CFrame());
}

void CFrame::ImportStylesTo(CBlock* target) const
{
    Korv::CArray<Korv::CPtr<const IStyle>> styles;
    // Needs a collection; CopyContentTo tests for one before calling.
    m_styles->GetConstStyles(styles);
    for (int i = 0; i < styles.GetSize(); ++i)
        target->ImportStyle(const_cast<IStyle*>(styles[i].Get()));
}

void CFrame::CopyContentTo(CBlock* target, int flags) const
{
    auto* frame = dynamic_cast<CFrame*>(target);
    KORV_ASSERT(frame);
    // Written directly, so copying geometry notifies nobody.
    frame->m_position = m_position;
    frame->m_size = m_size;
    frame->m_margins = m_margins;
    if (m_styles)
    {
        // Created even for an empty source collection, so HasStyleCollection agrees on both
        // frames.
        frame->CreateStyleCollection();
        ImportStylesTo(frame);
    }
    CBlock::CopyContentTo(target, flags);
}
} // namespace Text
