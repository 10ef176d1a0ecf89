// Small helpers shared by the base library's tests.
#pragma once

#include <korv/archive.h>
#include <korv/exception.h>

#include <testsupport/archives.h>
#include <testsupport/bytes.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace KorvTest
{
using TestSupport::Bytes;
using TestSupport::Hex;
using TestSupport::Store;

// Loads from bytes named "test.bin"; answers whether every byte was consumed.
inline bool Load(const std::string& bytes, const std::function<void(Korv::CArchive&)>& read)
{
    return TestSupport::Load(bytes, read, u"test.bin");
}

// The id of the check error f raises, or "" when it raises none; other exceptions pass.
inline std::string CheckId(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const Korv::CCheckException& e)
    {
        return e.ErrorId().ToUtf8();
    }
    return {};
}

inline int FileErrorKind(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const Korv::CFileException& e)
    {
        return e.Kind();
    }
    return -1;
}
} // namespace KorvTest
