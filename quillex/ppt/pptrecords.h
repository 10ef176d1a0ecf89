// The records of PowerPoint binary documents that the importer, the preview and the exporter
// interpret, and the factory that picks the class of every record while a tree is read; records
// no class takes stay atoms and containers, so that a tree is written back whole.
//
// An interpreted atom parses its body from the body's bytes alone: a field that would run past
// the body is "ERR_QLX_FILE_CORRUPT", and every count is checked against the bytes left before
// anything is sized by it.
#pragma once

#include "officeart/records.h"
#include "ppt/pptformat.h"

#include <korv/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ppt
{
using Quillex::CRecord;
using Quillex::CRecordHeader;

namespace RecordType
{
inline constexpr int document = 0x03E8;
inline constexpr int slideAtom = 0x03EF;
inline constexpr int environment = 0x03F2;
inline constexpr int slidePersistAtom = 0x03F3;
inline constexpr int docInfoList = 0x07D0;
inline constexpr int fontCollection = 0x07D5;
inline constexpr int textHeaderAtom = 0x0F9F;
inline constexpr int textCharsAtom = 0x0FA0;
inline constexpr int styleTextPropAtom = 0x0FA1;
inline constexpr int textMasterStyleAtom = 0x0FA3;
inline constexpr int textCFExceptionAtom = 0x0FA4;
inline constexpr int textPFExceptionAtom = 0x0FA5;
inline constexpr int textBytesAtom = 0x0FA8;
inline constexpr int styleTextProp9Atom = 0x0FAC;
inline constexpr int textMasterStyle9Atom = 0x0FAD;
inline constexpr int outlineTextProps9 = 0x0FAE;
inline constexpr int outlineTextPropsHeaderExAtom = 0x0FAF;
inline constexpr int fontEntityAtom = 0x0FB7;
inline constexpr int cString = 0x0FBA;
inline constexpr int slideNumberMCAtom = 0x0FD8;
inline constexpr int headersFooters = 0x0FD9;
inline constexpr int textInteractiveInfoAtom = 0x0FDF;
inline constexpr int slideListWithText = 0x0FF0;
inline constexpr int interactiveInfo = 0x0FF2;
inline constexpr int userEditAtom = 0x0FF5;
inline constexpr int currentUserAtom = 0x0FF6;
inline constexpr int dateTimeMCAtom = 0x0FF7;
inline constexpr int genericDateMCAtom = 0x0FF8;
inline constexpr int headerMCAtom = 0x0FF9;
inline constexpr int footerMCAtom = 0x0FFA;
inline constexpr int rtfDateTimeMCAtom = 0x1015;
inline constexpr int progTags = 0x1388;
inline constexpr int binaryTagData = 0x138B;
inline constexpr int persistDirectoryAtom = 0x1772;
inline constexpr int comment10 = 0x2EE0;
inline constexpr int comment10Atom = 0x2EE1;
inline constexpr int drawing = 0xF002;
inline constexpr int groupShape = 0xF003;
inline constexpr int shape = 0xF004;
inline constexpr int properties = 0xF00B;
inline constexpr int childAnchor = 0xF00F;
} // namespace RecordType

// Whether the type is one of the meta-character atoms (slide number, dates, header, footer).
bool IsMetaCharType(int type);

// An atom whose body the class interprets. Bytes after the fields stay as they were read and are
// written back, unless the class computes its own length.
class CPptAtom : public CRecord
{
public:
    void Write(Korv::CArchive& ar) const override;
    int GetLength() const override { return GetHeaderLength(); }

protected:
    explicit CPptAtom(const CRecordHeader& header) : CRecord(header) {}
    CPptAtom(const CRecordHeader& header, Korv::CArchive& ar) : CRecord(header, ar) {}
    // Reads the body through Body(); derived constructors call it last.
    void ReadBody(Korv::CArchive& ar);
    // Reads (loading) or writes (storing) the fields in file order.
    virtual void Body(Korv::CArchive& ar) = 0;
    // False: bytes after the fields are damage (or, with a computed length, dropped).
    virtual bool KeepsRest() const { return true; }
    virtual bool AllowsRest() const { return true; }

private:
    Korv::CString m_rest;
};

class CCurrentUserAtom : public CPptAtom
{
public:
    static constexpr std::uint32_t headerToken = 0xE391C05F;
    static constexpr std::uint32_t encryptedToken = 0xF3D1C4DF;

    CCurrentUserAtom(const CRecordHeader& header, Korv::CArchive& ar);

    std::uint32_t size = 0;
    std::uint32_t token = 0;
    std::uint32_t offsetToCurrentEdit = 0;
    std::uint16_t lenUserName = 0;
    std::uint16_t docFileVersion = 0;
    std::uint8_t majorVersion = 0;
    std::uint8_t minorVersion = 0;
    std::uint16_t unused = 0;
    Korv::CString ansiUserName;
    std::uint32_t relVersion = 0;
    Korv::CUnicodeString unicodeUserName;

protected:
    void Body(Korv::CArchive& ar) override;
};

class CUserEditAtom : public CPptAtom
{
public:
    static constexpr int lengthWithoutEncryption = 28;

    // The body is read whatever the header's type.
    CUserEditAtom(const CRecordHeader& header, Korv::CArchive& ar);
    void Write(Korv::CArchive& ar) const override;

    std::uint32_t lastSlideIdRef = 0;
    std::uint16_t version = 0;
    std::uint8_t minorVersion = 0;
    std::uint8_t majorVersion = 0;
    std::uint32_t offsetLastEdit = 0;
    std::uint32_t offsetPersistDirectory = 0;
    std::uint32_t docPersistIdRef = 0;
    std::uint32_t persistIdSeed = 0;
    std::uint16_t lastView = 0;
    std::uint16_t unused = 0;
    std::uint32_t encryptSessionPersistIdRef = 0; // only with a length above 28

protected:
    void Body(Korv::CArchive& ar) override;
};

class CPersistDirectoryAtom : public CPptAtom
{
public:
    static constexpr std::uint32_t maxPersistId = 0xFFFFE;
    static constexpr int maxEntryCount = 4095;

    struct CEntry
    {
        std::uint32_t word = 0; // first id in bits 0-19, the count in bits 20-31
        std::vector<std::uint32_t> offsets;
        std::uint32_t GetFirstId() const { return word & 0xFFFFF; }
    };

    // An empty directory (type 0x1772, version and instance 0).
    CPersistDirectoryAtom();
    CPersistDirectoryAtom(const CRecordHeader& header, Korv::CArchive& ar);

    // An id above 0xFFFFE or a count outside 1 to 4095 is an internal error.
    void AddEntry(std::uint32_t persistId, const std::vector<std::uint32_t>& offsets);
    const std::vector<CEntry>& GetEntries() const { return m_entries; }

protected:
    void Body(Korv::CArchive& ar) override;
    bool AllowsRest() const override { return false; }

private:
    std::vector<CEntry> m_entries;
};

class CSlidePersistAtom : public CPptAtom
{
public:
    static constexpr std::uint32_t masterIdBase = 0x80000000u;

    CSlidePersistAtom(const CRecordHeader& header, Korv::CArchive& ar);

    std::uint32_t persistIdRef = 0;
    std::uint32_t flags = 0;
    std::int32_t cTexts = 0;
    std::uint32_t slideId = 0;
    std::uint32_t reserved = 0;

protected:
    void Body(Korv::CArchive& ar) override;
};

class CSlideAtom : public CPptAtom
{
public:
    CSlideAtom(const CRecordHeader& header, Korv::CArchive& ar);
    std::uint32_t GetMasterIdRef() const;
    std::uint32_t GetNotesIdRef() const;

    std::array<std::uint8_t, 24> raw{};

protected:
    void Body(Korv::CArchive& ar) override;
};

class CTextHeaderAtom : public CPptAtom
{
public:
    CTextHeaderAtom(const CRecordHeader& header, Korv::CArchive& ar);
    std::uint32_t textType = 0;

protected:
    void Body(Korv::CArchive& ar) override;
};

// The text of a TextCharsAtom or TextBytesAtom.
class CTextAtom : public CPptAtom
{
public:
    const Korv::CUnicodeString& GetText() const { return m_text; }

protected:
    using CPptAtom::CPptAtom;
    // The length goes with the text: unitSize bytes a character.
    void SetText(const Korv::CUnicodeString& text, int unitSize)
    {
        m_text = text;
        SetHeaderLength(unitSize * text.Length());
    }
    Korv::CUnicodeString m_text;
};

class CTextCharsAtom : public CTextAtom
{
public:
    // A new atom of the text (type 0x0FA0, two bytes a unit).
    explicit CTextCharsAtom(const Korv::CUnicodeString& text);
    CTextCharsAtom(const CRecordHeader& header, Korv::CArchive& ar);
    void SetText(const Korv::CUnicodeString& text) { CTextAtom::SetText(text, 2); }

protected:
    void Body(Korv::CArchive& ar) override;
};

class CTextBytesAtom : public CTextAtom
{
public:
    CTextBytesAtom(const CRecordHeader& header, Korv::CArchive& ar);

protected:
    void Body(Korv::CArchive& ar) override;
};

class CStyleTextPropAtom : public CPptAtom
{
public:
    struct CParagraphRun
    {
        std::uint32_t count = 0;
        std::uint16_t indentLevel = 0;
        CTextPFException pf;
    };
    struct CCharacterRun
    {
        std::uint32_t count = 0;
        CTextCFException cf;
    };

    // An empty atom for the exporter to fill; whoever adds runs grows the stored length.
    CStyleTextPropAtom();
    // Reads runs for `characters` characters (the text and its final mark).
    CStyleTextPropAtom(const CRecordHeader& header, Korv::CArchive& ar, std::int64_t characters);
    void Write(Korv::CArchive& ar) const override;

    // The sum of the character runs, which must equal that of the paragraph runs.
    std::int64_t GetCharacterCount() const;

    std::vector<CParagraphRun> paragraphRuns;
    std::vector<CCharacterRun> characterRuns;

protected:
    void Body(Korv::CArchive& ar) override;
    bool AllowsRest() const override { return false; }

private:
    std::int64_t m_characters = 0;
};

class CTextCFExceptionAtom : public CPptAtom
{
public:
    CTextCFExceptionAtom(const CRecordHeader& header, Korv::CArchive& ar);
    CTextCFException cf;

protected:
    void Body(Korv::CArchive& ar) override;
};

class CTextPFExceptionAtom : public CPptAtom
{
public:
    CTextPFExceptionAtom(const CRecordHeader& header, Korv::CArchive& ar);
    std::uint16_t reserved = 0;
    CTextPFException pf;

protected:
    void Body(Korv::CArchive& ar) override;
};

class CTextMasterStyleAtom : public CPptAtom
{
public:
    struct CLevel
    {
        CTextPFException pf;
        CTextCFException cf;
    };

    // A level number not below the level count is "ERR_QLX_FILE_CORRUPT".
    CTextMasterStyleAtom(const CRecordHeader& header, Korv::CArchive& ar);
    // Level n's PF; an empty one past the levels.
    CTextPFException GetLevelPF(int n) const;

    std::vector<CLevel> levels; // by level number; where a number repeats, the last entry of it

protected:
    void Body(Korv::CArchive& ar) override;

private:
    // The entries as stored, written back as they came: a file may give a level number twice.
    struct CStoredLevel
    {
        std::uint16_t number = 0;
        CLevel level;
    };
    std::vector<CStoredLevel> m_stored;
};

// What the PPT9 style records hold per level or run: a PF9 and the character masks with their
// extension word.
struct CStyle9Level
{
    static constexpr std::uint32_t extensionMask = 0x100000;
    CTextPFException9 pf9;
    std::uint32_t masks = 0;
    std::uint32_t extension = 0; // only with masks & 0x100000

    void Serialize(Korv::CArchive& ar);
};

class CTextMasterStyle9Atom : public CPptAtom
{
public:
    CTextMasterStyle9Atom(const CRecordHeader& header, Korv::CArchive& ar);
    // Level n's PF9; all zero past the levels.
    CTextPFException9 GetLevelPF9(int n) const;

    std::vector<CStyle9Level> levels;

protected:
    void Body(Korv::CArchive& ar) override;
};

class CStyleTextProp9Atom : public CPptAtom
{
public:
    struct CRun
    {
        CStyle9Level style;
        CTextSIException si;
    };

    CStyleTextProp9Atom(const CRecordHeader& header, Korv::CArchive& ar);

    std::vector<CRun> runs;

protected:
    void Body(Korv::CArchive& ar) override;
    bool AllowsRest() const override { return false; }
};

class COutlineTextPropsHeaderExAtom : public CPptAtom
{
public:
    COutlineTextPropsHeaderExAtom(const CRecordHeader& header, Korv::CArchive& ar);
    std::uint32_t slideIdRef = 0;
    std::uint32_t txType = 0;

protected:
    void Body(Korv::CArchive& ar) override;
};

class CFontEntityAtom : public CPptAtom
{
public:
    static constexpr int faceNameUnits = 32;

    // A new entity of the name with the four bytes 0.
    explicit CFontEntityAtom(const Korv::CUnicodeString& name);
    CFontEntityAtom(const CRecordHeader& header, Korv::CArchive& ar);
    int GetLength() const override { return 2 * faceNameUnits + 4; }

    // The face name up to its first NUL.
    Korv::CUnicodeString GetFaceName() const;

    Korv::CUnicodeString faceName; // the 32 units as stored
    std::uint32_t attributes = 0;  // character set, flags, font type, pitch and family

protected:
    void Body(Korv::CArchive& ar) override;
    bool KeepsRest() const override { return false; }
};

class CStringAtom : public CPptAtom
{
public:
    CStringAtom(const CRecordHeader& header, Korv::CArchive& ar);
    int GetLength() const override { return 2 * text.Length(); }

    Korv::CUnicodeString text;

protected:
    void Body(Korv::CArchive& ar) override;
    bool KeepsRest() const override { return false; }
};

class CMetaCharAtom : public CPptAtom
{
public:
    CMetaCharAtom(const CRecordHeader& header, Korv::CArchive& ar);
    std::uint32_t position = 0; // the character offset in its text

protected:
    void Body(Korv::CArchive& ar) override;
};

class CTextInteractiveInfoAtom : public CPptAtom
{
public:
    CTextInteractiveInfoAtom(std::uint32_t start, std::uint32_t end, int instance);
    CTextInteractiveInfoAtom(const CRecordHeader& header, Korv::CArchive& ar);
    int GetLength() const override { return 8; }

    std::uint32_t rangeStart = 0;
    std::uint32_t rangeEnd = 0;

protected:
    void Body(Korv::CArchive& ar) override;
    bool KeepsRest() const override { return false; }
};

class CComment10Atom : public CPptAtom
{
public:
    CComment10Atom(const CRecordHeader& header, Korv::CArchive& ar);
    std::uint32_t commentIndex = 0; // the date-time and anchor stay raw after it

protected:
    void Body(Korv::CArchive& ar) override;
};

// Picks the class of each record. Its state is the character count of the last text atom it
// made (-1 before any): a StyleTextPropAtom is read for that count and its final mark. One
// factory reads one top-level record.
class CPptFactory : public Quillex::IRecordFactory
{
public:
    std::unique_ptr<CRecord> CreateRecord(const CRecordHeader& header, Korv::CArchive& ar) override;

private:
    std::int64_t m_lastCharacterCount = -1;
};

// A record read through a fresh factory; a deep copy through one.
std::unique_ptr<CRecord> ReadPptRecord(Korv::CArchive& ar);
std::unique_ptr<CRecord> ClonePptRecord(const CRecord& record);
// A header at the current position and a user edit body after it, whatever the header's type.
std::unique_ptr<CUserEditAtom> ReadUserEditAtom(Korv::CArchive& ar);

// n bytes of 8-bit text, or n UTF-16 units: loading reads them as they stand; storing writes the
// text and a NUL, cut to n, and pads with NULs.
void SerializeFixedString(Korv::CArchive& ar, Korv::CString& text, int n);
void SerializeFixedUnicodeString(Korv::CArchive& ar, Korv::CUnicodeString& text, int n);

// Tree helpers: the first child of the type (and instance, when not -1), or null.
CRecord* FindChild(const CRecord& parent, int type, int instance = -1);
template <class T> T* FindChildOf(const CRecord& parent, int type, int instance = -1)
{
    return dynamic_cast<T*>(FindChild(parent, type, instance));
}
} // namespace Ppt
