// What the PowerPoint binary importer, exporter and document information share about the blocks
// they tag: integer attributes with their copy flag, and reading them back.
#pragma once

#include "general/storage.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"

#include <text/attributedobject.h>

namespace Ppt
{
using Quillex::AppendBlock;
using Quillex::SetKeepFlag;

// A CObjectStorage<int> under the name; copyable says whether copies of the block carry it.
inline void SetIntAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name, int value, bool copyable)
{
    object->SetAttribute(name, Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(value, copyable)).Get());
}

// The value, or the fallback when absent; another class under the name is an internal error.
inline int GetIntAttributeOr(Text::IAttributedObject* object, const Korv::CUnicodeString& name, int fallback)
{
    int value = fallback;
    return Quillex::TryGetIntAttribute(object, name, value) ? value : fallback;
}
} // namespace Ppt
