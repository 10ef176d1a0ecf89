// Reads any bytes as the streams of a .doc file: every structure the module reads, written back,
// read again and written again, which must give the same bytes. Shared by the fuzz target and the
// module's hostile-input tests.
#pragma once

#include "doc/docbintables.h"
#include "doc/docplc.h"
#include "doc/docstructures.h"

#include "general/memoryfilebuffer.h"

#include <quillex/errors.h>

#include <korv/archive.h>
#include <korv/file.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace DocFuzzing
{
// A 4-byte length and the main stream, a 4-byte length and the table stream, the rest the Data
// stream (none when empty).
struct CInput
{
    std::string main;
    std::string table;
    std::string data;
};

inline CInput Split(const std::uint8_t* bytes, std::size_t size)
{
    const std::string all(reinterpret_cast<const char*>(bytes), size);
    CInput input;
    size_t at = 0;
    const auto take = [&]() {
        std::uint32_t length = 0;
        for (int i = 0; i < 4 && at < all.size(); ++i)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(all[at++])) << (8 * i);
        const std::string part = all.substr(at, length);
        at += part.size();
        return part;
    };
    input.main = take();
    input.table = take();
    input.data = all.substr(at);
    return input;
}

inline std::string Join(const CInput& input)
{
    std::string all;
    for (const std::string* part : {&input.main, &input.table})
    {
        const auto length = static_cast<std::uint32_t>(part->size());
        for (int i = 0; i < 4; ++i)
            all += static_cast<char>((length >> (8 * i)) & 0xFF);
        all += *part;
    }
    return all + input.data;
}

// What hostile streams may raise.
inline bool IsRefusal(const Korv::CCheckException& e)
{
    return e.Is(Quillex::ERR_QLX_FILE_CORRUPT) || e.Is(Quillex::ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION) ||
           e.Is(Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED) || e.Is(Doc::ERR_QLX_DOC_TEMPLATES_NOT_SUPPORTED) ||
           e.Is(Doc::ERR_QLX_DOC_AUTOTEXT_NOT_SUPPORTED) || e.Is(Doc::ERR_QLX_DOC_OLD_VERSION_NOT_SUPPORTED);
}

// A loading archive over a copy of the bytes.
class CIn
{
public:
    explicit CIn(std::string bytes)
        : m_bytes(std::move(bytes)), m_file(m_bytes.data(), static_cast<int>(m_bytes.size())),
          ar(&m_file, Korv::CArchive::load)
    {
    }

private:
    std::string m_bytes;
    Quillex::CMemoryFileBuffer m_file;

public:
    Korv::CArchive ar;
};

// A storing archive whose bytes Bytes() gives once closed.
class COut
{
public:
    COut() : ar(&m_file, Korv::CArchive::store) {}
    std::string Bytes()
    {
        if (ar.IsOpen())
            ar.Close();
        return m_file.ToString().Std();
    }

private:
    Korv::CMemoryFile m_file;

public:
    Korv::CArchive ar;
};

struct CStreams
{
    std::string main;
    std::string table;
    std::string data;
    bool operator==(const CStreams&) const = default;
};

// Runs one reader; a refusal ends it. Answers false only when what was read did not write back
// alike.
inline bool Step(const std::function<bool()>& step)
{
    try
    {
        return step();
    }
    catch (const Korv::CCheckException& e)
    {
        if (!IsRefusal(e))
            throw;
        return true;
    }
}

// A structure read from the streams, written, read from what was written and written again.
template <class T>
bool WritesBackAlike(const std::function<void(T&, Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive& data,
                                              const CStreams&)>& read,
                     const std::function<void(const T&, Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive& data)>& write,
                     const CStreams& source)
{
    const auto readFrom = [&](T& object, const CStreams& streams) {
        CIn main(streams.main);
        CIn table(streams.table);
        CIn data(streams.data);
        read(object, main.ar, table.ar, data.ar, streams);
    };
    const auto writeOut = [&](const T& object) {
        COut main;
        COut table;
        COut data;
        write(object, main.ar, table.ar, data.ar);
        return CStreams{main.Bytes(), table.Bytes(), data.Bytes()};
    };
    T first;
    readFrom(first, source);
    const CStreams written = writeOut(first);
    T second;
    readFrom(second, written);
    return writeOut(second) == written;
}

inline void SeekPair(Korv::CArchive& table, const Doc::CFib& fib, int pair)
{
    Doc::CheckStreamRange(table, fib.GetFc(pair), fib.GetLcb(pair));
    table.Seek(fib.GetFc(pair));
}

// The piece table inside the Clx, after its property lists.
inline bool PiecesWriteBack(const CInput& input, const Doc::CFib& fib)
{
    CIn table(input.table);
    SeekPair(table.ar, fib, Doc::pairClx);
    const std::int64_t end = fib.GetFc(Doc::pairClx) + std::int64_t{fib.GetLcb(Doc::pairClx)};
    std::uint8_t kind = 0;
    table.ar >> kind;
    while (kind == 1)
    {
        std::uint16_t cb = 0;
        table.ar >> cb;
        Doc::CheckRemaining(table.ar, cb);
        table.ar.Skip(cb);
        table.ar >> kind;
    }
    if (kind != 2)
        Doc::ThrowFileCorrupt();
    std::uint32_t lcb = 0;
    table.ar >> lcb;
    if (table.ar.GetPosition() + std::int64_t{lcb} > end)
        Doc::ThrowFileCorrupt();
    Doc::CPieceTable pieces;
    pieces.Read(table.ar, lcb, static_cast<std::int64_t>(input.main.size()));
    COut out;
    return pieces.Write(out.ar) == static_cast<int>(lcb);
}

// Every reader of the module over the input: the names of the structures that did not write back
// alike, empty when all did.
inline std::string ReadAndWriteBack(const CInput& input)
{
    Doc::CFib fib;
    std::string different;
    const auto check = [&](const char* name, bool alike) {
        if (!alike)
            different += different.empty() ? name : std::string(", ") + name;
    };
    const bool hasFib = Step([&] {
        CIn main(input.main);
        fib.Read(main.ar);
        return true;
    }) && fib.GetIdent() == Doc::CFib::identifier;
    if (!hasFib)
        return different;
    const CStreams source{input.main, input.table, input.data};
    // The table-stream structures, with the drawings; the FIB they write is their own.
    check("table-stream data", Step([&] {
        Doc::CFib written;
        return WritesBackAlike<Doc::CTableStreamData>(
            [&](Doc::CTableStreamData& data, Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive&,
                const CStreams& streams) { data.Read(table, main, &streams == &source ? fib : written); },
            [&](const Doc::CTableStreamData& data, Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive&) {
                data.Write(table, main, written);
            },
            source);
    }));
    const auto pagesOf = [&](int pair, auto tag) {
        using T = decltype(tag);
        return Step([&] {
            return WritesBackAlike<T>(
                [&](T& bins, Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive& data, const CStreams& streams) {
                    const bool original = &streams == &source;
                    if (original)
                        SeekPair(table, fib, pair);
                    const std::int64_t lcb = original ? fib.GetLcb(pair) : table.GetLength();
                    if constexpr (std::is_same_v<T, Doc::CChpxBinTable>)
                        bins.Read(main, table, lcb);
                    else
                        bins.Read(main, table, streams.data.empty() ? nullptr : &data, lcb);
                },
                [&](const T& bins, Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive& data) {
                    if constexpr (std::is_same_v<T, Doc::CChpxBinTable>)
                        bins.Write(main, table);
                    else
                        bins.Write(main, table, &data);
                },
                source);
        });
    };
    check("CHPX pages", pagesOf(Doc::pairPlcfBteChpx, Doc::CChpxBinTable()));
    check("PAPX pages", pagesOf(Doc::pairPlcfBtePapx, Doc::CPapxBinTable()));
    check("sections", Step([&] {
        return WritesBackAlike<Doc::CSectionTable>(
            [&](Doc::CSectionTable& sections, Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive&,
                const CStreams& streams) {
                const bool original = &streams == &source;
                if (original)
                    SeekPair(table, fib, Doc::pairPlcfSed);
                sections.Read(table, main, original ? fib.GetLcb(Doc::pairPlcfSed) : table.GetLength());
            },
            [&](const Doc::CSectionTable& sections, Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive&) {
                sections.Write(main, table);
            },
            source);
    }));
    check("pieces", Step([&] {
        bool same = true;
        Doc::ReadOrCorrupt([&] { same = PiecesWriteBack(input, fib); });
        return same;
    }));
    return different;
}
} // namespace DocFuzzing


#include "doc/docimporter.h"

#include <ole/compoundfile.h>
#include <text/document.h>

namespace DocFuzzing
{
// The streams as a compound file (the table under both names, so that either FIB flag finds it).
inline Korv::CString MakeCompoundFile(const CInput& input)
{
    Ole::CCompoundWriter writer(u"fuzz.doc");
    writer.Root().WriteStream(u"WordDocument", Korv::CString(input.main));
    writer.Root().WriteStream(u"0Table", Korv::CString(input.table));
    writer.Root().WriteStream(u"1Table", Korv::CString(input.table));
    if (!input.data.empty())
        writer.Root().WriteStream(u"Data", Korv::CString(input.data));
    return writer.CommitToMemory();
}

// Imports the streams into a new document; false when the file was refused as damaged or
// unsupported. Any other exception passes.
inline bool ImportStreams(const CInput& input)
{
    const Korv::CString bytes = MakeCompoundFile(input);
    try
    {
        auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        Doc::CImporter importer(document.Get(), Ole::CCompoundReader::OpenMemory(bytes, u"fuzz.doc"), nullptr);
        importer.Import();
        return true;
    }
    catch (const Korv::CCheckException& e)
    {
        if (IsRefusal(e) || e.Is(Doc::ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED))
            return false;
        throw;
    }
}
} // namespace DocFuzzing
