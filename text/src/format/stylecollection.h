// The named styles of one frame. The collection is the only place where styles are made; it keys
// them by name and tells its listeners when a style is added, deleted or changed. It has no
// registered name: its frame archives it in place.
//
// Archive, inside a repeat-object operation: its inline-object key, an int32 count, then per
// entry the name and the style as a shared-object reference.
#pragma once

#include "engine/objectcollection.h"
#include "tools/notifyimpl.h"

#include <text/style.h>

#include <unordered_map>

namespace Text
{
class CStyle;

class TEXT_API CStyleCollection : public virtual IStyleCollection,
                                  public CNotifySourceImpl<INotifySource<IStyleCollectionNotification>>,
                                  public CGenericNotifySourceImpl
{
public:
    using CStyleMap = std::unordered_map<Korv::CUnicodeString, CCollectionRef<IStyle>>;

    CStyleCollection() = default;
    ~CStyleCollection() override;

    // Both listener sources, side by side.
    using CNotifySourceImpl<INotifySource<IStyleCollectionNotification>>::AddListener;
    using CNotifySourceImpl<INotifySource<IStyleCollectionNotification>>::RemoveListener;
    using CGenericNotifySourceImpl::AddListener;
    using CGenericNotifySourceImpl::RemoveListener;

    void GetStyles(Korv::CArray<Korv::CPtr<IStyle>>& styles) override;
    void GetConstStyles(Korv::CArray<Korv::CPtr<const IStyle>>& styles) const override;
    IStyle* FindStyle(const Korv::CUnicodeString& name) const override;
    IStyle* GetStyle(const Korv::CUnicodeString& name) const override;
    IStyle* CreateStyle(const Korv::CUnicodeString& name) override;
    void DeleteStyle(const Korv::CUnicodeString& name) override;
    void Serialize(Korv::CArchive& ar) override;

    // Adopts the styles of a collection that is being dissolved; a name listed here keeps its
    // style.
    void MergeFrom(const CStyleMap& other);
    const CStyleMap& GetStyleMap() const { return m_styles; }
    // Clears the base and next links of every style, notifying as the setters do.
    void UnlinkStyles();
    // Every style leaves the collection, without notification (a body's simplification).
    void RemoveAllStylesSilently() { m_styles.clear(); }
    void ClearStyleAttributes();

    void FireStyleChanged(IStyle* style);

private:
    void Fire(void (IStyleCollectionNotification::*operation)(IStyleCollection*, IStyle*), IStyle* style);

    CStyleMap m_styles;
};
} // namespace Text
