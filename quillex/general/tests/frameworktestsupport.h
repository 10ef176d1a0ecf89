// What the framework's tests share: a temporary folder, fixture paths, exception checks and a
// filter whose answers a test chooses.
#pragma once

#include <quillex/filters.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace FrameworkTests
{
// Owns a new folder for as long as the object lives and deletes it in the destructor. Copying is
// barred because two owners would delete the same folder. Declare it before the objects that use
// its files, so that they are destroyed first.
class CTempFolder
{
public:
    CTempFolder() : m_path(Korv::TempFile::NewDir(u"quillex-tests")) {}
    ~CTempFolder() { Korv::TempFile::DeleteDir(m_path); }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    const Korv::CUnicodeString& Path() const { return m_path; }
    // Only joins the names and creates nothing, so it can also give the path of a file that is
    // meant to be missing.
    Korv::CUnicodeString File(const Korv::CUnicodeString& name) const { return Korv::FileSystem::CombinePath(m_path, name); }
    Korv::CUnicodeString Write(const Korv::CUnicodeString& name, const Korv::CString& bytes) const
    {
        const Korv::CUnicodeString path = File(name);
        Korv::CFile file(path, Korv::CFile::modeCreateWrite);
        // The length is passed along, so contents with zero bytes are written whole.
        file.Write(bytes.Bytes(), bytes.Length());
        return path;
    }

private:
    Korv::CUnicodeString m_path;
};

inline Korv::CUnicodeString Fixture(const char* relative)
{
    // QUILLEX_FIXTURES is a string macro that must be defined for every source file that includes
    // this header.
    return Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/" + relative);
}

// The folder of a fuzz target's kept inputs (fuzz/fixtures/<target>), which ./test replays.
inline Korv::CUnicodeString FuzzFixture(const char* target)
{
    return Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/../../fuzz/fixtures/" + target);
}

inline Korv::CString ReadFile(const Korv::CUnicodeString& path)
{
    Korv::CFile file(path, Korv::CFile::modeRead);
    return file.ReadAll();
}

// Runs f, which must raise the check error of that id.
template <class F> void ExpectCheck(F&& f, const Korv::CError& error)
{
    // Returning normally and raising a check exception with another id are both recorded as
    // failures, and the calling test goes on. An exception of another type is not caught here and
    // leaves the function.
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected " << Korv::CUnicodeString(error.Id()).ToUtf8();
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(error)) << e.ErrorId().ToUtf8();
    }
}

// A filter with a name, extensions and a file test of the test's choice.
class CTestFilter : public Quillex::ITextFormatFilter
{
public:
    using CanRead = std::function<bool(const Korv::CUnicodeString&, const CTestFilter&)>;
    // Without canRead the filter reads no file at all.
    CTestFilter(Korv::CUnicodeString name, std::vector<Korv::CUnicodeString> extensions, CanRead canRead = {})
        : m_name(std::move(name)), m_extensions(std::move(extensions)), m_canRead(std::move(canRead))
    {
    }
    Korv::CUnicodeString GetName() const override { return m_name; }
    // The emptiness test comes first because calling an empty std::function throws. The filter
    // passes itself along, so the test's function can look at its name or extensions.
    bool CanReadFile(const Korv::CUnicodeString& path) const override { return m_canRead && m_canRead(path, *this); }
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return true; }
    Korv::CUnicodeString GetDisplayName() const override { return m_name; }
    // Throws std::out_of_range for a filter built with an empty extension list.
    Korv::CUnicodeString GetDefaultExtension() const override { return m_extensions.at(0); }
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override
    {
        for (const auto& e : m_extensions)
            extensions.Add(e);
    }
    void Import(Text::ITextDocument*, const Korv::CUnicodeString&, IProgressCallback*, Korv::IObject*) override {}
    void Export(Text::ITextDocument*, const Korv::CUnicodeString&, IProgressCallback*, Korv::IObject*) override {}

private:
    Korv::CUnicodeString m_name;
    std::vector<Korv::CUnicodeString> m_extensions;
    CanRead m_canRead;
};
} // namespace FrameworkTests
