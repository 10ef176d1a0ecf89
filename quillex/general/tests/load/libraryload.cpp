// libquillex on its own: loading it runs its start-up, unloading it undoes it.
#include <korv/exception.h>
#include <korv/module.h>
#include <korv/object.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace
{
// The names are looked up but not created: each must be loadable while the library is in and
// unregistered once it has gone.
const char16_t* const storageClasses[] = {u"ZVK.Qlx.String", u"ZVK.Qlx.Int",         u"ZVK.Qlx.Int64",
                                          u"ZVK.Qlx.Char",   u"ZVK.Qlx.Mark",        u"ZVK.Qlx.FileStorage", u"ZVK.Qlx.Doc.File",
                                          u"ZVK.Qlx.ImageStorage"};

bool IsCatalogued(const char16_t* id)
{
    // An id without a text comes back as the id itself, so a result that differs means the
    // catalogue knows it.
    return Korv::GetMessageText(id) != id;
}

TEST(LibraryLoad, LoadingRegistersAndUnloadingRemoves)
{
    // The id has to be unknown before the load, or finding it afterwards would prove nothing.
    ASSERT_FALSE(IsCatalogued(u"ERR_QLX_FILE_CORRUPT"));
    void* library = dlopen(QUILLEX_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_TRUE(IsCatalogued(u"ERR_QLX_FILE_CORRUPT"));
    EXPECT_TRUE(IsCatalogued(u"MSG_META_TITLE"));
    EXPECT_FALSE(Korv::HasModuleLoadFailed("quillex"));
    for (const char16_t* name : {u"Quillex.1", u"PreviewReader.1", u"Qlx.DocumentInfo.1", u"ZVK.Qlx.MetadataInfo"})
        EXPECT_NE(Korv::DoCreateObject(name), nullptr) << Korv::CUnicodeString(name).ToUtf8();
    for (const char16_t* name : storageClasses)
        EXPECT_TRUE(Korv::IsLoadableClassName(name)) << Korv::CUnicodeString(name).ToUtf8();
    ASSERT_EQ(dlclose(library), 0);
    // A dlclose result of 0 does not prove that the library left memory. RTLD_NOLOAD gives a
    // handle only for a library still resident, so null here shows it is gone.
    ASSERT_EQ(dlopen(QUILLEX_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
    EXPECT_FALSE(IsCatalogued(u"ERR_QLX_FILE_CORRUPT"));
    EXPECT_FALSE(Korv::IsRegisteredClassName(u"Quillex.1"));
    for (const char16_t* name : storageClasses)
        EXPECT_FALSE(Korv::IsRegisteredClassName(name)) << Korv::CUnicodeString(name).ToUtf8();
}
} // namespace
