#include "tools/notifyimpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace Text;

namespace
{
class IChangeListener
{
public:
    virtual ~IChangeListener() = default;
    virtual void OnChanged(Korv::IObject* source, int what) = 0;
};

class CSource : public CNotifySourceImpl<INotifySource<IChangeListener>>
{
public:
    void Change(int what) { Notify(&IChangeListener::OnChanged, static_cast<Korv::IObject*>(this), what); }
};

// Records its calls in a shared log and runs an optional action while it is called.
class CListener : public IChangeListener
{
public:
    CListener(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    std::function<void()> action;
    void OnChanged(Korv::IObject*, int what) override
    {
        m_log.push_back(m_name + std::to_string(what));
        if (action)
            action();
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

using Log = std::vector<std::string>;

void AddListeners(CSource& source, std::initializer_list<CListener*> listeners)
{
    for (CListener* listener : listeners)
        source.AddListener(listener);
}

struct CWarnings
{
    int count = 0;
    Korv::WarningHook previous;
    CWarnings()
    {
        previous = Korv::SetWarningHook([this](const Korv::CException&) { ++count; });
    }
    ~CWarnings() { Korv::SetWarningHook(previous); }
};
} // namespace

TEST(NotifySource, CallsListenersInOrderAndRefusesDuplicates)
{
    Log log;
    CSource source;
    CListener a("a", log), b("b", log);
    source.Change(0); // no listeners
    source.AddListener(&a);
    source.AddListener(&b);
    EXPECT_THROW(source.AddListener(&a), Korv::CInternalError);
    source.RemoveListener(nullptr); // never added: ignored
    source.Change(1);
    EXPECT_EQ(log, (Log{"a1", "b1"}));
}

TEST(NotifySource, ListenersAddedOrRemovedWhileFiring)
{
    Log log;
    CSource source;
    CListener a("a", log), b("b", log), c("c", log), late("x", log);
    AddListeners(source, {&a, &b, &c});

    b.action = [&] { source.RemoveListener(&b); }; // removes itself
    source.Change(1);
    EXPECT_EQ(log, (Log{"a1", "b1", "c1"}));

    log.clear();
    a.action = [&] { source.RemoveListener(&c); }; // removes one still to come
    source.Change(2);
    EXPECT_EQ(log, (Log{"a2"}));

    log.clear();
    source.AddListener(&c);
    a.action = [&] { source.RemoveListener(&a); }; // removes itself as the first
    source.Change(3);
    EXPECT_EQ(log, (Log{"a3", "c3"}));

    log.clear();
    c.action = [&]
    {
        source.AddListener(&late); // not called by this notification
        c.action = nullptr;
    };
    source.Change(4);
    EXPECT_EQ(log, (Log{"c4"}));
    log.clear();
    source.Change(5);
    EXPECT_EQ(log, (Log{"x5", "c5"})); // landed before the listener that was being called
}

// The first listener removes itself, then adds another: the new one goes first, is left out of
// this walk, and the walk goes on with the listener that followed.
TEST(NotifySource, FirstListenerReplacingItselfWhileFiring)
{
    Log log;
    CSource source;
    CListener a("a", log), b("b", log), c("c", log), late("x", log);
    AddListeners(source, {&a, &b, &c});
    a.action = [&]
    {
        source.RemoveListener(&a);
        source.AddListener(&late);
    };
    source.Change(1);
    EXPECT_EQ(log, (Log{"a1", "b1", "c1"}));
    log.clear();
    source.Change(2);
    EXPECT_EQ(log, (Log{"x2", "b2", "c2"}));

    // The only listener does the same: the walk ends, the newcomer is called next time.
    Log alone;
    CSource single;
    CListener d("d", alone), e("e", alone);
    single.AddListener(&d);
    d.action = [&]
    {
        single.RemoveListener(&d);
        single.AddListener(&e);
    };
    single.Change(1);
    single.Change(2);
    EXPECT_EQ(alone, (Log{"d1", "e2"}));
}

TEST(NotifySource, ThrowingListenersGoToTheWarningHookExceptOutOfMemory)
{
    Log log;
    CSource source;
    CListener a("a", log), b("b", log), c("c", log);
    AddListeners(source, {&a, &b, &c});
    {
        CWarnings warnings;
        a.action = [] { Korv::GenerateCheck(Korv::ERR_BAD_ARCHIVE); };
        b.action = [] { KORV_INTERNAL_ERROR(); };
        source.Change(1);
        EXPECT_EQ(warnings.count, 2);
        EXPECT_EQ(log, (Log{"a1", "b1", "c1"}));
    }
    log.clear();
    a.action = [] { Korv::ThrowMemoryException(); };
    EXPECT_THROW(source.Change(2), Korv::CMemoryException);
    EXPECT_EQ(log, (Log{"a2"}));
}

namespace
{
class CGenericListener : public IGenericNotifyListener
{
public:
    std::vector<Korv::IObject*> released;
    std::function<void()> action;
    void OnSourceReleased(Korv::IObject* source) override
    {
        released.push_back(source);
        if (action)
            action();
    }
};

class COwner : public CGenericNotifySourceImpl
{
public:
    ~COwner() override
    {
        if (!IsReleased())
            ReleaseListeners();
    }
    void ReleaseAgain() { ReleaseListeners(); }
};
} // namespace

TEST(GenericNotifySource, EachListenerIsToldOnceWhenTheOwnerGoes)
{
    CGenericListener first, second, removed;
    Korv::CPtr<Korv::IObject> plain(new COwner()); // not a listener
    Korv::IObject* ownerAddress = nullptr;
    {
        COwner owner;
        ownerAddress = static_cast<Korv::IObject*>(&owner);
        owner.AddListener(&first);
        owner.AddListener(&second);
        owner.AddListener(&removed);
        owner.RemoveListener(&removed);
        EXPECT_THROW(owner.AddListener(plain.Get()), Korv::CInternalError);
        first.action = [&] { owner.RemoveListener(&first); };
    }
    EXPECT_EQ(first.released, (std::vector<Korv::IObject*>{ownerAddress}));
    EXPECT_EQ(second.released, (std::vector<Korv::IObject*>{ownerAddress}));
    EXPECT_TRUE(removed.released.empty());
}

TEST(GenericNotifySource, ReleasedSourceRefusesListeners)
{
    CGenericListener listener;
    COwner* owner = new COwner();
    Korv::CPtr<Korv::IObject> hold(owner);
    owner->AddListener(&listener);
    owner->ReleaseAgain();
    EXPECT_EQ(listener.released.size(), 1u);
    EXPECT_THROW(owner->AddListener(&listener), Korv::CInternalError);
    EXPECT_THROW(owner->ReleaseAgain(), Korv::CInternalError);
}
