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
#include <cstdint>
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
        friend bool operator==(const CBagName& a, const CBagName& b) { return a.m_name == b.m_name; }
        friend bool operator<(const CBagName& a, const CBagName& b) { return a.Get() < b.Get(); }

    private:
        const Korv::CUnicodeString* m_name;
    };

    // Blocks carry a few attributes each: the entries sit in the bag's own heap block, right
    // behind its header and sized to what it holds, so that a cell's one or two attributes cost
    // one allocation and no spare room. A bag that only carries the owner's extension holds none.
    class CBag
    {
    public:
        using value_type = std::pair<CBagName, CNamedCollectionRef>;
        using iterator = value_type*;
        using const_iterator = const value_type*;

        CBag() = default;
        CBag(const CBag&) = delete;
        CBag& operator=(const CBag&) = delete;
        ~CBag() { clear(); }

        iterator begin() { return reinterpret_cast<value_type*>(this + 1); }
        iterator end() { return begin() + m_size; }
        const_iterator begin() const { return reinterpret_cast<const value_type*>(this + 1); }
        const_iterator end() const { return begin() + m_size; }
        size_t size() const { return m_size; }
        bool IsFull() const { return m_size == m_capacity; }
        const_iterator find(const Korv::CUnicodeString& name) const;
        // Names in a bag are table entries: an entry is found by its address.
        void erase(const CBagName& name);
        void erase(const Korv::CUnicodeString& name);
        // The name is not in the bag, and the bag is not full.
        void emplace(const CBagName& name, CNamedCollectionRef&& holder);
        void clear();

        // Set while a walk that makes the registrations follow the document is in this bag; bags
        // may hold each other in a ring, and each is visited once.
        bool IsFollowing() const { return m_following != 0; }
        void SetFollowing(bool following) { m_following = following ? 1 : 0; }
        std::unique_ptr<CAttributeBagExtension> Extension;

        struct CDelete
        {
            void operator()(CBag* bag) const;
        };
        using CHolder = std::unique_ptr<CBag, CDelete>;
        // An empty bag with room for the entries.
        static CHolder Make(int capacity);
        // The bag's entries, mark and extension moved into a new bag with room for one entry more.
        static CHolder Grown(CHolder& bag);

    private:
        void RemoveAt(size_t index);

        std::uint32_t m_size = 0;
        std::uint32_t m_capacity : 31 = 0;
        std::uint32_t m_following : 1 = 0;
    };
    static_assert(sizeof(CBag) % alignof(CBag::value_type) == 0, "the entries follow the header");
    // Most blocks carry no attribute, so the bag is made with the first.
    const CBag& Bag() const;
    CBag& MutableBag();
    // The name is not in the bag.
    void AddEntry(const CBagName& name, CNamedCollectionRef&& holder);
    void Erase(const Korv::CUnicodeString& name)
    {
        if (m_attributes)
            m_attributes->erase(name);
    }
    void Erase(const CBagName& name)
    {
        if (m_attributes)
            m_attributes->erase(name);
    }

    CBag::CHolder m_attributes;
    ITextDocument* m_attributeDocument = nullptr;
};
} // namespace Text
