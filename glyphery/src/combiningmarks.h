// Canonical combining classes and the canonical ordering of combining marks.
#pragma once

#include <string>

namespace Glyphery
{
// The class of the database (version 5.2); 0 for a character it does not list.
int CombiningClassOf(char16_t c);

// Sorts every run of characters of non-zero class stably by class; characters of class 0 stay
// where they are and bound the runs.
void PutInCanonicalOrder(std::u16string& text);
} // namespace Glyphery
