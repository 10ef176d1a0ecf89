// The English texts of the framework's error and message ids.
#pragma once

#include <korv/exception.h>

#include <span>

namespace Quillex
{
std::span<const Korv::CMessageText> GetFrameworkMessages();
} // namespace Quillex
