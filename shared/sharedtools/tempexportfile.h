// The file an export writes into before it takes the target's place. The base library holds the one
// implementation (korv/exportfile.h), which the zip writer below this layer uses too.
#pragma once

#include <korv/exportfile.h>

using Korv::CTempExportFile;
