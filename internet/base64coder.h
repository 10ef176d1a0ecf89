// Base64 (binary parts of single-file Office Open XML packages) and CRC-32 (Excel records).
#pragma once

#include <korv/file.h>
#include <korv/string.h>

class CBase64Coder
{
public:
    // RFC 4648 Base64; the single-file packages use it with the padding "=".
    static constexpr const char* standardAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // A padding of 0 means none. The decode table is built at once (BuildDecodeTable).
    explicit CBase64Coder(const Korv::CString& alphabet = standardAlphabet, char padding = '=');

    // The alphabet must have 64 different characters, none of them the padding (each an
    // internal error).
    void BuildDecodeTable();

    // The whole rest of the input from its position, 4 characters for every 3 bytes. A file
    // that delivers fewer bytes than its length promises is an internal error.
    Korv::CString Encode(Korv::CBaseFile& input) const;
    // Writes the bytes to the output. False for text that is no Base64 of this alphabet and
    // padding (white space included); the groups before the fault are written by then.
    bool Decode(const Korv::CString& text, Korv::CBaseFile& output) const;

private:
    Korv::CString m_alphabet;
    char m_padding;
    unsigned char m_decodeTable[256];
};

// The CRC-32 of zlib and RFC 1952: start from 0 and add the data in one or many pieces.
void Crc32Update(unsigned& crc, const void* data, unsigned length);
