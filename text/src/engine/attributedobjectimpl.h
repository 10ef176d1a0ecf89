// The named attribute bag mixed into blocks, documents, styles and attribute objects.
//
// Names are stored as the caller passes them and compared exactly. While the owner belongs to a
// document, named text attributes among the values are registered in the document's named
// collection; the owner calls AttachToDocument / DetachFromDocument when it enters or leaves one.
//
// Archive: int32 count, then per attribute its name (string form) and its value as a shared-object
// reference (null allowed). Loaded values are held unregistered until the owner is attached.
#pragma once

#include "engine/objectcollection.h"

#include <text/api.h>
#include <text/attributedobject.h>

#include <korv/fastarray.h>
#include <korv/object.h>
#include <korv/string.h>

#include <functional>
#include <memory>
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Text
{
class ITextDocument;

// The named collection of an engine document; null for null. Another implementation is an
// internal error.
TEXT_API CNamedObjectCollection* GetNamedCollection(ITextDocument* document);

// What an owner keeps in its attribute bag's record beside the attributes: its own seldom-used
// parts, so that they and the attributes cost the owner one pointer together.
class TEXT_API CAttributeBagExtension
{
public:
    virtual ~CAttributeBagExtension();
};

class TEXT_API CAttributedObject : public virtual IAttributedObject
{
public:
    explicit CAttributedObject(ITextDocument* document = nullptr) : m_attributeDocument(document) {}
    CAttributedObject(const CAttributedObject&) = delete;
    CAttributedObject& operator=(const CAttributedObject&) = delete;

    Korv::IObject* GetAttribute(const Korv::CUnicodeString& name) const override;
    void SetAttribute(const Korv::CUnicodeString& name, Korv::IObject* value) override;
    void Serialize(Korv::CArchive& ar) override;

    // A named text attribute whose name the owner's document already knows.
    bool IsNameTaken(Korv::IObject* value) const;
    // The registrations of all values (and of values nested in them) follow the document pointer.
    void AttachToDocument();
    void DetachFromDocument();
    // Every attribute copied into the target, within the current repeat-object operation.
    void DuplicateAttributesTo(CAttributedObject& target) const;
    void ShareAttributesTo(CAttributedObject& target) const;

    ITextDocument* GetAttributeDocument() const { return m_attributeDocument; }
    void SetAttributeDocument(ITextDocument* document) { m_attributeDocument = document; }
    int GetAttributeCount() const { return m_attributes ? static_cast<int>(m_attributes->size()) : 0; }
    void ForEachAttribute(const std::function<void(const Korv::CUnicodeString&, Korv::IObject*)>& f) const;
    // The owner's extension stays.
    void RemoveAllAttributes();

protected:
    // The owner's extension, or null.
    CAttributeBagExtension* GetBagExtension() const { return m_attributes ? m_attributes->Extension.get() : nullptr; }
    // Kept until the owner goes.
    CAttributeBagExtension& SetBagExtension(std::unique_ptr<CAttributeBagExtension> extension)
    {
        CBag& bag = MutableBag();
        bag.Extension = std::move(extension);
        return *bag.Extension;
    }

private:
    void CopyAttributesTo(CAttributedObject& target, bool duplicate) const;
    // Bags may hold each other in a ring: each is visited once. The mark is kept in the bag itself,
    // so that it costs no memory and a detach in a destructor cannot fail for want of it.
    void FollowDocument(bool attach);
    void ClearFollowMarks();

    // A name in a bag: the attribute-name table's entry, so that the thousands of cells of an
    // import that carry the same few names keep no copy of them each.
    class CBagName
    {
    public:
        explicit CBagName(const Korv::CUnicodeString& name);
        operator const Korv::CUnicodeString&() const { return *m_name; }
        const Korv::CUnicodeString& Get() const { return *m_name; }
        friend bool operator<(const CBagName& a, const CBagName& b) { return a.Get() < b.Get(); }

    private:
        const Korv::CUnicodeString* m_name;
    };

    // Blocks carry a few attributes each, so a short list searched in order costs less than a
    // hash table per block.
    class CBag
    {
    public:
        using value_type = std::pair<CBagName, CNamedCollectionRef>;
        using iterator = value_type*;
        using const_iterator = const value_type*;

        iterator begin() { return m_entries.begin(); }
        iterator end() { return m_entries.end(); }
        const_iterator begin() const { return m_entries.begin(); }
        const_iterator end() const { return m_entries.end(); }
        size_t size() const { return static_cast<size_t>(m_entries.GetSize()); }
        const_iterator find(const Korv::CUnicodeString& name) const
        {
            return std::find_if(begin(), end(), [&](const value_type& entry) { return entry.first.Get() == name; });
        }
        void erase(const Korv::CUnicodeString& name)
        {
            const auto found = find(name);
            if (found != end())
                m_entries.RemoveAt(static_cast<int>(found - begin()));
        }
        // The name is not in the bag.
        void emplace(const Korv::CUnicodeString& name, CNamedCollectionRef&& holder)
        {
            m_entries.Add(value_type(CBagName(name), std::move(holder)));
        }
        void emplace(const CBagName& name, CNamedCollectionRef&& holder) { m_entries.Add(value_type(name, std::move(holder))); }
        void clear() { m_entries.RemoveAll(); }

        // Set while a walk that makes the registrations follow the document is in this bag; bags
        // may hold each other in a ring, and each is visited once.
        bool Following = false;
        std::unique_ptr<CAttributeBagExtension> Extension;

    private:
        // The first entry lives in the bag itself: one heap block for a block's usual one attribute.
        Korv::CFastArray<value_type, 1> m_entries;
    };
    // Most blocks carry no attribute, so the bag is made with the first.
    const CBag& Bag() const;
    CBag& MutableBag();
    void Erase(const Korv::CUnicodeString& name)
    {
        if (m_attributes)
            m_attributes->erase(name);
    }

    std::unique_ptr<CBag> m_attributes;
    ITextDocument* m_attributeDocument = nullptr;
};
} // namespace Text
