// A named set of formats in one style collection, with an optional base style (effective formats
// are computed along the base chain) and next style (what the paragraph after one of this style
// takes). A base link that would close a cycle is refused; the walks stop at a style already
// passed besides.
//
// Archive, inside a repeat-object operation: the owner collection (shared-object reference), the
// name, the display name, the base style reference, the own character and block formats, the next
// style reference, the named attributes.
#pragma once

#include "engine/attributedobjectimpl.h"
#include "engine/objectcollection.h"

#include <text/formats.h>
#include <text/style.h>

namespace Text
{
class CStyleCollection;

class TEXT_API CStyle : public virtual IStyle, public CAttributedObject
{
public:
    // Made by the registry for loading: no collection until the archive is read.
    CStyle() = default;
    CStyle(CStyleCollection* collection, const Korv::CUnicodeString& name);

    Korv::CUnicodeString GetName() const override { return m_name; }
    Korv::CUnicodeString GetDisplayName() const override { return m_displayName; }
    void SetDisplayName(const Korv::CUnicodeString& name) override;
    IStyle* GetBaseStyle() const override { return m_base.Get(); }
    void SetBaseStyle(IStyle* style) override;
    bool HasSameFormats(IStyle* other) const override;
    CCharFormat GetCharFormat(bool effective) const override;
    void SetCharFormat(const CCharFormat& format) override;
    CBlockFormat GetBlockFormat(bool effective) const override;
    void SetBlockFormat(const CBlockFormat& format) override;
    IStyle* GetNextStyle() const override { return m_next.Get(); }
    void SetNextStyle(IStyle* style) override;
    void Serialize(Korv::CArchive& ar) override;

    CStyleCollection* GetCollection() const { return m_collection; }
    void SetCollection(CStyleCollection* collection) { m_collection = collection; }
    // Fills a style made in the current repeat-object operation as the copy of this one: its
    // attributes duplicated, names, formats, and the copies of its base and next styles.
    void CopyToDuplicate(IStyle* target) const;
    // Clears both links without notifying anyone (a collection that goes away).
    void ClearLinksSilently();
    // Whether making base the base style of this one would close a cycle.
    bool WouldCloseBaseCycle(const IStyle* base) const;

private:
    CStyle* CheckLinkTarget(IStyle* style) const;
    void Changed();

    CStyleCollection* m_collection = nullptr;
    Korv::CUnicodeString m_name;
    Korv::CUnicodeString m_displayName;
    CCollectionRef<IStyle> m_base;
    CCharFormat m_charFormat;
    CBlockFormat m_blockFormat;
    CCollectionRef<IStyle> m_next;
};
} // namespace Text
