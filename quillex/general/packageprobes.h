// What format detection asks of the package modules: the main content type of an Office Open XML
// package in zip or single-file form, and the media type of an OpenDocument package.
//
// The Office Open XML probes ask that module; the OpenDocument probe reads the stored "mimetype" entry at the start of the zip; reading the
// manifest's media type comes with the OpenDocument module.
#pragma once

#include <korv/string.h>

namespace Quillex
{
bool ProbeZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
bool ProbeFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
Korv::CString ProbeOdfPackageMimeType(const Korv::CUnicodeString& path);
} // namespace Quillex
