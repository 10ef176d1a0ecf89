// The English texts of the framework's error and message ids, added to the catalogue at load.
#pragma once

namespace Quillex
{
void AddFrameworkMessages();
void RemoveFrameworkMessages();
} // namespace Quillex
