/*
 * Reads and writes the records of the PowerPoint binary stream. CPptFactory picks a class by
 * record type, and the loading constructor of that class calls ReadBody, which runs the class's
 * Body over a copy of the record's bytes; Write runs the same Body in the storing direction. A
 * field added to a Body therefore changes both directions and the length of the record. Records
 * depend on their order in one place: the factory remembers the length of the last text, and the
 * style atom after it needs that length to know where its runs end.
 */
#include "ppt/pptrecords.h"

#include "general/memoryfilebuffer.h"
#include "officeart/escherfactory.h"
#include "ppt/pptserialize.h"

#include <quillex/errors.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>

namespace Ppt
{
namespace
{
// Callers go straight on after this call without a return, so they count on the check raising an
// exception.
void Corrupt()
{
    Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
}
} // namespace

// The middle test takes in each type number from dateTimeMCAtom to footerMCAtom, so it depends on
// these constants being in numeric order.
bool IsMetaCharType(int type)
{
    return type == RecordType::slideNumberMCAtom || (type >= RecordType::dateTimeMCAtom && type <= RecordType::footerMCAtom) ||
           type == RecordType::rtfDateTimeMCAtom;
}

// Derived constructors call this themselves, because a call from the CPptAtom constructor would
// not reach their Body. The whole body is copied first, so the archive that Body gets ends where
// the record ends: loops on BytesRemaining stop there, and the outer archive stands behind the
// record however little Body reads.
void CPptAtom::ReadBody(Korv::CArchive& ar)
{
    const Korv::CString bytes = Quillex::ReadRecordBytes(ar, static_cast<std::uint32_t>(GetHeaderLength()));
    Quillex::CMemoryFileBuffer file(bytes.Bytes(), bytes.Length());
    Korv::CArchive body(&file, Korv::CArchive::load, 4096);
    ReadWithinBody([&] { Body(body); });
    const int used = static_cast<int>(body.GetPosition());
    // Bytes that Body left unread are an error unless the class allows a rest. If it also keeps
    // the rest, Write puts it back behind the fields: a body of 24 bytes of which Body reads 20
    // keeps the last 4.
    if (used < bytes.Length())
    {
        if (!AllowsRest())
            Corrupt();
        if (KeepsRest())
            m_rest = bytes.Mid(used);
    }
}

// The body is built in memory first, so that its size can be checked before anything reaches the
// target. The const_cast is there because Body serves both directions and so cannot be const.
void CPptAtom::Write(Korv::CArchive& ar) const
{
    Korv::CMemoryFile file(256);
    {
        Korv::CArchive body(&file, Korv::CArchive::store, 4096);
        const_cast<CPptAtom*>(this)->Body(body);
        if (!m_rest.IsEmpty())
            body.Write(m_rest.Bytes(), m_rest.Length());
        // Closed before the size is taken, since bytes may still wait in the archive's buffer.
        body.Close();
    }
    // A header whose length differs from the bytes behind it would make a reader look for the next
    // record in the wrong place, so a mismatch stops the write here.
    if (file.Size() != GetLength())
        KORV_INTERNAL_ERROR();
    WriteHeader(ar);
    ar.Write(file.Data(), file.Size());
}

CCurrentUserAtom::CCurrentUserAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    if (header.length < 20)
        Corrupt();
    ReadBody(ar);
}

// The checks stand between the fields, so they apply when storing as well as when loading. The
// order matters: the token is compared with the encrypted value first, because an encrypted file
// would otherwise be reported as corrupt.
void CCurrentUserAtom::Body(Korv::CArchive& ar)
{
    Io(ar, size);
    if (size != 20)
        Corrupt();
    Io(ar, token);
    if (token == encryptedToken)
        Korv::GenerateCheck(Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    if (token != headerToken)
        Corrupt();
    Io(ar, offsetToCurrentEdit);
    Io(ar, lenUserName);
    Io(ar, docFileVersion);
    if (docFileVersion != 1012)
        Corrupt();
    Io(ar, majorVersion);
    Io(ar, minorVersion);
    Io(ar, unused);
    SerializeFixedString(ar, ansiUserName, lenUserName);
    Io(ar, relVersion);
    // The Unicode name is optional and is known only by the length of the record. With lenUserName
    // 8, a length of 32 ends after relVersion, while 48 leaves 16 bytes for 8 UTF-16 units.
    if (lenUserName + 24 < GetHeaderLength())
        SerializeFixedUnicodeString(ar, unicodeUserName, lenUserName);
}

CUserEditAtom::CUserEditAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void CUserEditAtom::Write(Korv::CArchive& ar) const
{
    if (GetHeaderLength() < 1)
        KORV_INTERNAL_ERROR();
    CPptAtom::Write(ar);
}

void CUserEditAtom::Body(Korv::CArchive& ar)
{
    Io(ar, lastSlideIdRef);
    Io(ar, version);
    Io(ar, minorVersion);
    Io(ar, majorVersion);
    Io(ar, offsetLastEdit);
    Io(ar, offsetPersistDirectory);
    Io(ar, docPersistIdRef);
    Io(ar, persistIdSeed);
    Io(ar, lastView);
    Io(ar, unused);
    // The last field is present only in a longer record. Storing makes the same test on the header
    // length, so a record read without the field is written without it.
    if (GetHeaderLength() > lengthWithoutEncryption)
        Io(ar, encryptSessionPersistIdRef);
}

CPersistDirectoryAtom::CPersistDirectoryAtom()
    : CPptAtom(CRecordHeader::Make(0, 0, RecordType::persistDirectoryAtom, 0))
{
}

CPersistDirectoryAtom::CPersistDirectoryAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

// Packs the id into the low 20 bits and the number of offsets into the 12 bits above: id 5 with 3
// offsets gives 0x00300005. The offsets belong to consecutive ids starting at persistId. The range
// checks keep the two parts from running into each other, and an empty entry is refused.
void CPersistDirectoryAtom::AddEntry(std::uint32_t persistId, const std::vector<std::uint32_t>& offsets)
{
    if (persistId > maxPersistId || offsets.empty() || offsets.size() > static_cast<size_t>(maxEntryCount))
        KORV_INTERNAL_ERROR();
    m_entries.push_back({persistId | (static_cast<std::uint32_t>(offsets.size()) << 20), offsets});
    // One word for the entry and one for each offset: 3 offsets add 16 bytes.
    SetHeaderLength(GetHeaderLength() + 4 + 4 * static_cast<int>(offsets.size()));
}

void CPersistDirectoryAtom::Body(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        for (const CEntry& entry : m_entries)
        {
            ar << entry.word;
            for (std::uint32_t offset : entry.offsets)
                ar << offset;
        }
        return;
    }
    // The body has no entry count, so entries are read until it ends. The word 0x00300005
    // announces 3 offsets; CheckCount is asked about them, at 4 bytes each, before the vector is
    // sized. The id stays packed in the word.
    while (ar.BytesRemaining() > 0)
    {
        CEntry entry;
        ar >> entry.word;
        const std::uint32_t count = entry.word >> 20;
        CheckCount(ar, count, 4);
        entry.offsets.resize(count);
        for (std::uint32_t& offset : entry.offsets)
            ar >> offset;
        m_entries.push_back(std::move(entry));
    }
}

CSlidePersistAtom::CSlidePersistAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void CSlidePersistAtom::Body(Korv::CArchive& ar)
{
    Io(ar, persistIdRef);
    Io(ar, flags);
    Io(ar, cTexts);
    Io(ar, slideId);
    Io(ar, reserved);
}

CSlideAtom::CSlideAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

// The body is kept as raw bytes and written back unchanged; the getters below decode single fields
// out of it when asked.
void CSlideAtom::Body(Korv::CArchive& ar)
{
    if (ar.IsStoring())
        ar.Write(raw.data(), static_cast<int>(raw.size()));
    else
        ar.Read(raw.data(), static_cast<int>(raw.size()));
}

// Puts four bytes together as a little-endian number, whatever the byte order of the machine: 05
// 01 00 00 gives 261. The position must be at most 20, as the array has 24 bytes.
static std::uint32_t LongAt(const std::array<std::uint8_t, 24>& raw, size_t at)
{
    return static_cast<std::uint32_t>(raw[at]) | static_cast<std::uint32_t>(raw[at + 1]) << 8 |
           static_cast<std::uint32_t>(raw[at + 2]) << 16 | static_cast<std::uint32_t>(raw[at + 3]) << 24;
}

std::uint32_t CSlideAtom::GetMasterIdRef() const
{
    return LongAt(raw, 12);
}

std::uint32_t CSlideAtom::GetNotesIdRef() const
{
    return LongAt(raw, 16);
}

CTextHeaderAtom::CTextHeaderAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void CTextHeaderAtom::Body(Korv::CArchive& ar)
{
    Io(ar, textType);
}

// The header length is in bytes, two for each UTF-16 unit, so a text of 5 units gets 10.
CTextCharsAtom::CTextCharsAtom(const Korv::CUnicodeString& text)
    : CTextAtom(CRecordHeader::Make(0, 0, RecordType::textCharsAtom, static_cast<std::uint32_t>(2 * text.Length())))
{
    m_text = text;
}

CTextCharsAtom::CTextCharsAtom(const CRecordHeader& header, Korv::CArchive& ar) : CTextAtom(header, ar)
{
    ReadBody(ar);
}

void CTextCharsAtom::Body(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        for (char16_t ch : m_text.Std())
            ar << ch;
        return;
    }
    // The number of units comes from the header alone. With an odd length the last byte stays
    // unread and falls under the rule for a rest in ReadBody: 11 bytes give 5 units and a rest of
    // 1.
    m_text.SetLength(GetHeaderLength() / 2);
    for (char16_t& ch : m_text.Std())
        ar >> ch;
}

CTextBytesAtom::CTextBytesAtom(const CRecordHeader& header, Korv::CArchive& ar) : CTextAtom(header, ar)
{
    ReadBody(ar);
}

// One byte holds one character, U+0000 to U+00FF, and loading widens it without a code page.
// Storing writes the low byte of each unit, which loses nothing for a text that was loaded here.
void CTextBytesAtom::Body(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        for (char16_t ch : m_text.Std())
            ar << static_cast<std::uint8_t>(ch & 0xFF);
        return;
    }
    m_text.SetLength(GetHeaderLength());
    for (char16_t& ch : m_text.Std())
    {
        std::uint8_t b = 0;
        ar >> b;
        ch = b;
    }
}

CStyleTextPropAtom::CStyleTextPropAtom() : CPptAtom(CRecordHeader::Make(0, 0, RecordType::styleTextPropAtom, 0)) {}

// m_characters must be set before ReadBody runs, because Body uses it to find the end of both run
// lists.
CStyleTextPropAtom::CStyleTextPropAtom(const CRecordHeader& header, Korv::CArchive& ar, std::int64_t characters)
    : CPptAtom(header, ar), m_characters(characters)
{
    ReadBody(ar);
}

void CStyleTextPropAtom::Write(Korv::CArchive& ar) const
{
    CPptAtom::Write(ar);
}

// Paragraph runs and character runs describe the same text, so their counts must add up to the
// same total; code that edits one list has to keep the other in step.
std::int64_t CStyleTextPropAtom::GetCharacterCount() const
{
    std::int64_t characters = 0, paragraphs = 0;
    for (const CCharacterRun& run : characterRuns)
        characters += run.count;
    for (const CParagraphRun& run : paragraphRuns)
        paragraphs += run.count;
    if (characters != paragraphs)
        KORV_INTERNAL_ERROR();
    return characters;
}

// All paragraph runs come first, then all character runs, with no count before either list.
// Loading ends a list when its counts reach m_characters. For a text of 10 characters that is 11,
// so paragraph runs of 6 and 5 end the first list and the next bytes are read as character runs.
// The last run of a list may go past the total.
void CStyleTextPropAtom::Body(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        for (CParagraphRun& run : paragraphRuns)
        {
            ar << run.count << run.indentLevel;
            run.pf.Serialize(ar);
        }
        for (CCharacterRun& run : characterRuns)
        {
            ar << run.count;
            run.cf.Serialize(ar);
        }
        return;
    }
    // The runs are read while the body lasts: a run of count 0 cannot reach into later records.
    for (std::int64_t sum = 0; sum < m_characters;)
    {
        CParagraphRun run;
        ar >> run.count >> run.indentLevel;
        run.pf.Serialize(ar);
        sum += run.count;
        paragraphRuns.push_back(std::move(run));
    }
    for (std::int64_t sum = 0; sum < m_characters;)
    {
        CCharacterRun run;
        ar >> run.count;
        run.cf.Serialize(ar);
        sum += run.count;
        characterRuns.push_back(run);
    }
}

CTextCFExceptionAtom::CTextCFExceptionAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void CTextCFExceptionAtom::Body(Korv::CArchive& ar)
{
    cf.Serialize(ar);
}

CTextPFExceptionAtom::CTextPFExceptionAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void CTextPFExceptionAtom::Body(Korv::CArchive& ar)
{
    Io(ar, reserved);
    pf.Serialize(ar);
}

CTextMasterStyleAtom::CTextMasterStyleAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

// A level that the atom does not hold gives a default exception and no error, so callers need not
// know how many levels there are.
CTextPFException CTextMasterStyleAtom::GetLevelPF(int n) const
{
    if (n < 0 || n >= static_cast<int>(levels.size()))
        return {};
    return levels[static_cast<size_t>(n)].pf;
}

// Keeps the levels twice: m_stored in the order in which they are written, and levels indexed by
// level number for lookups. Storing uses m_stored alone, so a change made only in levels does not
// reach the file.
void CTextMasterStyleAtom::Body(Korv::CArchive& ar)
{
    const bool numbered = GetInstance() >= 5;
    std::uint16_t count = static_cast<std::uint16_t>(m_stored.size());
    Io(ar, count);
    if (ar.IsLoading())
    {
        CheckCount(ar, count, 8); // each level holds two masks at least
        levels.assign(count, CLevel{});
        m_stored.assign(count, CStoredLevel{});
    }
    for (std::uint16_t i = 0; i < count; ++i)
    {
        CStoredLevel& stored = m_stored[i];
        // Without a number in the file, the position of an entry is its level. From instance 5 on,
        // the number read next replaces it.
        if (ar.IsLoading())
            stored.number = i;
        if (numbered)
            Io(ar, stored.number);
        // The number becomes an index into levels below, so it must be under count before it is
        // used.
        if (stored.number >= count)
            Corrupt();
        stored.level.pf.Serialize(ar);
        stored.level.cf.Serialize(ar);
        if (ar.IsLoading())
            levels[stored.number] = stored.level;
    }
    // Levels that each came once are written back in level order; a file that gives a number
    // twice (and so leaves another out) keeps its entries as they came, which keep its length.
    if (ar.IsLoading())
    {
        // Entries numbered 2, 0, 1 are sorted to 0, 1, 2. Entries 0, 0, 1 stay as they are; in
        // levels the second 0 has then replaced the first, and level 2 keeps its default.
        std::vector<bool> seen(count, false);
        bool eachOnce = true;
        for (const CStoredLevel& stored : m_stored)
        {
            eachOnce = eachOnce && !seen[stored.number];
            seen[stored.number] = true;
        }
        if (eachOnce)
            std::sort(m_stored.begin(), m_stored.end(),
                      [](const CStoredLevel& a, const CStoredLevel& b) { return a.number < b.number; });
    }
}

// The masks go before the extension, because a reader learns from them whether it follows.
void CStyle9Level::Serialize(Korv::CArchive& ar)
{
    pf9.Serialize(ar);
    Io(ar, masks);
    if (masks & extensionMask)
        Io(ar, extension);
}

CTextMasterStyle9Atom::CTextMasterStyle9Atom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

CTextPFException9 CTextMasterStyle9Atom::GetLevelPF9(int n) const
{
    if (n < 0 || n >= static_cast<int>(levels.size()))
        return {};
    return levels[static_cast<size_t>(n)].pf9;
}

// These levels carry no number of their own in the file: the position is the level, and levels
// itself is what gets written.
void CTextMasterStyle9Atom::Body(Korv::CArchive& ar)
{
    std::uint16_t count = static_cast<std::uint16_t>(levels.size());
    Io(ar, count);
    if (ar.IsLoading())
    {
        CheckCount(ar, count, 8);
        levels.assign(count, CStyle9Level{});
    }
    for (CStyle9Level& level : levels)
        level.Serialize(ar);
}

CStyleTextProp9Atom::CStyleTextProp9Atom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

// There is no run count. Runs fill the body to its end, which works because ReadBody limits the
// archive to this record.
void CStyleTextProp9Atom::Body(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        for (CRun& run : runs)
        {
            run.style.Serialize(ar);
            run.si.Serialize(ar);
        }
        return;
    }
    while (ar.BytesRemaining() > 0)
    {
        CRun run;
        run.style.Serialize(ar);
        run.si.Serialize(ar);
        runs.push_back(std::move(run));
    }
}

COutlineTextPropsHeaderExAtom::COutlineTextPropsHeaderExAtom(const CRecordHeader& header, Korv::CArchive& ar)
    : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void COutlineTextPropsHeaderExAtom::Body(Korv::CArchive& ar)
{
    Io(ar, slideIdRef);
    Io(ar, txType);
}

// The length does not depend on the name: the field has a fixed number of units at 2 bytes each,
// and the attributes take 4 more.
CFontEntityAtom::CFontEntityAtom(const Korv::CUnicodeString& name)
    : CPptAtom(CRecordHeader::Make(0, 0, RecordType::fontEntityAtom, 2 * faceNameUnits + 4)), faceName(name)
{
}

CFontEntityAtom::CFontEntityAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

// After loading, faceName holds the whole fixed field, with whatever follows the terminator, so
// that it can be written back as it came. The name ends at the first null, or fills the field if
// there is none.
Korv::CUnicodeString CFontEntityAtom::GetFaceName() const
{
    const int end = faceName.Find(u'\0');
    return end < 0 ? faceName : faceName.Left(end);
}

void CFontEntityAtom::Body(Korv::CArchive& ar)
{
    SerializeFixedUnicodeString(ar, faceName, faceNameUnits);
    Io(ar, attributes);
}

CStringAtom::CStringAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

// The string has neither a count nor a terminator of its own; half the header length gives its
// units.
void CStringAtom::Body(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        for (char16_t ch : text.Std())
            ar << ch;
        return;
    }
    text.SetLength(GetHeaderLength() / 2);
    for (char16_t& ch : text.Std())
        ar >> ch;
}

CMetaCharAtom::CMetaCharAtom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void CMetaCharAtom::Body(Korv::CArchive& ar)
{
    Io(ar, position);
}

CTextInteractiveInfoAtom::CTextInteractiveInfoAtom(std::uint32_t start, std::uint32_t end, int instance)
    : CPptAtom(CRecordHeader::Make(0, instance, RecordType::textInteractiveInfoAtom, 0)), rangeStart(start), rangeEnd(end)
{
}

CTextInteractiveInfoAtom::CTextInteractiveInfoAtom(const CRecordHeader& header, Korv::CArchive& ar)
    : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void CTextInteractiveInfoAtom::Body(Korv::CArchive& ar)
{
    Io(ar, rangeStart);
    Io(ar, rangeEnd);
}

CComment10Atom::CComment10Atom(const CRecordHeader& header, Korv::CArchive& ar) : CPptAtom(header, ar)
{
    ReadBody(ar);
}

void CComment10Atom::Body(Korv::CArchive& ar)
{
    Io(ar, commentIndex);
}

// The type decides first, through the switch and the meta character test; only then does the
// container flag of the header count, and what is left goes to the drawing factory. Containers
// receive this factory, so their children are chosen by the same rules and share the remembered
// text length.
std::unique_ptr<CRecord> CPptFactory::CreateRecord(const CRecordHeader& header, Korv::CArchive& ar)
{
    const int type = header.GetType();
    switch (type)
    {
    case RecordType::slideAtom:
        return std::make_unique<CSlideAtom>(header, ar);
    case RecordType::slidePersistAtom:
        return std::make_unique<CSlidePersistAtom>(header, ar);
    // Listed ahead of the container test, so a record of this type is read as a plain atom even if
    // its header has the form of a container.
    case 0x0428:
        return std::make_unique<Quillex::CAtomRecord>(header, ar);
    case RecordType::textHeaderAtom:
        // A new text starts empty. If no text atom follows the header, the style atom still gets a
        // count of 1 and not the length of the text before.
        m_lastCharacterCount = 0;
        return std::make_unique<CTextHeaderAtom>(header, ar);
    case RecordType::textCharsAtom:
    case RecordType::textBytesAtom:
    {
        std::unique_ptr<CTextAtom> atom;
        if (type == RecordType::textCharsAtom)
            atom = std::make_unique<CTextCharsAtom>(header, ar);
        else
            atom = std::make_unique<CTextBytesAtom>(header, ar);
        m_lastCharacterCount = atom->GetText().Length();
        return atom;
    }
    case RecordType::styleTextPropAtom:
        // The assignments above give 0 or more, so a negative count means that this factory has
        // met no text yet and the runs would have no end to be read to.
        if (m_lastCharacterCount < 0)
            Corrupt();
        // The runs cover one character more than the text atom holds, for the end of the last
        // paragraph: a text of 10 asks for 11.
        return std::make_unique<CStyleTextPropAtom>(header, ar, m_lastCharacterCount + 1);
    case RecordType::textMasterStyleAtom:
        return std::make_unique<CTextMasterStyleAtom>(header, ar);
    case RecordType::textCFExceptionAtom:
        return std::make_unique<CTextCFExceptionAtom>(header, ar);
    case RecordType::textPFExceptionAtom:
        return std::make_unique<CTextPFExceptionAtom>(header, ar);
    case RecordType::styleTextProp9Atom:
        return std::make_unique<CStyleTextProp9Atom>(header, ar);
    case RecordType::textMasterStyle9Atom:
        return std::make_unique<CTextMasterStyle9Atom>(header, ar);
    case RecordType::outlineTextPropsHeaderExAtom:
        return std::make_unique<COutlineTextPropsHeaderExAtom>(header, ar);
    case RecordType::fontEntityAtom:
        return std::make_unique<CFontEntityAtom>(header, ar);
    case RecordType::cString:
        return std::make_unique<CStringAtom>(header, ar);
    case RecordType::textInteractiveInfoAtom:
        return std::make_unique<CTextInteractiveInfoAtom>(header, ar);
    case RecordType::userEditAtom:
        return std::make_unique<CUserEditAtom>(header, ar);
    case RecordType::currentUserAtom:
        return std::make_unique<CCurrentUserAtom>(header, ar);
    // Made a container by its type, without a look at the container flag, so that the records
    // inside it are parsed.
    case RecordType::binaryTagData:
        return std::make_unique<Quillex::CContainerRecord>(header, ar, this);
    case RecordType::persistDirectoryAtom:
        return std::make_unique<CPersistDirectoryAtom>(header, ar);
    case RecordType::comment10Atom:
        return std::make_unique<CComment10Atom>(header, ar);
    default:
        break;
    }
    if (IsMetaCharType(type))
        return std::make_unique<CMetaCharAtom>(header, ar);
    if (header.IsContainer())
        return std::make_unique<Quillex::CContainerRecord>(header, ar, this);
    return Quillex::CEscherFactory::Get().CreateRecord(header, ar);
}

// Each call has a factory of its own, so the text length remembered in one persist object cannot
// serve a style atom in the next.
std::unique_ptr<CRecord> ReadPptRecord(Korv::CArchive& ar)
{
    CPptFactory factory;
    return Quillex::ReadRecord(ar, &factory);
}

std::unique_ptr<CRecord> ClonePptRecord(const CRecord& record)
{
    CPptFactory factory;
    return Quillex::CloneRecord(&record, &factory);
}

// Builds the atom directly and not through the factory, which gives the caller the concrete type.
// The archive must stand at the header of an edit record.
std::unique_ptr<CUserEditAtom> ReadUserEditAtom(Korv::CArchive& ar)
{
    const CRecordHeader header = Quillex::ReadRecordHeader(ar);
    return std::make_unique<CUserEditAtom>(header, ar);
}

// Loading takes all n bytes, nulls included. Storing works on a copy, so the caller's text keeps
// its length: "abc" with n 5 gets a null behind it before it is brought to 5 bytes, while with n 2
// it is cut to "ab" and no null is written.
void SerializeFixedString(Korv::CArchive& ar, Korv::CString& text, int n)
{
    if (ar.IsLoading())
    {
        CheckCount(ar, static_cast<std::uint32_t>(n), 1);
        text.SetLength(n);
        if (n > 0)
            ar.Read(text.Buffer(), n);
        return;
    }
    Korv::CString out = text;
    out += '\0';
    out.SetLength(n);
    if (n > 0)
        ar.Write(out.Bytes(), n);
}

// As above in UTF-16: n counts units, so the field takes 2n bytes, and that is what the check
// before the resize asks for.
void SerializeFixedUnicodeString(Korv::CArchive& ar, Korv::CUnicodeString& text, int n)
{
    if (ar.IsLoading())
    {
        CheckCount(ar, static_cast<std::uint32_t>(n), 2);
        text.SetLength(n);
        for (char16_t& ch : text.Std())
            ar >> ch;
        return;
    }
    Korv::CUnicodeString out = text;
    out += u'\0';
    out.SetLength(n);
    for (char16_t ch : out.Std())
        ar << ch;
}

// Looks at direct children only and returns the first match in file order, or null. A negative
// instance matches any instance. The parent keeps ownership of the result.
CRecord* FindChild(const CRecord& parent, int type, int instance)
{
    for (CRecord* child = parent.GetFirstChild(); child; child = child->GetNext())
        if (child->GetType() == type && (instance < 0 || child->GetInstance() == instance))
            return child;
    return nullptr;
}
} // namespace Ppt
