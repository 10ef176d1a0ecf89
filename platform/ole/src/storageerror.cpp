/*
 * Turns a failed storage result into the base library's matching exception, while success codes,
 * S_FALSE among them, simply return.
 */
#include <ole/compoundfile.h>

namespace Ole
{
void ThrowStorageError(Korv::HRESULT hr, const Korv::CUnicodeString& name)
{
    using K = Korv::CFileException;
    if (Korv::SUCCEEDED(hr))
        return;
    // The cast lets the codes, whose top bit is set, match unsigned labels. No case has a break,
    // so each relies on its call not returning.
    switch (static_cast<std::uint32_t>(hr))
    {
    case 0x80030002u: Korv::ThrowFileException(K::fileNotFound, name);
    case 0x80030003u: Korv::ThrowFileException(K::badPath, name);
    case 0x80030004u: Korv::ThrowFileException(K::tooManyOpenFiles, name);
    case 0x80030005u: Korv::ThrowFileException(K::accessDenied, name);
    case 0x80030009u: Korv::ThrowFileException(K::badSeek, name);
    case 0x80030020u: Korv::ThrowFileException(K::sharingViolation, name);
    case 0x80030021u: Korv::ThrowFileException(K::lockViolation, name);
    case 0x800300FCu: Korv::ThrowFileException(K::badPath, name);
    case 0x80030050u:
    case 0x80030109u: Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    case 0x8007000Eu: Korv::ThrowMemoryException();
    default: Korv::GenerateCheckHRESULT(hr);
    }
}
} // namespace Ole
