// Storing into and loading from memory archives.
#pragma once

#include <korv/archive.h>

#include <functional>
#include <string>

namespace TestSupport
{
// The bytes that write stores.
std::string Store(const std::function<void(Korv::CArchive&)>& write);
// Loads from bytes through a memory file with the given name (errors name it); answers whether
// every byte was consumed.
bool Load(const std::string& bytes, const std::function<void(Korv::CArchive&)>& read,
          const char16_t* fileName = u"test archive");
} // namespace TestSupport
