// Shared pieces of the per-character container tests: archives in memory, and small registered
// objects to put in object runs and strips.
#pragma once

#include "archive_helpers.h"
#include "interface_stubs.h"

#include <text/style.h>

#include <korv/archive.h>
#include <korv/file.h>
#include <korv/object.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace ContainerTests
{
inline std::string StoreBytes(const std::function<void(Korv::CArchive&)>& write)
{
    return TextTests::Store(write);
}

inline void LoadBytes(const std::string& bytes, const std::function<void(Korv::CArchive&)>& read)
{
    TextTests::Load(bytes, read);
}

inline std::string Bytes(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

using TextTests::Hex;

// Loading the bytes must fail with ERR_BAD_ARCHIVE and nothing else.
inline void ExpectBadArchive(const std::string& bytes, const std::function<void(Korv::CArchive&)>& read,
                             const std::string& what)
{
    try
    {
        LoadBytes(bytes, read);
        ADD_FAILURE() << what << ": loaded without error";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(Korv::ERR_BAD_ARCHIVE)) << what << ": " << e.Describe();
    }
    catch (const Korv::CException& e)
    {
        ADD_FAILURE() << what << ": " << e.Describe();
    }
}

// A style that only has a name, archived as that name.
class CTestStyle : public TextTests::CStubStyle
{
public:
    Korv::CUnicodeString Name;

    Korv::CUnicodeString GetName() const override { return Name; }
    Text::IStyle* GetBaseStyle() const override { return nullptr; }
    Text::IStyle* GetNextStyle() const override { return nullptr; }
    Text::CCharFormat GetCharFormat(bool) const override { return {}; }
    Text::CBlockFormat GetBlockFormat(bool) const override { return {}; }
    void Serialize(Korv::CArchive& ar) override { ar.Transfer(Name); }
};

// An object that is not a style, archived as its number.
class CTestObject : public virtual Korv::IObject
{
public:
    std::int32_t Number = 0;
    void Serialize(Korv::CArchive& ar) override { ar.Transfer(Number); }
};

inline void RegisterTestClasses()
{
    static const bool registered = []
    {
        Korv::RegisterClass<CTestStyle>(u"Test.Containers.Style");
        Korv::RegisterClass<CTestObject>(u"Test.Containers.Object");
        return true;
    }();
    (void)registered;
}

inline Korv::CPtr<Text::IStyle> MakeTestStyle(const Korv::CUnicodeString& name)
{
    RegisterTestClasses();
    auto style = Korv::MakeObject<CTestStyle>();
    style->Name = name;
    return Korv::CPtr<Text::IStyle>(style.Get());
}

inline Korv::CUnicodeString TestStyleName(const Korv::CPtr<Text::IStyle>& style)
{
    return style ? style->GetName() : Korv::CUnicodeString(u"(none)");
}

inline Korv::CPtr<Korv::IObject> MakeTestObject(int number)
{
    RegisterTestClasses();
    auto object = Korv::MakeObject<CTestObject>();
    object->Number = number;
    return Korv::CPtr<Korv::IObject>(object.Get());
}

inline int TestObjectNumber(const Korv::CPtr<Korv::IObject>& object)
{
    auto* o = dynamic_cast<CTestObject*>(object.Get());
    return o ? o->Number : -1;
}
} // namespace ContainerTests
