// The repeat-object collection: the context of one copy or archive operation of the engine.
//
// Inside one operation every shared object is written, read, duplicated or shared once, and
// every later meeting of the same object gives the same result, so that an object held from
// several places is still one object after the copy or after the archive is read back. The
// collection also carries what the objects' own code needs meanwhile (the target document, the
// version of the enclosing document archive) and writes attribute names once per archive.
//
// Use:
//   - Construct one on the stack for the operation; it becomes the thread's current collection
//     when the thread has none. A collection constructed while another is current (an operation
//     nested in another on the same thread) stays idle and forwards every call to the current
//     one, so the nested operation shares the outer maps and context. Set the target document
//     (and, for the document archive, the archive version) right after constructing it.
//   - Code that runs inside an operation reaches it with CRepeatObjectCollection::Current()
//     (internal error when there is none) or GetCurrent() (null when there is none).
//   - One collection either stores or loads; the first archive call fixes the direction and a
//     call of the other direction, or on an archive of the other direction, is an internal error.
//     Duplicating and sharing don't change the direction. An owner that stores and then loads
//     the stored bytes uses a new collection for each pass.
//
// Archive forms (all integers little-endian):
//   shared-object reference  int32 key (0: null), then, where the key occurs for the first time in
//                            the archive, the object by registered name (CArchive::WriteObject).
//                            Keys are a per-archive counter from 1, never addresses.
//   inline-object key        int32 key, written every time; the owner writes the object's data
//                            after it (RegisterStoredObject / RegisterLoadedObject).
//   name reference           compact integer: 2i+1 for a name not written before (i = the number
//                            of names written before it), followed by the name as a string;
//                            2i for the name written earlier with index i.
// Loading checks every key, index and nesting depth and raises ERR_BAD_ARCHIVE with the
// archive's name on bad data.
#pragma once

#include <text/api.h>

#include <korv/archive.h>
#include <korv/containers.h>
#include <korv/object.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Text
{
class ITextDocument;

class TEXT_API CRepeatObjectCollection
{
public:
    enum TState
    {
        stateIdle = 0,
        stateStoring = 1,
        stateLoading = 2
    };
    // Tag of the constructor that opens a collection of its own even inside another operation.
    enum TFresh
    {
        fresh
    };
    // Objects may nest this deep while they are read.
    static constexpr int maxReadDepth = 256;

    CRepeatObjectCollection();
    // Becomes the thread's current collection until it is destroyed, then the previous one is
    // current again. It starts with empty maps and takes over only the target document. Copies
    // and comparisons through serialization (Korv::DuplicateObject, Korv::IsEqualBySerialization)
    // run inside one of these.
    explicit CRepeatObjectCollection(TFresh);
    ~CRepeatObjectCollection();
    CRepeatObjectCollection(const CRepeatObjectCollection&) = delete;
    CRepeatObjectCollection& operator=(const CRepeatObjectCollection&) = delete;

    // The calling thread's current collection: null when no operation runs / internal error.
    static CRepeatObjectCollection* GetCurrent();
    static CRepeatObjectCollection& Current();

    // Context of the operation.
    int GetState() const;
    // Whether the operation is a copy or comparison through serialization.
    bool IsThroughSerialization() const;
    // Not held. Null is an internal error, and so is reading it before it is set.
    void SetTargetDocument(ITextDocument* document);
    ITextDocument* GetTargetDocument() const;
    bool HasTargetDocument() const;
    // The version of the enclosing document archive; 0 (the default) means none encloses the
    // operation, which readers treat as the newest layout.
    void SetArchiveVersion(int version);
    int GetArchiveVersion() const;
    // When set, DuplicateOnce copies text attributes of other libraries (not the engine's own
    // attribute objects, CAttributedObject) through Korv::DuplicateObject instead of their own Duplicate.
    void SetCopyForeignAttributes(bool on);
    bool GetCopyForeignAttributes() const;

    // Duplicating and sharing: one result per source object per operation.
    // The result recorded for the source, or null. No reference is added.
    Korv::IObject* FindDuplicate(const Korv::IObject* source) const;
    // Records (or replaces) the result for the source; holds the source and the copy.
    void SetDuplicate(Korv::IObject* source, Korv::IObject* copy);
    // SetDuplicate, and the source joins the pending sources (aux bodies whose copies the
    // operation's owner still has to place in the target document).
    void AddDuplicate(Korv::IObject* source, Korv::IObject* copy);
    // The copy of the object for this operation (null for null): a text attribute's own
    // Duplicate, any other object's copy through serialization.
    Korv::CPtr<Korv::IObject> DuplicateOnce(Korv::IObject* object);
    // The object to use where it is carried along without copying: a text attribute's Share,
    // any other object itself.
    Korv::CPtr<Korv::IObject> ShareOnce(Korv::IObject* object);
    // The pending sources in the order they were added; the set is emptied.
    Korv::CArray<Korv::CPtr<Korv::IObject>> TakePendingSources();
    int GetPendingSourceCount() const;

    // Archiving shared objects.
    // Writes a shared-object reference; the object is written in full at its first meeting.
    void WriteObject(Korv::CArchive& ar, const Korv::IObject* object);
    // Reads one; every reference to one key gives the same object.
    Korv::CPtr<Korv::IObject> ReadObject(Korv::CArchive& ar);
    // The key that WriteObject uses for the object (assigned now when it has none), for owners
    // that announce objects before they write them (the document's aux bodies).
    int GetStoreKey(Korv::CArchive& ar, const Korv::IObject* object);
    // The inline-object key of an object whose owner archives its data in place, so that
    // references to it elsewhere in the archive resolve to it.
    void RegisterStoredObject(Korv::CArchive& ar, Korv::IObject* object);
    void RegisterLoadedObject(Korv::CArchive& ar, Korv::IObject* object);
    // Called by an object's Serialize while ReadObject reads it, before it reads its content:
    // references back to it from inside its content then resolve to it. (The top object of a
    // copy through serialization is read straight from the archive and has nothing to bind.)
    void SetObjectBeingRead(Korv::IObject* object);
    // The keys of the document's aux bodies in collection order, as the document archive read
    // them; IndexOfKeyBeingRead gives the innermost object being read its index there (-1 for the
    // top object of a copy through serialization, which has no key).
    void SetAnnouncedOrder(const Korv::CArray<int>& keys);
    int IndexOfKeyBeingRead() const;

    // Attribute names, written once per archive as an 8-bit string (ASCII, or UTF-8 for a name
    // with characters above U+007F), then referred to by index. Readers of per-character
    // attributes pass the name read through CAttributeNameTable::Intern.
    void WriteName(Korv::CArchive& ar, const Korv::CUnicodeString& name);
    Korv::CUnicodeString ReadName(Korv::CArchive& ar);

private:
    CRepeatObjectCollection& Effective();
    const CRepeatObjectCollection& Effective() const;
    void BeginStoring(const Korv::CArchive& ar);
    void BeginLoading(const Korv::CArchive& ar);
    struct CStoredObject
    {
        Korv::CPtr<Korv::IObject> object; // held so that its address stays unique
        int key = 0;
        bool written = false;
    };
    // The object's entry, given the next key the first time.
    CStoredObject& EntryFor(const Korv::IObject* object);
    int KeyFor(const Korv::IObject* object) { return EntryFor(object).key; }
    bool IsBeingRead(int key) const;

    struct CReadFrame
    {
        int key;
        const Korv::CArchive* archive;
    };
    struct CDuplicate
    {
        Korv::CPtr<Korv::IObject> source;
        Korv::CPtr<Korv::IObject> copy;
    };

    CRepeatObjectCollection* m_outer = nullptr;    // the current collection this one forwards to
    CRepeatObjectCollection* m_previous = nullptr; // restored when a fresh collection ends
    bool m_fresh = false;

    int m_state = stateIdle;
    ITextDocument* m_targetDocument = nullptr;
    int m_archiveVersion = 0;
    bool m_copyForeignAttributes = false;

    std::unordered_map<const Korv::IObject*, CStoredObject> m_stored;
    int m_lastKey = 0;
    std::unordered_map<int, Korv::CPtr<Korv::IObject>> m_loaded;
    std::vector<CReadFrame> m_readStack;
    Korv::CArray<int> m_announcedOrder;
    std::unordered_map<const Korv::IObject*, CDuplicate> m_duplicates;
    std::vector<Korv::CPtr<Korv::IObject>> m_pending;
    std::unordered_set<const Korv::IObject*> m_pendingSet;
    std::unordered_map<Korv::CUnicodeString, int> m_writtenNames;
    std::vector<Korv::CUnicodeString> m_readNames;
};

// A shared-object reference through the current collection (internal error when none): stores
// the pointer, or replaces it by the object read.
TEXT_API void SerializeSharedObject(Korv::CPtr<Korv::IObject>& object, Korv::CArchive& ar);

// The typed form, for style, block and other typed references: an object read that is not a T
// raises ERR_BAD_ARCHIVE.
template <class T> void SerializeSharedObject(Korv::CPtr<T>& object, Korv::CArchive& ar)
{
    CRepeatObjectCollection& collection = CRepeatObjectCollection::Current();
    if (ar.IsStoring())
    {
        collection.WriteObject(ar, object.Get());
        return;
    }
    Korv::CPtr<Korv::IObject> read = collection.ReadObject(ar);
    T* typed = dynamic_cast<T*>(read.Get());
    if (read && !typed)
        ar.BadArchive();
    object = typed;
}

// Opens a fresh collection for Korv::DuplicateObject and Korv::IsEqualBySerialization; installed
// at the library's start-up.
void InstallSerializationScope();
void RemoveSerializationScope();
} // namespace Text
