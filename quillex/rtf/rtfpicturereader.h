// Decodes the kept source of a picture group into the picture's bytes: hexadecimal digits and raw
// "\bin" data reach the file, every other control word and skipped "\*" groups do not.
#pragma once

#include <korv/archive.h>
#include <korv/containers.h>
#include <korv/file.h>

#include <cstdint>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CPictureReader
{
public:
    CPictureReader(Korv::CBaseFile* target, CParser& parser);
    // Writes out what is buffered; errors of the file propagate.
    void Finish() { m_output.Close(); }

private:
    void OnBinary(const CHandlerKey& event, CParser& parser);
    void OnHexText(const CHandlerKey& event, CParser& parser);

    Korv::CArchive m_output;
    int m_pending = -1; // the value of a first hex digit waiting for its second; -1 none
};

// The picture bytes that the source data describes, written to the target.
void DecodePictureData(const Korv::CArray<std::uint8_t>& data, Korv::CBaseFile* target);
} // namespace Rtf
