// Aux bodies: bodies anchored at a block (made by IBlock::CreateAuxBody) or at a stretch of text
// of another body (made by the document). The document's aux-body collection lists and attaches
// each one while something holds it; its anchors hold no references.
#pragma once

#include "engine/bodyimpl.h"

namespace Text
{
class TEXT_API CAuxBody : public CBodyItem, public virtual IAuxBody
{
public:
    enum TAnchorKind
    {
        anchorBlock = 0,
        anchorText = 1
    };

    // For creation by name and duplication: no anchors, index -1.
    CAuxBody() = default;
    // Kind 0: anchored at the block; kind 1: the block is the body whose text carries the
    // anchors. The index is where the document's collection is to list it.
    CAuxBody(IBlock* anchor, int kind, int collectionIndex);

    IBlock* GetAnchorParagraph() const override { return m_anchorBlock; }
    Korv::CPtr<ITextRange> GetAnchorRange() override;

    bool IsAux() const override { return true; }
    IStyleCollection* GetEnclosingStyleCollection() const override;
    bool IsStyleDefined(IStyle* style) const override;
    IStyle* ImportStyle(IStyle* style) override;

    // The copy of this aux body in the current repeat-object operation, made once: content and
    // anchors mapped to their copies, which must exist already. Its children are copied by the
    // document's copying walk.
    Korv::CPtr<CAuxBody> DuplicateOnce();

    CBlock* GetAnchorBlock() const { return m_anchorBlock; }
    CBlock* GetAnchorRoot() const { return m_anchorRoot; }
    void SetAnchorBlock(CBlock* block) { m_anchorBlock = block; }
    // Taken once by the collection, which leaves -1.
    int TakeCollectionIndex() { return std::exchange(m_collectionIndex, -1); }
    void SetCollectionIndex(int index) { m_collectionIndex = index; }
    // The anchors, then the body's record.
    void Serialize(Korv::CArchive& ar) override;

private:
    // The block the style scope is asked through: the anchor block, else the anchor root.
    CBlock* ScopeBlock() const;

    CBlock* m_anchorBlock = nullptr;
    CBlock* m_anchorRoot = nullptr;
    int m_collectionIndex = -1;
};
} // namespace Text
