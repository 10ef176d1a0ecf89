#include "tools/striparray.h"

namespace Text
{
// The kinds the engine uses, instantiated here so that every operation is compiled.
template class CStripArray<std::int32_t>;
template class CStripArray<Korv::CUnicodeString>;
template class CStripArray<Korv::CPtr<Korv::IObject>>;
} // namespace Text
