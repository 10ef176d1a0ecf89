/*
 * Keeps track of objects over a whole operation, so that a copied object is copied once and an
 * archived one is written once and then named by its key. The collection in force is found through
 * a thread-local pointer. One opened by default joins the collection already open and forwards to
 * it through Effective, while a fresh one stands apart and puts the previous one back when it
 * ends. Storing gives each new object the next number as its key, with 0 for null, and names have
 * a numbering of their own; loading therefore has to follow the order of writing. One collection
 * either stores or loads, not both.
 */
#include "engine/repeatobjectcollection.h"
#include "engine/attributedobjectimpl.h"

#include <text/textattribute.h>

#include <korv/utf8.h>

#include <memory>
#include <string>

namespace Text
{
namespace
{
// Each thread has its own pointer, so operations on different threads do not join each other.
thread_local CRepeatObjectCollection* currentCollection = nullptr;

// Pops the read stack however the read ends.
template <class Stack> class CPopGuard
{
public:
    explicit CPopGuard(Stack& stack) : m_stack(stack) {}
    ~CPopGuard() { m_stack.pop_back(); }
    CPopGuard(const CPopGuard&) = delete;
    CPopGuard& operator=(const CPopGuard&) = delete;

private:
    Stack& m_stack;
};
} // namespace

// When it joins, the outer collection must outlive this one, because calls are forwarded to it.
CRepeatObjectCollection::CRepeatObjectCollection()
{
    if (currentCollection)
        m_outer = currentCollection;
    else
        currentCollection = this;
}

// Takes over the target document and nothing else, so keys and copies of a nested serialization do
// not mix with those of the operation around it.
CRepeatObjectCollection::CRepeatObjectCollection(TFresh) : m_previous(currentCollection), m_fresh(true)
{
    if (m_previous && m_previous->HasTargetDocument())
        m_targetDocument = m_previous->GetTargetDocument();
    currentCollection = this;
}

// A joined collection is not the current one, so its end changes nothing. Fresh ones must end in
// the reverse order of opening, or the pointer is not put back.
CRepeatObjectCollection::~CRepeatObjectCollection()
{
    if (currentCollection == this)
        currentCollection = m_fresh ? m_previous : nullptr;
}

CRepeatObjectCollection* CRepeatObjectCollection::GetCurrent()
{
    return currentCollection;
}

CRepeatObjectCollection& CRepeatObjectCollection::Current()
{
    if (!currentCollection)
        KORV_INTERNAL_ERROR();
    return *currentCollection;
}

// One step is enough: a joined collection never becomes current, so m_outer points to one that has
// no outer itself.
CRepeatObjectCollection& CRepeatObjectCollection::Effective()
{
    return m_outer ? *m_outer : *this;
}

const CRepeatObjectCollection& CRepeatObjectCollection::Effective() const
{
    return m_outer ? *m_outer : *this;
}

int CRepeatObjectCollection::GetState() const
{
    return Effective().m_state;
}

bool CRepeatObjectCollection::IsThroughSerialization() const
{
    return Effective().m_fresh;
}

void CRepeatObjectCollection::SetTargetDocument(ITextDocument* document)
{
    KORV_ASSERT(document);
    Effective().m_targetDocument = document;
}

// Asserts that a target is set; code that may run without one asks HasTargetDocument first.
ITextDocument* CRepeatObjectCollection::GetTargetDocument() const
{
    ITextDocument* document = Effective().m_targetDocument;
    KORV_ASSERT(document);
    return document;
}

bool CRepeatObjectCollection::HasTargetDocument() const
{
    return Effective().m_targetDocument != nullptr;
}

void CRepeatObjectCollection::SetArchiveVersion(int version)
{
    Effective().m_archiveVersion = version;
}

int CRepeatObjectCollection::GetArchiveVersion() const
{
    return Effective().m_archiveVersion;
}

void CRepeatObjectCollection::SetCopyForeignAttributes(bool on)
{
    Effective().m_copyForeignAttributes = on;
}

bool CRepeatObjectCollection::GetCopyForeignAttributes() const
{
    return Effective().m_copyForeignAttributes;
}

// Duplicating and sharing.

Korv::IObject* CRepeatObjectCollection::FindDuplicate(const Korv::IObject* source) const
{
    const CRepeatObjectCollection& c = Effective();
    auto it = c.m_duplicates.find(source);
    // Null means either no entry or an entry with a null copy; DuplicateOnce and ShareOnce treat
    // both as not found.
    return it == c.m_duplicates.end() ? nullptr : it->second.copy.Get();
}

void CRepeatObjectCollection::SetDuplicate(Korv::IObject* source, Korv::IObject* copy)
{
    KORV_ASSERT(source);
    CRepeatObjectCollection& c = Effective();
    // The table is keyed by address, so a source has to stay alive for as long as its entry is
    // used.
    CDuplicate& entry = c.m_duplicates[source];
    entry.source = source;
    entry.copy = copy;
}

void CRepeatObjectCollection::AddDuplicate(Korv::IObject* source, Korv::IObject* copy)
{
    KORV_ASSERT(source);
    CRepeatObjectCollection& c = Effective();
    // The set lets a source into the pending list once, in order of first arrival, while the copy
    // below is replaced on each call.
    if (c.m_pendingSet.insert(source).second)
    {
        try
        {
            c.m_pending.emplace_back(source);
        }
        catch (...)
        {
            // Keeps set and list in step: a source left in the set alone would be turned away next
            // time and never reach the list.
            c.m_pendingSet.erase(source);
            throw;
        }
    }
    c.SetDuplicate(source, copy);
}

Korv::CPtr<Korv::IObject> CRepeatObjectCollection::DuplicateOnce(Korv::IObject* object)
{
    if (!object)
        return nullptr;
    CRepeatObjectCollection& c = Effective();
    if (Korv::IObject* found = c.FindDuplicate(object))
        return found;
    Korv::CPtr<Korv::IObject> copy;
    auto* attribute = dynamic_cast<ITextAttribute*>(object);
    // With the switch on, an attribute that is not a CAttributedObject is copied by the general
    // DuplicateObject instead of its own Duplicate. A CAttributedObject that is an attribute uses
    // its own in either case.
    bool foreign = c.m_copyForeignAttributes && !dynamic_cast<CAttributedObject*>(object);
    if (!attribute || foreign)
        copy = Korv::DuplicateObject(object);
    else
        copy = attribute->Duplicate();
    c.SetDuplicate(object, copy.Get());
    return copy;
}

// Shares its table with DuplicateOnce, so whichever handles an object first decides what both
// return for it afterwards.
Korv::CPtr<Korv::IObject> CRepeatObjectCollection::ShareOnce(Korv::IObject* object)
{
    if (!object)
        return nullptr;
    CRepeatObjectCollection& c = Effective();
    if (Korv::IObject* found = c.FindDuplicate(object))
        return found;
    Korv::CPtr<Korv::IObject> shared;
    if (auto* attribute = dynamic_cast<ITextAttribute*>(object))
        shared = attribute->Share();
    else
        shared = object;
    c.SetDuplicate(object, shared.Get());
    return shared;
}

Korv::CArray<Korv::CPtr<Korv::IObject>> CRepeatObjectCollection::TakePendingSources()
{
    CRepeatObjectCollection& c = Effective();
    Korv::CArray<Korv::CPtr<Korv::IObject>> sources;
    sources.Std() = std::move(c.m_pending);
    // A moved-from container is not promised to be empty, so it is cleared. Clearing the set lets
    // the same source become pending again.
    c.m_pending.clear();
    c.m_pendingSet.clear();
    return sources;
}

int CRepeatObjectCollection::GetPendingSourceCount() const
{
    return static_cast<int>(Effective().m_pending.size());
}

// Archiving.

void CRepeatObjectCollection::BeginStoring(const Korv::CArchive& ar)
{
    // Reads the state of this very object, so it has to be called on the effective collection. The
    // first call fixes the direction, and a later one for loading trips the assertion.
    KORV_ASSERT(m_state != stateLoading && ar.IsStoring());
    m_state = stateStoring;
}

void CRepeatObjectCollection::BeginLoading(const Korv::CArchive& ar)
{
    KORV_ASSERT(m_state != stateStoring && ar.IsLoading());
    m_state = stateLoading;
}

// An object gets its key at first sight, which may be before its data is written; the written flag
// tracks the data separately.
CRepeatObjectCollection::CStoredObject& CRepeatObjectCollection::EntryFor(const Korv::IObject* object)
{
    auto it = m_stored.find(object);
    if (it != m_stored.end())
        return it->second;
    // Stops before the increment below could overflow; keys are archived as 32-bit integers.
    KORV_ASSERT(m_lastKey < INT32_MAX);
    CStoredObject& entry = m_stored[object];
    entry.object = const_cast<Korv::IObject*>(object);
    entry.key = ++m_lastKey;
    return entry;
}

// If A has key 7 and B key 8, writing A, B, A, null puts out 7 with A's data, 8 with B's data,
// then a bare 7 and a 0.
void CRepeatObjectCollection::WriteObject(Korv::CArchive& ar, const Korv::IObject* object)
{
    CRepeatObjectCollection& c = Effective();
    c.BeginStoring(ar);
    if (!object)
    {
        ar << std::int32_t(0);
        return;
    }
    // One look-up: an archive of a large sheet refers to hundreds of thousands of objects.
    CStoredObject& entry = c.EntryFor(object);
    ar << std::int32_t(entry.key);
    if (entry.written)
        return;
    // Marked before the content is written: a reference back to it from inside is a bare key.
    entry.written = true;
    // Writing the content can lead back into this method for objects inside it, so the entry is
    // not touched after this.
    ar.WriteObject(object);
}

// A plain search will do, since ReadObject limits the depth of the stack to maxReadDepth.
bool CRepeatObjectCollection::IsBeingRead(int key) const
{
    for (const CReadFrame& frame : m_readStack)
        if (frame.key == key)
            return true;
    return false;
}

Korv::CPtr<Korv::IObject> CRepeatObjectCollection::ReadObject(Korv::CArchive& ar)
{
    CRepeatObjectCollection& c = Effective();
    c.BeginLoading(ar);
    std::int32_t key = 0;
    ar >> key;
    if (key == 0)
        return nullptr;
    auto it = c.m_loaded.find(key);
    // The object found may still be in the middle of its own read, bound early by
    // SetObjectBeingRead, so its content may be incomplete.
    if (it != c.m_loaded.end())
        return it->second;
    // A reference back to an object whose reading has not bound it, or nesting beyond the
    // limit, can only come from a damaged archive.
    if (c.IsBeingRead(key) || static_cast<int>(c.m_readStack.size()) >= maxReadDepth)
        ar.BadArchive();
    // Pushed before the guard exists, so a push that throws is not followed by a pop.
    c.m_readStack.push_back({key, &ar});
    Korv::CPtr<Korv::IObject> object;
    {
        CPopGuard pop(c.m_readStack);
        object = ar.ReadObject();
    }
    if (!object)
        ar.BadArchive(); // a non-zero key stands for an object
    // Replaces an early binding from SetObjectBeingRead with the object the read returned.
    c.m_loaded[key] = object;
    return object;
}

// Puts nothing into the archive: the caller receives the number, 0 for null, and decides where it
// goes.
int CRepeatObjectCollection::GetStoreKey(Korv::CArchive& ar, const Korv::IObject* object)
{
    CRepeatObjectCollection& c = Effective();
    c.BeginStoring(ar);
    return object ? c.KeyFor(object) : 0;
}

// Pairs with RegisterLoadedObject, which reads this key and binds it to an object its owner
// already has.
void CRepeatObjectCollection::RegisterStoredObject(Korv::CArchive& ar, Korv::IObject* object)
{
    KORV_ASSERT(object);
    CRepeatObjectCollection& c = Effective();
    c.BeginStoring(ar);
    int key = c.KeyFor(object);
    // The owner writes the data in place, so a later reference is a bare key.
    c.m_stored[object].written = true;
    ar << std::int32_t(key);
}

void CRepeatObjectCollection::RegisterLoadedObject(Korv::CArchive& ar, Korv::IObject* object)
{
    KORV_ASSERT(object);
    CRepeatObjectCollection& c = Effective();
    c.BeginLoading(ar);
    std::int32_t key = 0;
    ar >> key;
    if (key != 0)
        c.m_loaded.emplace(key, object); // a key bound before keeps its first binding
}

// Meant to be called from inside an object's read: it binds the innermost key early, so a
// reference back is found in m_loaded before ReadObject asks whether that key is being read.
void CRepeatObjectCollection::SetObjectBeingRead(Korv::IObject* object)
{
    KORV_ASSERT(object);
    CRepeatObjectCollection& c = Effective();
    // A copy through serialization reads its top object straight from the archive: it has no
    // key, so nothing can refer back to it.
    if (c.m_fresh && c.m_readStack.empty())
        return;
    KORV_ASSERT(!c.m_readStack.empty());
    c.m_loaded[c.m_readStack.back().key] = object;
}

void CRepeatObjectCollection::SetAnnouncedOrder(const Korv::CArray<int>& keys)
{
    Effective().m_announcedOrder = keys;
}

// With 5, 9, 7 announced and 9 being read, the result is 1. The top object of a copy through
// serialization has no key and gives -1.
int CRepeatObjectCollection::IndexOfKeyBeingRead() const
{
    const CRepeatObjectCollection& c = Effective();
    if (c.m_fresh && c.m_readStack.empty())
        return -1;
    KORV_ASSERT(!c.m_readStack.empty());
    const CReadFrame& frame = c.m_readStack.back();
    int index = c.m_announcedOrder.Find(frame.key);
    if (index < 0)
        frame.archive->BadArchive(); // the archive announced other keys than it holds
    return index;
}

// The low bit tells a new name from a known one. The first name goes out as 1 and its bytes, the
// second as 3 and its bytes, and the first again as a bare 0.
void CRepeatObjectCollection::WriteName(Korv::CArchive& ar, const Korv::CUnicodeString& name)
{
    CRepeatObjectCollection& c = Effective();
    c.BeginStoring(ar);
    auto it = c.m_writtenNames.find(name);
    if (it != c.m_writtenNames.end())
    {
        ar.WriteSmallValue(it->second);
        return;
    }
    int index = static_cast<int>(c.m_writtenNames.size());
    // Keeps 2 * index + 1 within the range of an int.
    KORV_ASSERT(index < INT32_MAX / 2);
    // The name as an 8-bit string: byte for byte when it is ASCII, as every name of the original
    // layout is, and in UTF-8 otherwise (XML element names may need it), which the original
    // layout never holds, so a reader knows the form from the bytes alone.
    std::string bytes;
    if (Korv::Utf16ToUtf8Strict(name.Std(), bytes) != name.Std().size())
        KORV_INTERNAL_ERROR(); // an unpaired surrogate has no form to archive
    c.m_writtenNames.emplace(name, 2 * index);
    ar.WriteSmallValue(2 * index + 1);
    ar << Korv::CString(std::move(bytes));
}

Korv::CUnicodeString CRepeatObjectCollection::ReadName(Korv::CArchive& ar)
{
    CRepeatObjectCollection& c = Effective();
    c.BeginLoading(ar);
    int v = ar.ReadSmallValue();
    int known = static_cast<int>(c.m_readNames.size());
    // A negative even value would pass the test against known below and then index outside the
    // array.
    if (v < 0)
        ar.BadArchive();
    if ((v & 1) == 0)
    {
        if ((v >> 1) >= known)
            ar.BadArchive();
        return c.m_readNames[static_cast<size_t>(v >> 1)];
    }
    // A new name must carry exactly the next index: with two names known, only 5 brings a new one,
    // and only 0 and 2 refer back.
    if ((v >> 1) != known)
        ar.BadArchive();
    // ASCII bytes read as themselves; a byte above 0x7F means UTF-8 (see WriteName).
    Korv::CString bytes;
    ar >> bytes;
    std::u16string units;
    if (Korv::Utf8ToUtf16Strict(bytes.Std(), units) != bytes.Std().size())
        ar.BadArchive();
    Korv::CUnicodeString name(std::move(units));
    c.m_readNames.push_back(name);
    return name;
}

// Needs an open collection on this thread; Current raises an internal error without one.
void SerializeSharedObject(Korv::CPtr<Korv::IObject>& object, Korv::CArchive& ar)
{
    CRepeatObjectCollection& collection = CRepeatObjectCollection::Current();
    if (ar.IsStoring())
        collection.WriteObject(ar, object.Get());
    else
        object = collection.ReadObject(ar);
}

void InstallSerializationScope()
{
    Korv::SetSerializationScopeFactory(
        []
        {
            // The shared pointer to void still destroys the collection by its real type, so the
            // previous collection comes back when the last holder lets go.
            return std::static_pointer_cast<void>(
                std::make_shared<CRepeatObjectCollection>(CRepeatObjectCollection::fresh));
        });
}

void RemoveSerializationScope()
{
    Korv::SetSerializationScopeFactory(nullptr);
}
} // namespace Text
