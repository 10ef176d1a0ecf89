// What the PowerPoint binary tests share: documents imported through the filter, the texts of
// their blocks, record bodies and streams built by hand, and compound files made of them.
#pragma once

#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include "ppt/pptfilter.h"
#include "ppt/pptrecords.h"
#include "ppt/pptstorages.h"
#include "ppt/ppttreetools.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <ole/compoundfile.h>

#include <korv/file.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace PptTests
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

inline Korv::CPtr<Text::ITextDocument> ImportPpt(const CUnicodeString& path, IProgressCallback* progress = nullptr)
{
    auto document = FrameworkTests::NewDocument();
    Quillex::CreatePptFilter()->Import(document.Get(), path, progress, nullptr);
    return document;
}

// The text of a block's range, paragraph marks as "\n".
inline std::string BlockText(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!range)
        return {};
    CUnicodeString text = block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0);
    text.Replace(u"\u2029", u"\n");
    return text.ToUtf8();
}

inline std::vector<Text::IBlock*> Children(Text::IBlock* block)
{
    std::vector<Text::IBlock*> children;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        children.push_back(child);
    return children;
}

// The first paragraph under the block whose text is the given one.
inline Text::IBlock* FindParagraph(Text::IBlock* block, const std::string& text)
{
    for (Text::IBlock* child : Children(block))
    {
        if (dynamic_cast<Text::IParagraph*>(child) && BlockText(child) == text + "\n")
            return child;
        if (Text::IBlock* found = FindParagraph(child, text))
            return found;
    }
    return nullptr;
}

// The position offset characters into a paragraph.
inline Korv::CPtr<Text::ITextPosition> At(Text::IBlock* paragraph, int offset)
{
    return paragraph->GetDocument()->CreateMovedPosition(paragraph->GetRange()->GetStart(), offset);
}

inline int IntAttribute(Text::IAttributedObject* object, const char16_t* name, int fallback = -1)
{
    return Ppt::GetIntAttributeOr(object, name, fallback);
}

// Little-endian byte strings.
inline std::string U16(std::uint32_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string U32(std::uint32_t v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}
// A record: header (version, instance, type, the body's length) and body.
inline std::string Rec(int version, int instance, int type, const std::string& body)
{
    return U16(static_cast<std::uint32_t>(version | (instance << 4))) + U16(static_cast<std::uint32_t>(type)) +
           U32(static_cast<std::uint32_t>(body.size())) + body;
}
inline std::string Atom(int type, const std::string& body, int instance = 0)
{
    return Rec(0, instance, type, body);
}
inline std::string Container(int type, std::initializer_list<std::string> children, int instance = 0)
{
    std::string body;
    for (const std::string& child : children)
        body += child;
    return Rec(0xF, instance, type, body);
}
inline std::string Chars(const std::u16string& text)
{
    std::string body;
    for (char16_t ch : text)
        body += U16(ch);
    return Atom(Ppt::RecordType::textCharsAtom, body);
}

inline std::string CString(const std::u16string& text, int instance)
{
    std::string body;
    for (char16_t ch : text)
        body += U16(ch);
    return Atom(Ppt::RecordType::cString, body, instance);
}
inline std::string TextHeader(int textType)
{
    return Atom(Ppt::RecordType::textHeaderAtom, U32(static_cast<std::uint32_t>(textType)));
}
// A style atom of one paragraph run and one character run over count characters.
inline std::string PlainStyle(std::uint32_t count, std::uint32_t cfMasks = 0, const std::string& cfFields = {})
{
    return Atom(Ppt::RecordType::styleTextPropAtom, U32(count) + U16(0) + U32(0) + U32(count) + U32(cfMasks) + cfFields);
}
inline std::string SlidePersist(std::uint32_t persistId, std::uint32_t slideId)
{
    return Atom(Ppt::RecordType::slidePersistAtom, U32(persistId) + U32(0) + U32(0) + U32(slideId) + U32(0));
}
inline std::string SlideRecord(std::uint32_t masterId, std::uint32_t notesId, std::initializer_list<std::string> more = {})
{
    std::string body = Atom(Ppt::RecordType::slideAtom, std::string(12, '\0') + U32(masterId) + U32(notesId) + U32(0));
    for (const std::string& child : more)
        body += child;
    return Rec(0xF, 0, 0x03EE, body);
}
inline constexpr std::uint32_t masterSlideId = 0x80000001;

// A compound file of the named streams.
inline CUnicodeString WriteCompound(const CTempFolder& folder, const CUnicodeString& name,
                                    const std::vector<std::pair<CUnicodeString, std::string>>& streams)
{
    const CUnicodeString path = folder.File(name);
    Ole::CCompoundWriter writer(path);
    for (const auto& [stream, bytes] : streams)
        writer.Root().WriteStream(stream, Korv::CString(bytes));
    writer.Commit();
    return path;
}

// A presentation: the document container (persist id 1) holding the slide lists and the
// environment, one master (id 2), and the slides given as records after their persist atoms.
struct CPptSpec
{
    std::vector<std::string> slideListChildren; // persist atoms and outline texts of the slides
    std::vector<std::pair<std::uint32_t, std::string>> objects; // further persist objects
    std::string masterChildren;                                  // inside the master record
    std::string documentExtra;                                   // more children of the document
};

inline std::string DocumentRecord(const CPptSpec& spec)
{
    std::string slides;
    for (const std::string& child : spec.slideListChildren)
        slides += child;
    const std::string fonts = Container(Ppt::RecordType::fontCollection,
                                        {Atom(Ppt::RecordType::fontEntityAtom, std::string(68, '\0'))});
    return Container(Ppt::RecordType::document,
                     {Container(Ppt::RecordType::environment, {fonts}),
                      Container(Ppt::RecordType::slideListWithText, {SlidePersist(2, masterSlideId)}, 1),
                      Rec(0xF, 0, Ppt::RecordType::slideListWithText, slides), spec.documentExtra});
}

// The "PowerPoint Document" stream: every object at its offset, one directory, one edit.
inline std::string DocumentStream(const std::vector<std::pair<std::uint32_t, std::string>>& objects, std::uint32_t& editOffset)
{
    std::string stream, directory;
    for (const auto& [id, bytes] : objects)
    {
        directory += U32(id | (1u << 20)) + U32(static_cast<std::uint32_t>(stream.size()));
        stream += bytes;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(stream.size());
    stream += Atom(Ppt::RecordType::persistDirectoryAtom, directory);
    editOffset = static_cast<std::uint32_t>(stream.size());
    stream += Atom(Ppt::RecordType::userEditAtom, U32(256) + U16(0) + std::string(2, '\3') + U32(0) + U32(directoryOffset) +
                                                      U32(1) + U32(10) + U16(1) + U16(0));
    return stream;
}

inline std::string CurrentUser(std::uint32_t editOffset, const std::string& name = "Ada")
{
    return Atom(Ppt::RecordType::currentUserAtom, U32(20) + U32(0xE391C05F) + U32(editOffset) +
                                                      U16(static_cast<std::uint32_t>(name.size())) + U16(1012) + U16(3) +
                                                      U16(0) + name + U32(8));
}

inline std::vector<std::pair<std::uint32_t, std::string>> PptObjects(const CPptSpec& spec)
{
    std::vector<std::pair<std::uint32_t, std::string>> objects = {
        {1, DocumentRecord(spec)}, {2, Rec(0xF, 0, 0x03F8, spec.masterChildren)}};
    objects.insert(objects.end(), spec.objects.begin(), spec.objects.end());
    return objects;
}

// A .ppt file of the presentation, with the streams as given when they are not empty.
inline CUnicodeString WritePpt(const CTempFolder& folder, const CPptSpec& spec, const CUnicodeString& name = u"made.ppt")
{
    std::uint32_t edit = 0;
    const std::string stream = DocumentStream(PptObjects(spec), edit);
    return WriteCompound(folder, name, {{u"Current User", CurrentUser(edit)}, {u"PowerPoint Document", stream}});
}

// Reads one record from bytes through a fresh factory.
inline std::unique_ptr<Ppt::CRecord> ReadRecordFrom(const std::string& bytes)
{
    Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    Korv::CArchive ar(&file, Korv::CArchive::load, 4096);
    return Ppt::ReadPptRecord(ar);
}
inline std::string WriteRecord(const Ppt::CRecord& record)
{
    return Quillex::WriteRecordBytes(record).Std();
}

inline std::string ReadStream(const CUnicodeString& path, const CUnicodeString& stream)
{
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    return file.Root().ReadStream(stream, 1 << 28).Std();
}
} // namespace PptTests
