/*
 * Checks the creation of objects by registered class name, and the ordered start-up and shutdown
 * of a library's modules. A class registration links one name with one class and stays in force
 * until it is taken back by type. The start-up tests pass small callbacks that append to a shared
 * log, then compare the whole log to prove which ones ran and in what order. Shutdown happens in
 * the destructor of the start-up object, so inner scopes decide when it runs.
 */
#include "test_support.h"

#include <korv/module.h>
#include <korv/object.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korv;

namespace
{
class CAlpha : public IObject
{
public:
    void Serialize(CArchive&) override {}
};
// Leaves Serialize to the base class, so that the refusal there can be tested.
class CBeta : public IObject
{
};
} // namespace

TEST(Registry, CreateByNameUnknownAndDuplicate)
{
    RegisterClass<CAlpha>(u"T.Registry.Alpha");
    EXPECT_TRUE(IsRegisteredClassName(u"T.Registry.Alpha"));
    CPtr<IObject> a = DoCreateObject(u"T.Registry.Alpha");
    ASSERT_TRUE(a);
    EXPECT_NE(dynamic_cast<CAlpha*>(a.Get()), nullptr);
    // The caller holds the only reference; a higher count would keep the object alive after a is
    // gone.
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(GetRegisteredClassName(*a), u"T.Registry.Alpha");

    // Unknown names answer null; names are case-sensitive.
    EXPECT_FALSE(DoCreateObject(u"T.Registry.Missing"));
    EXPECT_FALSE(DoCreateObject(u"t.registry.alpha"));
    EXPECT_FALSE(IsRegisteredClassName(u"T.Registry.Missing"));
    // The typed creation raises for an unknown name, where DoCreateObject answers null.
    EXPECT_THROW(CreateObject<CAlpha>(u"T.Registry.Missing"), CInternalError);

    // The creation function looked up once makes the registered class each time it is called.
    const CreateObjectFunction create = GetCreateObjectFunction(u"T.Registry.Alpha");
    ASSERT_NE(create, nullptr);
    CPtr<IObject> made = create();
    EXPECT_NE(dynamic_cast<CAlpha*>(made.Get()), nullptr);
    // a is still alive, so a different address proves that a new object was made.
    EXPECT_NE(made.Get(), a.Get());
    EXPECT_EQ(GetCreateObjectFunction(u"T.Registry.Missing"), nullptr);
    EXPECT_EQ(GetCreateObjectFunction(u"t.registry.alpha"), nullptr);

    // The same name or the same class twice is an internal error.
    EXPECT_THROW(RegisterClass<CBeta>(u"T.Registry.Alpha"), CInternalError);
    EXPECT_THROW(RegisterClass<CAlpha>(u"T.Registry.Other"), CInternalError);
    // The refused second registration must not leave its new name behind.
    EXPECT_FALSE(IsRegisteredClassName(u"T.Registry.Other"));

    // Removal goes by type, not by name, and must end all three ways of finding the class: the
    // name query, creation and the function lookup.
    UnregisterCreateObjectFunction(typeid(CAlpha));
    EXPECT_FALSE(IsRegisteredClassName(u"T.Registry.Alpha"));
    EXPECT_FALSE(DoCreateObject(u"T.Registry.Alpha"));
    EXPECT_EQ(GetCreateObjectFunction(u"T.Registry.Alpha"), nullptr);
    // The base Serialize refuses: the class is not archivable.
    CPtr<IObject> b = MakeObject<CBeta>();
    CMemoryFile file;
    CArchive ar(&file, CArchive::store);
    EXPECT_THROW(b->Serialize(ar), CInternalError);
}

namespace
{
// The callbacks are plain functions without a context argument, so they share this log. Each test
// that uses it clears it first.
std::vector<std::string> g_log;
void Init1()
{
    g_log.push_back("init1");
}
void Term1()
{
    g_log.push_back("term1");
}
void Init2()
{
    g_log.push_back("init2");
}
void Term2()
{
    g_log.push_back("term2");
}
void InitFails()
{
    throw CMemoryException();
}
// Raises an internal error where InitFails raises the memory exception, so that both kinds of
// failure go through the same start-up path.
void InitInternal()
{
    KORV_INTERNAL_ERROR();
}
void ModuleInit()
{
    g_log.push_back("module init");
}
void ModuleTerm()
{
    g_log.push_back("module term");
}
} // namespace

TEST(StaticPart, InitializersInOrderDestructorsInReverse)
{
    g_log.clear();
    // The address identifies the module, and the value does not matter. Being static, it stays
    // valid and distinct for the whole run.
    static const char handle = 0;
    {
        CLibraryStartup startup("test-ordered", &handle, {{"one", Init1, Term1}, {"two", Init2, Term2}},
                                ModuleInit, ModuleTerm);
        EXPECT_FALSE(startup.Failed());
        EXPECT_FALSE(HasModuleLoadFailed("test-ordered"));
        EXPECT_TRUE(IsModuleRegistered(&handle));
        EXPECT_EQ(g_log, (std::vector<std::string>{"init1", "init2", "module init"}));
    }
    EXPECT_FALSE(IsModuleRegistered(&handle));
    // Shutdown mirrors start-up: the module callback goes first, then the initializers'
    // counterparts from last to first.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"init1", "init2", "module init", "module term", "term2", "term1"}));
}

TEST(StaticPart, AFailingInitializerMarksThePartFailed)
{
    for (void (*failing)() : {&InitFails, &InitInternal})
    {
        g_log.clear();
        static const char handle = 0;
        // Each round has its own name, so a failure recorded in the first round cannot answer for
        // the second.
        std::string name = failing == &InitFails ? "test-failing-memory" : "test-failing-internal";
        {
            CLibraryStartup startup(name.c_str(), &handle,
                                    {{"one", Init1, Term1}, {"bad", failing, Term2}, {"two", Init2, nullptr}},
                                    ModuleInit, ModuleTerm);
            EXPECT_TRUE(startup.Failed());
            EXPECT_TRUE(HasModuleLoadFailed(name.c_str()));
            // The module is not registered, and what had succeeded is undone at once.
            EXPECT_FALSE(IsModuleRegistered(&handle));
            // A failing step does not stop the later ones: "one" runs, "bad" throws, "two" still
            // runs. The module callback is then skipped and term1 undoes "one". Term2 belongs to
            // the failed step and must not run.
            EXPECT_EQ(g_log, (std::vector<std::string>{"init1", "init2", "term1"}));
            EXPECT_TRUE(HasStaticPartError()); // the part just closed failed
        }
        // The destructor adds nothing, because the undoing was already done when the start-up
        // failed.
        EXPECT_EQ(g_log, (std::vector<std::string>{"init1", "init2", "term1"}));
    }
    // The way a library's entry routine uses it: close the part, then ask.
    BeginStaticPart();
    try
    {
        InitInternal();
    }
    catch (const CException&)
    {
        // The error belongs to the part that is open, so it is set before EndStaticPart.
        SetStaticPartError();
    }
    EndStaticPart();
    // After closing, the answer is about the part just closed; the empty part that follows
    // replaces it with success.
    EXPECT_TRUE(HasStaticPartError());
    BeginStaticPart();
    EndStaticPart();
    // Outside a start-up no part is open.
    EXPECT_FALSE(HasStaticPartError());
    BeginStaticPart();
    EXPECT_FALSE(HasStaticPartError());
    SetStaticPartError();
    // While a part is open, the answer is about that part and changes as soon as the error is set.
    EXPECT_TRUE(HasStaticPartError());
    EndStaticPart();
}

TEST(StaticPart, ModulesAndResourceModules)
{
    EXPECT_EQ(GetKorvaneVersion(), 12014);
    static const char a = 0;
    RegisterModule(&a, nullptr, nullptr);
    // A handle can be registered only once until it is unregistered.
    EXPECT_THROW(RegisterModule(&a, nullptr, nullptr), CInternalError);
    UnregisterModule(&a);
    EXPECT_FALSE(IsModuleRegistered(&a));
    EXPECT_THROW(AddNotUnloadingResourceModule(nullptr), CInternalError);
    // A start-up without a handle fails.
    CLibraryStartup noHandle("test-no-handle", nullptr, {});
    EXPECT_TRUE(noHandle.Failed());

    // A module callback that raises leaves no registration behind, and the start-up fails.
    static const char b = 0;
    // Called directly, RegisterModule lets the callback's exception through; CLibraryStartup below
    // catches it and reports Failed instead.
    EXPECT_THROW(RegisterModule(&b, &InitFails, nullptr), CMemoryException);
    EXPECT_FALSE(IsModuleRegistered(&b));
    {
        g_log.clear();
        CLibraryStartup failingInit("test-failing-module-init", &b, {{"one", Init1, Term1}}, InitInternal,
                                    ModuleTerm);
        EXPECT_TRUE(failingInit.Failed());
        EXPECT_FALSE(IsModuleRegistered(&b));
    }
    // The module callback fails after "one" has run, so term1 undoes that step. ModuleTerm is not
    // called, as its counterpart never succeeded.
    EXPECT_EQ(g_log, (std::vector<std::string>{"init1", "term1"}));
}
