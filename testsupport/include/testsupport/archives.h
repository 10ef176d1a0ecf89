// Storing into and loading from memory archives.
#pragma once

#include <korv/archive.h>
#include <korv/object.h>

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

// The bytes of one object written by class name, and the object read back from such bytes (a
// failed expectation when bytes are left over).
std::string StoreObject(const Korv::IObject* object);
Korv::CPtr<Korv::IObject> LoadObject(const std::string& bytes);
} // namespace TestSupport
