// The File Information Block of a .doc file, held as a fixed image laid out as a FIB whose four
// variable parts are at their largest, whatever the file's counts.
#pragma once

#include <korv/archive.h>
#include <korv/exception.h>

#include <array>
#include <cstdint>

namespace Doc
{
inline constexpr Korv::CError ERR_QLX_DOC_TEMPLATES_NOT_SUPPORTED{u"ERR_QLX_DOC_TEMPLATES_NOT_SUPPORTED"};
inline constexpr Korv::CError ERR_QLX_DOC_OLD_VERSION_NOT_SUPPORTED{u"ERR_QLX_DOC_OLD_VERSION_NOT_SUPPORTED"};
inline constexpr Korv::CError ERR_QLX_DOC_AUTOTEXT_NOT_SUPPORTED{u"ERR_QLX_DOC_AUTOTEXT_NOT_SUPPORTED"};

// The fc/lcb pairs the module reads and writes, by index.
enum TFibPair
{
    pairStshfOrig = 0,
    pairStshf = 1,
    pairPlcffndRef = 2,
    pairPlcffndTxt = 3,
    pairPlcfandRef = 4,
    pairPlcfandTxt = 5,
    pairPlcfSed = 6,
    pairPlcfHdd = 11,
    pairPlcfBteChpx = 12,
    pairPlcfBtePapx = 13,
    pairSttbfFfn = 15,
    pairPlcfFldMom = 16,
    pairPlcfFldHdr = 17,
    pairPlcfFldFtn = 18,
    pairPlcfFldAtn = 19,
    pairSttbfBkmk = 21,
    pairPlcfBkf = 22,
    pairPlcfBkl = 23,
    pairDop = 31,
    pairSttbfAssoc = 32,
    pairClx = 33,
    pairGrpXstAtnOwners = 36,
    pairSttbfAtnBkmk = 37,
    pairPlcSpaMom = 40,
    pairPlcSpaHdr = 41,
    pairPlcfAtnBkf = 42,
    pairPlcfAtnBkl = 43,
    pairPlcfendRef = 46,
    pairPlcfendTxt = 47,
    pairPlcfFldEdn = 48,
    pairDggInfo = 50,
    pairPlcftxbxTxt = 56,
    pairPlcfFldTxbx = 57,
    pairPlcfHdrtxbxTxt = 58,
    pairPlcffldHdrTxbx = 59,
    pairPlfLst = 73,
    pairPlfLfo = 74,
    pairPlcocx = 85,
    pairSttbListNames = 91,
    pairAtrdExtra = 112,
};

// fibRgLw indexes of the character counts.
enum TFibCount
{
    ccpText = 3,
    ccpFtn = 4,
    ccpHdd = 5,
    ccpAtn = 7,
    ccpEdn = 8,
    ccpTxbx = 9,
    ccpHdrTxbx = 10,
};

class CFib
{
public:
    static constexpr int imageSize = 1630;
    static constexpr int maxWords = 14;
    static constexpr int maxLongs = 22;
    static constexpr int maxPairs = 183;
    static constexpr int maxWordsNew = 5;
    static constexpr std::uint16_t identifier = 0xA5EC;
    static constexpr std::uint16_t firstUnsupportedVersion = 0x0112;
    // The identifier of the Word 6 and Word 95 formats, and the last version number before Word
    // 97's (105; Word 6 writes 101, Word 95 104).
    static constexpr std::uint16_t word6Identifier = 0xA5DC;
    static constexpr std::uint16_t lastOldVersion = 105;

    CFib() = default;

    // Reads the FIB at the archive's position; the identifier, version, encryption, template and
    // AutoText checks raise their errors in that order.
    void Read(Korv::CArchive& ar);
    // Writes the file's form with the image's counts; a count above its largest is an internal
    // error.
    void Write(Korv::CArchive& ar) const;
    // The FIB of a newly written file.
    void SetDefaults();

    std::array<std::uint8_t, imageSize>& Image() { return m_image; }
    const std::array<std::uint8_t, imageSize>& Image() const { return m_image; }

    std::uint16_t GetIdent() const { return Word(0); }
    std::uint16_t GetVersion() const { return Word(2); }
    std::uint16_t GetFlags() const { return Word(10); }
    bool IsTemplate() const { return GetFlags() & 0x0001; }
    bool IsGlossary() const { return GetFlags() & 0x0002; }
    bool IsComplex() const { return GetFlags() & 0x0004; }
    bool IsEncrypted() const { return GetFlags() & 0x0100; }
    // The table stream: "1Table" when set, else "0Table".
    bool UsesTable1() const { return GetFlags() & 0x0200; }

    int GetWordCount() const { return Word(32); }
    int GetLongCount() const { return Word(62); }
    int GetPairCount() const { return Word(152); }
    int GetWordNewCount() const { return Word(1618); }
    std::uint16_t GetVersionNew() const { return Word(1620); }

    std::int32_t GetCount(int index) const;
    void SetCount(int index, std::int32_t value);
    // fc is signed where a stream is positioned on it.
    std::int32_t GetFc(int pair) const;
    std::uint32_t GetLcb(int pair) const;
    void SetPair(int pair, std::uint32_t fc, std::uint32_t lcb);

    std::uint16_t Word(int offset) const;
    void SetWord(int offset, std::uint16_t value);
    std::uint32_t Long(int offset) const;
    void SetLong(int offset, std::uint32_t value);

private:
    const std::uint8_t* At(int offset, int size) const;
    std::array<std::uint8_t, imageSize> m_image{};
};
} // namespace Doc
