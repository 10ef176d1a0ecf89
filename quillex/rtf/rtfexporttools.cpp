#include "rtf/rtfexporttools.h"

#include <glyphery/codepages.h>

#include <korv/containers.h>
#include <korv/exception.h>

#include <text/paragraph.h>

#include <cstring>
#include <string>

namespace Rtf
{
namespace
{
struct CEscape
{
    char16_t character;
    const char* text;
};
constexpr CEscape escapes[] = {{Text::lineSeparator, "\\line "}, {u'\n', "\\line "}, {u'\t', "\\tab "},
                               {u'{', "\\{"},          {u'}', "\\}"},      {u'\\', "\\\\"}};

Korv::CHashMap<char16_t, const char*>& EscapeMap()
{
    static Korv::CHashMap<char16_t, const char*> map;
    return map;
}

// Escapes fall back to this one byte, the question mark of the default "\uc1".
constexpr char fallback[] = "\\'3f";
// Unicode escapes in a row before an empty group breaks them up.
constexpr int maxEscapeRun = 255;

void Put(Korv::CArchive& ar, const char* s)
{
    ar.Write(s, static_cast<int>(std::strlen(s)));
}

void Put(Korv::CArchive& ar, const std::string& s)
{
    ar.Write(s.data(), static_cast<int>(s.size()));
}

void PutHexByte(Korv::CArchive& ar, unsigned char b)
{
    static constexpr char digits[] = "0123456789abcdef";
    char out[4] = {'\\', '\'', digits[b >> 4], digits[b & 0xF]};
    ar.Write(out, 4);
}

// A byte the readers would take as markup or drop (control bytes, CR among them) goes out as
// "\'hh"; any other byte below 0x80 as it is.
void PutTextByte(Korv::CArchive& ar, unsigned char b)
{
    if (b >= 0x80 || b < 0x20 || b == '\\' || b == '{' || b == '}')
        PutHexByte(ar, b);
    else
        ar.Write(&b, 1);
}

void PutUnicodeEscape(Korv::CArchive& ar, char16_t c)
{
    Put(ar, "\\u" + std::to_string(static_cast<std::int16_t>(c)));
    Put(ar, fallback);
}

const char* EscapeOf(char16_t c)
{
    const char* const* e = EscapeMap().FindValue(c);
    return e ? *e : nullptr;
}

// The one byte of c in the code page; false when the page has none or needs two.
bool SingleByte(char16_t c, unsigned codePage, unsigned char& b)
{
    const char* bytes = Unicode::TranslateUnicodeToChar(c, codePage);
    if (!bytes || bytes[0] == 0 || bytes[1] != 0)
        return false;
    b = static_cast<unsigned char>(bytes[0]);
    return true;
}
} // namespace

void AddEscapeMap()
{
    for (const CEscape& e : escapes)
        EscapeMap().SetAt(e.character, e.text);
}

void RemoveEscapeMap()
{
    EscapeMap().RemoveAll();
}

void WriteProperty(const Korv::CString& name, const CValue& value, Korv::CArchive& ar)
{
    Put(ar, "\\");
    switch (value.GetType())
    {
    case VT_Flag:
        Put(ar, name.Std());
        return;
    case VT_Integer:
        Put(ar, name.Std() + std::to_string(value.GetInteger()));
        return;
    case VT_Border:
        Put(ar, name.Std());
        WriteBorder(value.GetBorder(), ar);
        return;
    case VT_String:
        // A string value holds the chosen word of a group, which is what is written.
        Put(ar, value.GetString().ToUtf8());
        return;
    }
    KORV_INTERNAL_ERROR();
}

void WritePropertySet(const CPropertySet& set, Korv::CArchive& ar)
{
    for (const auto& a : set)
        WriteProperty(a.Name().ToUtf8(), a.Value(), ar);
    if (!set.IsEmpty())
        Put(ar, " ");
}

void WriteStoredProperties(const CStoredProperties& list, Korv::CArchive& ar)
{
    if (list.names.GetSize() != list.values.GetSize())
        KORV_INTERNAL_ERROR();
    for (int i = 0; i < list.names.GetSize(); ++i)
        WriteProperty(list.names[i].ToUtf8(), list.values[i], ar);
    if (!list.IsEmpty())
        Put(ar, " ");
}

void WriteStoredDestination(const CDestinationRecord& record, Korv::CArchive& ar)
{
    Put(ar, record.ignorable ? "{\\*\\" : "{\\");
    Put(ar, record.name.ToUtf8() + " ");
    ar.Write(record.text.Std().data(), static_cast<int>(record.text.Std().size()));
    Put(ar, "}");
}

void WriteBorder(const CBorderProperty& border, Korv::CArchive& ar)
{
    if (!border.style.IsEmpty())
        Put(ar, "\\" + border.style.ToUtf8());
    if (border.width != -1)
        Put(ar, "\\brdrw" + std::to_string(border.width));
    if (border.space != -1)
        Put(ar, "\\brsp" + std::to_string(border.space));
    if (border.colour != -1)
        Put(ar, "\\brdrcf" + std::to_string(border.colour));
}

void WriteListLevelIndent(int level, Korv::CArchive& ar)
{
    std::string n = std::to_string((static_cast<long long>(level) + 1) * 360);
    Put(ar, "\\li" + n + "\\lin" + n + "\\fi-360\\jclisttab\\tx" + n);
}

void WriteText(const Korv::CUnicodeString& text, int codePage, Korv::CArchive& ar)
{
    bool valid = codePage >= 0 && CodePages::IsValidId(static_cast<unsigned>(codePage));
    int run = 0;
    for (char16_t c : text.Std())
    {
        if (const char* e = EscapeOf(c))
        {
            Put(ar, e);
            continue;
        }
        unsigned char b = 0;
        // Half of a pair is no character of any code page: both halves go as escapes.
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (valid && !surrogate && SingleByte(c, static_cast<unsigned>(codePage), b))
        {
            PutTextByte(ar, b);
            run = 0;
            continue;
        }
        PutUnicodeEscape(ar, c);
        if (++run == maxEscapeRun)
        {
            Put(ar, "{}");
            run = 0;
        }
    }
}

void WriteAsciiText(const Korv::CUnicodeString& text, Korv::CArchive& ar)
{
    for (char16_t c : text.Std())
    {
        if (const char* e = EscapeOf(c))
        {
            Put(ar, e);
            continue;
        }
        const char* bytes = Unicode::TranslateUnicodeToChar(c, 1252);
        if (bytes && bytes[0] != 0)
        {
            if (bytes[1] != 0)
                KORV_INTERNAL_ERROR();
            unsigned char b = static_cast<unsigned char>(bytes[0]);
            if (b < 0x80)
            {
                PutTextByte(ar, b);
                continue;
            }
        }
        PutUnicodeEscape(ar, c);
    }
}
} // namespace Rtf
