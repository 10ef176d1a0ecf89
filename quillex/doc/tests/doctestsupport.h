// What the .doc tests share: the streams of a fixture, archives over bytes, and little-endian
// builders for crafted structures.
#pragma once

#include "docfuzzing.h"

#include "doc/docfib.h"
#include "doc/docstrings.h"

#include "general/imagefetcher.h"
#include "general/imagetools.h"
#include "general/memoryfilebuffer.h"

#include <ole/compoundfile.h>

#include <korv/archive.h>
#include <korv/file.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

namespace DocTests
{
struct CDocStreams
{
    std::string main;
    std::string table;
    std::string data; // empty when the file has none
    Doc::CFib fib;
};

// White space runs as one space, and none at the ends: LibreOffice lays text out its own way.
inline std::string Collapsed(const std::string& text)
{
    std::string collapsed;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            collapsed += c;
        else if (!collapsed.empty() && !collapsed.ends_with(' '))
            collapsed += ' ';
    if (collapsed.ends_with(' '))
        collapsed.pop_back();
    return collapsed;
}

inline std::string FixturePath(const std::string& name)
{
    return std::string(QUILLEX_FIXTURES) + "/doc/" + name;
}

inline std::string ReadStream(const Ole::CStorageReader& root, const char16_t* name)
{
    return root.HasStream(name) ? root.ReadStream(name, 1 << 26).Std() : std::string();
}

// The FIB is read from the main stream.
inline CDocStreams LoadFixture(const std::string& name)
{
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(Korv::CUnicodeString::FromUtf8(FixturePath(name)));
    CDocStreams streams;
    streams.main = ReadStream(file.Root(), u"WordDocument");
    Quillex::CMemoryFileBuffer buffer(streams.main.data(), static_cast<int>(streams.main.size()));
    Korv::CArchive ar(&buffer, Korv::CArchive::load);
    streams.fib.Read(ar);
    streams.table = ReadStream(file.Root(), streams.fib.UsesTable1() ? u"1Table" : u"0Table");
    streams.data = ReadStream(file.Root(), u"Data");
    return streams;
}

// A file of the fixtures folder, by its path below it.
inline std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(QUILLEX_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A picture of given bytes in its own type, 960 x 480 twips, as a filter's picture object hands
// it over.
class CBytesPicture : public Quillex::IImageFetcher
{
public:
    CBytesPicture(int type, std::string bytes) : m_type(type), m_bytes(std::move(bytes)) {}
    int GetImageType() override { return m_type; }
    Text::measure GetWidth() override { return {Text::unitTwip, 960}; }
    Text::measure GetHeight() override { return {Text::unitTwip, 480}; }
    void WriteImage(int type, Korv::CBaseFile* file) override
    {
        if (type != m_type)
            KORV_INTERNAL_ERROR();
        file->Write(m_bytes.data(), static_cast<int>(m_bytes.size()));
    }
    void Serialize(Korv::CArchive&) override {}

private:
    int m_type;
    std::string m_bytes;
};

// A BMP file of one 24-bit pixel.
inline std::string OnePixelBmp()
{
    std::string dib(40, '\0');
    dib[0] = 40;
    dib[4] = 1;
    dib[8] = 1;
    dib[12] = 1;
    dib[14] = 24;
    dib += std::string(4, '\x7F');
    return Quillex::DibToBmp(dib);
}

using CReader = DocFuzzing::CIn;
using CWriter = DocFuzzing::COut;

inline std::string Le16(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values)
    {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    }
    return s;
}

inline std::string Le32(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values)
        s += Le16({v & 0xFFFF, v >> 16});
    return s;
}

inline std::string Bytes(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values)
        s += static_cast<char>(v);
    return s;
}

inline Doc::CByteList List(const std::string& bytes)
{
    Doc::CByteList list;
    for (char c : bytes)
        list.Add(static_cast<std::uint8_t>(c));
    return list;
}

inline std::string Str(const Doc::CByteList& list)
{
    std::string s;
    for (std::uint8_t b : list)
        s += static_cast<char>(b);
    return s;
}

inline std::string Slice(const std::string& bytes, std::int64_t fc, std::int64_t lcb)
{
    return bytes.substr(static_cast<size_t>(fc), static_cast<size_t>(lcb));
}

// An OfficeArt record: its 8-byte header, then the body.
inline std::string Record(unsigned version, unsigned instance, unsigned type, const std::string& body)
{
    return Le16({version | (instance << 4), type}) + Le32({static_cast<unsigned>(body.size())}) + body;
}
inline std::string Container(unsigned type, const std::string& children)
{
    return Record(0xF, 0, type, children);
}

// The fixtures made from flat ODF sources.
inline const char* const fixtureNames[] = {"empty.doc", "text.doc", "table.doc", "drawing.doc", "sample.doc", "nesting.doc"};

// Puts the FIB image back over the main stream's FIB, for fixtures whose FIB has the image's
// layout (14 words, 22 longs).
inline void StoreFib(CDocStreams& streams)
{
    const size_t size = 154 + 8 * static_cast<size_t>(streams.fib.GetPairCount());
    streams.main.replace(0, size, reinterpret_cast<const char*>(streams.fib.Image().data()), size);
}

// A compound file at target: the fixture's entries with its three streams replaced by these.
inline void WriteDocFile(const std::string& fixture, const CDocStreams& streams, const Korv::CUnicodeString& target)
{
    const Ole::CCompoundReader source = Ole::CCompoundReader::OpenFile(Korv::CUnicodeString::FromUtf8(FixturePath(fixture)));
    Ole::CCompoundWriter writer(target);
    const char16_t* const table = streams.fib.UsesTable1() ? u"1Table" : u"0Table";
    writer.Root().CopyFrom(source.Root(), {u"WordDocument", u"0Table", u"1Table", u"Data"});
    writer.Root().WriteStream(u"WordDocument", Korv::CString(streams.main));
    writer.Root().WriteStream(table, Korv::CString(streams.table));
    if (!streams.data.empty())
        writer.Root().WriteStream(u"Data", Korv::CString(streams.data));
    writer.Commit();
}
} // namespace DocTests
