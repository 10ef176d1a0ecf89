// A fresh folder under $TMPDIR for one test, removed with everything in it afterwards.
#pragma once

#include <testsupport/tempfolder.h>

using CTestFolder = TestSupport::CTempFolder;
