// Common definitions of libpackwell: the export macro and the error that damaged archives raise.
#pragma once

#include <korv/exception.h>

#define PACKWELL_API __attribute__((visibility("default")))

namespace Zlib
{
// A damaged or hostile archive or entry. The parameters are the archive's path, the entry's name
// (empty when the archive as a whole is refused) and a short reason.
inline constexpr Korv::CError ERR_QLX_FILE_CORRUPT{u"ERR_QLX_FILE_CORRUPT"};
// The reason given for an archive with more entries than its limits allow.
inline constexpr const char16_t* tooManyEntriesReason = u"too many entries";

// What CZipArchive raises for a bad archive or entry: a check error with ERR_QLX_FILE_CORRUPT, so
// that callers may catch either this class (to skip one entry) or any check error.
class PACKWELL_API CZipArchiveException : public Korv::CCheckException
{
public:
    CZipArchiveException(const Korv::CUnicodeString& archive, const Korv::CUnicodeString& entry,
                         const Korv::CUnicodeString& reason);
    ~CZipArchiveException() override;
};
} // namespace Zlib
