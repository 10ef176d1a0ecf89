// The language table: lookups by identifier, name and ISO code, and the record's fields.
#include <glyphery/codepages.h>
#include <glyphery/languages.h>

#include "languagetable.h"
#include "namesparser.h"

#include <korv/exception.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace Glyphery
{
namespace
{
int CompareBytes(const char* a, const char* b)
{
    return std::strcmp(a, b); // compares as unsigned bytes
}

unsigned short FindKey(const CLanguageKey* keys, int count, const char* key)
{
    int lo = 0, hi = count;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const int cmp = CompareBytes(keys[mid].Key, key);
        if (cmp == 0)
            return keys[mid].Id;
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

bool EncodeName(const char16_t* name, Korv::CString& out)
{
    if (!name)
        KORV_INTERNAL_ERROR();
    return EncodeInNamesCodePage(name, out);
}

Korv::CString EncodeNameOrFail(const char16_t* name)
{
    Korv::CString bytes;
    if (!EncodeName(name, bytes))
        KORV_INTERNAL_ERROR();
    return bytes;
}

unsigned SystemCodePage() { return CodePages::GetSystemCodePageId(cptWindows); }

const Korv::CUnicodeSet& RoleSet(unsigned short id, int role) { return LanguageSet(LanguageRecord(id).Sets[role]); }
} // namespace

const CLanguageRecord* FindLanguage(unsigned short id)
{
    if (id == 0)
        return nullptr;
    const int bucket = id % languageBucketCount;
    for (int i = languageBucketStarts[bucket]; i < languageBucketStarts[bucket + 1]; ++i)
        if (languageRecords[i].Id == id)
            return &languageRecords[i];
    return nullptr;
}

const CLanguageRecord& LanguageRecord(unsigned short id)
{
    const CLanguageRecord* record = FindLanguage(id);
    if (!record)
        KORV_INTERNAL_ERROR();
    return *record;
}

unsigned short FindLanguageName(const char* name)
{
    if (!name)
        KORV_INTERNAL_ERROR();
    return FindKey(languageNames, languageNameCount, name);
}
} // namespace Glyphery

namespace Languages
{
using namespace Glyphery;

unsigned short GetId(const char* name)
{
    const unsigned short id = FindLanguageName(name);
    if (id == 0)
        KORV_INTERNAL_ERROR();
    return id;
}

unsigned short GetId(const char16_t* name) { return GetId(EncodeNameOrFail(name).Str()); }

bool IsValidName(const char* name) { return FindLanguageName(name) != 0; }

// A wide name that code page 1251 cannot hold is a caller's error here, as for GetId.
bool IsValidName(const char16_t* name) { return FindLanguageName(EncodeNameOrFail(name).Str()) != 0; }

bool IsValidId(unsigned short id) { return FindLanguage(id) != nullptr; }

bool IsUserDefined(unsigned short id)
{
    LanguageRecord(id);
    const unsigned primary = id & 0x3FFu, sublanguage = id >> 10;
    return (primary >= 0x200 && primary <= 0x3FF) || (sublanguage >= 0x20 && sublanguage <= 0x3F);
}

void GetValidIds(Korv::CArray<unsigned short, Korv::CurrentMemoryManager>& ids)
{
    ids.RemoveAll();
    for (int i = 0; i < languageRecordCount; ++i)
        ids.Add(languageRecords[i].Id);
}

Korv::CString GetName(unsigned short id) { return Korv::CString(LanguageRecord(id).Name); }

Korv::CUnicodeString GetNameW(unsigned short id)
{
    return Unicode::TranslateCharToUnicode(Korv::CString(LanguageRecord(id).Name), CodePages::GetNamesCodePageId());
}

namespace
{
std::mutex displayTextsLock;
std::vector<Korv::CMessageText> displayTexts; // registered with the catalogue while not empty
} // namespace

void AddDisplayNameTexts()
{
    std::lock_guard<std::mutex> lock(displayTextsLock);
    if (!displayTexts.empty())
        return;
    displayTexts.reserve(static_cast<size_t>(languageRecordCount));
    for (int i = 0; i < languageRecordCount; ++i)
        displayTexts.push_back({languageRecords[i].DisplayNameId, languageRecords[i].DisplayText});
    Korv::AddMessageTexts(displayTexts.data(), displayTexts.size());
}

void RemoveDisplayNameTexts()
{
    std::lock_guard<std::mutex> lock(displayTextsLock);
    if (displayTexts.empty())
        return;
    Korv::RemoveMessageTexts(displayTexts.data(), displayTexts.size());
    displayTexts.clear();
}

Korv::CUnicodeString GetDisplayName(unsigned short id)
{
    const CLanguageRecord& record = LanguageRecord(id);
    AddDisplayNameTexts();
    return Korv::CMessage(record.DisplayNameId).UnicodeStr();
}

unsigned short GetPrimaryLanguage(unsigned short id)
{
    LanguageRecord(id);
    return static_cast<unsigned short>((id & 0x3FFu) | 0x400u);
}

unsigned GetProperties(unsigned short id) { return LanguageRecord(id).Properties; }

unsigned GetCodePage(unsigned short id, TCodePageType type)
{
    const CLanguageRecord& record = LanguageRecord(id);
    if (type < 0 || type > 4)
        KORV_INTERNAL_ERROR();
    return record.CodePageIds[type];
}

unsigned GetCodePageSB(unsigned short id, TCodePageType type)
{
    const unsigned page = GetCodePage(id, type);
    if (page == 0 || CodePages::GetMaxMultiByteLength(page) > 1)
        return 0;
    return page;
}

unsigned short GetIdFromIso(const Korv::CString& code, bool cutToPrimary)
{
    Korv::CString lower = code;
    lower.MakeLower();
    const unsigned short id = FindKey(languageIsoCodes, languageIsoCodeCount, lower.Str());
    if (id != 0 && cutToPrimary && code.Find('-') < 0)
        return static_cast<unsigned short>(id & 0x3FFu);
    return id;
}

unsigned short GetIdFromIso(const Korv::CUnicodeString& code, bool cutToPrimary)
{
    return GetIdFromIso(Unicode::TranslateUnicodeToNearestChar(code, SystemCodePage()), cutToPrimary);
}

Korv::CString GetIsoFromId(unsigned short id, bool withRegion)
{
    const bool neutral = id < 0x400;
    if (neutral)
    {
        if (!withRegion)
            KORV_INTERNAL_ERROR();
        id = static_cast<unsigned short>((id & 0x3FFu) | 0x400u);
    }
    const CLanguageRecord& record = LanguageRecord(id);
    Korv::CString code(withRegion ? record.IsoRegionCode : record.IsoCode);
    if (neutral)
    {
        const int dash = code.Find('-');
        if (dash >= 0)
            code = code.Left(dash);
    }
    return code;
}

Korv::CUnicodeString GetIsoFromIdW(unsigned short id, bool withRegion)
{
    return Unicode::TranslateCharToUnicode(GetIsoFromId(id, withRegion), SystemCodePage());
}

unsigned long GetLCID(unsigned short id)
{
    LanguageRecord(id);
    return id; // no language of the table has a sort identifier
}

unsigned long GetLCID(const char* name) { return GetLCID(GetId(name)); }

unsigned long GetLCID(const char16_t* name) { return GetLCID(GetId(name)); }

unsigned short GetIdFromLCID(unsigned long lcid)
{
    if (lcid == 0xFFFFFFFFul)
        KORV_INTERNAL_ERROR();
    const auto id = static_cast<unsigned short>(lcid & 0xFFFFu);
    return FindLanguage(id) ? id : 0;
}

const Korv::CUnicodeSet& GetAlphabet(unsigned short id) { return RoleSet(id, 0); }
const Korv::CUnicodeSet& GetPrefixes(unsigned short id) { return RoleSet(id, 1); }
const Korv::CUnicodeSet& GetSuffixes(unsigned short id) { return RoleSet(id, 2); }
const Korv::CUnicodeSet& GetInterwordPunctuators(unsigned short id) { return RoleSet(id, 3); }
const Korv::CUnicodeSet& GetIgnorableSymbols(unsigned short id) { return RoleSet(id, 4); }
const Korv::CUnicodeSet& GetDigits(unsigned short id) { return RoleSet(id, 5); }
const Korv::CUnicodeSet& GetNumberPrefixes(unsigned short id) { return RoleSet(id, 6); }
const Korv::CUnicodeSet& GetNumberSuffixes(unsigned short id) { return RoleSet(id, 7); }
const Korv::CUnicodeSet& GetNumberSeparators(unsigned short id) { return RoleSet(id, 8); }
} // namespace Languages
