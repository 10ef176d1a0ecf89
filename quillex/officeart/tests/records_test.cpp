/*
 * Checks the record tree by itself, without the Office Art classes: reading, writing back, bounds,
 * nesting depth, moving and cloning. The same bytes are read with two factories, one that opens
 * containers into child records and one that leaves them as atoms, and both must write the input
 * again. Lengths are the common thread, since containers recompute theirs from their children
 * while an atom's must be set by whoever changes its body.
 */
#include "officearttestsupport.h"

#include <quillex/errors.h>

#include "frameworktestsupport.h"

#include <gtest/gtest.h>

using namespace OfficeArtTests;
using Quillex::CAtomRecord;
using Quillex::CRecord;

namespace
{
// Wraps one atom in the given number of containers, from the inside out. The atom is not counted,
// so Nested(1) is one container of 8 + 9 = 17 bytes.
Korv::CString Nested(int depth)
{
    Korv::CString bytes = Record(0, 0, 0x0FF0, "x");
    for (int i = 0; i < depth; ++i)
        bytes = Container(0x0F00, bytes);
    return bytes;
}

struct CRoundTrip
{
    const char* name;
    Korv::CString bytes;
};
} // namespace

TEST(RecordTree, ReadsAndWritesBackUnchanged)
{
    const CRoundTrip cases[] = {
        {"empty container", Container(0x03E8, "")},
        {"atom with instance and version", Record(2, 0x123, 0x0FA0, "abc")},
        {"atom of length 0", Record(0, 0, 0x0FA0, "")},
        {"siblings", Record(0, 0, 1, "a") + Container(2, Record(0, 0, 3, "bc") + Container(4, ""))},
        {"containers 64 deep", Nested(Quillex::maxRecordDepth)},
    };
    for (const CRoundTrip& c : cases)
    {
        SCOPED_TRACE(c.name);
        CContainerFactory containers;
        Quillex::CDefaultFactory atoms;
        EXPECT_EQ(Hex(WriteRecords(ReadRecords(c.bytes, &containers))), Hex(c.bytes));
        // With the default factory a container becomes one atom holding its children as raw bytes,
        // so this pass checks copying and not the tree.
        EXPECT_EQ(Hex(WriteRecords(ReadRecords(c.bytes, &atoms))), Hex(c.bytes));
    }
    CContainerFactory factory;
    const auto empty = ReadOne(Container(0x03E8, ""), &factory);
    EXPECT_FALSE(empty->HasChildren());
    EXPECT_EQ(Quillex::WriteRecordBytes(*empty).Length(), Quillex::recordHeaderSize);
}

TEST(RecordTree, RefusesRecordsThatBreakTheirBounds)
{
    // In the first row the container's 16 bytes are used up by two headers, and the second child
    // claims 4 more. The stream does hold them as "wxyz", so only a check against the container
    // catches it. The length of 2^31 would be negative in a signed 32-bit integer.
    const CRoundTrip cases[] = {
        {"child longer than its container",
         RecordWithLength(0xF, 0, 1, 16, Record(0, 0, 2, "") + RecordWithLength(0, 0, 3, 4, "")) + "wxyz"},
        {"length of 2^31", RecordWithLength(0, 0, 2, 0x80000000u, "abcd")},
        {"length past the stream", RecordWithLength(0, 0, 2, 5, "abcd")},
        {"container past the stream", RecordWithLength(0xF, 0, 2, 100, Record(0, 0, 3, ""))},
        {"child header across the container's end", Container(1, Record(0, 0, 2, "") + "abc")},
        {"containers 65 deep", Nested(Quillex::maxRecordDepth + 1)},
    };
    for (const CRoundTrip& c : cases)
    {
        SCOPED_TRACE(c.name);
        CContainerFactory factory;
        FrameworkTests::ExpectCheck([&] { ReadRecords(c.bytes, &factory); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
    // A refused tree leaves no nesting behind for the next one.
    CContainerFactory factory;
    EXPECT_EQ(ReadRecords(Nested(Quillex::maxRecordDepth), &factory).size(), 1u);
}

TEST(RecordTree, ContainerLengthFollowsMovedRecords)
{
    CContainerFactory factory;
    auto root = ReadOne(Container(1, Record(0, 0, 2, "aa") + Container(3, Record(0, 0, 4, "bbbb"))), &factory);
    CRecord* atom = root->GetFirstChild();
    CRecord* inner = atom->GetNext();
    // Move the inner container's atom right after the first atom, then drop the first atom.
    atom->InsertAfter(inner->GetFirstChild()->Detach());
    // A detached record no longer belongs to the tree, so this pointer has to free it. It is
    // detached last because it marks the place for the insertion.
    std::unique_ptr<CRecord> detached(atom->Detach());
    // Both containers must write new lengths: the inner one goes from 12 to 0, the root from 30 to
    // 20.
    EXPECT_EQ(Hex(Quillex::WriteRecordBytes(*root)),
              Hex(Container(1, Record(0, 0, 4, "bbbb") + Container(3, ""))));
    EXPECT_TRUE(detached->IsRoot());
}

TEST(RecordTree, AtomResizedAwayFromItsLengthIsAnInternalError)
{
    Quillex::CDefaultFactory factory;
    auto root = ReadOne(Record(0, 0, 2, "abc"), &factory);
    auto* atom = dynamic_cast<CAtomRecord*>(root.get());
    ASSERT_NE(atom, nullptr);
    // Changing the body leaves the header at 3 while there are now 4 bytes. Writing refuses the
    // mismatch until SetHeaderLength is called.
    atom->GetBody() += 'd';
    EXPECT_THROW(Quillex::WriteRecordBytes(*atom), Korv::CInternalError);
    atom->SetHeaderLength(4);
    EXPECT_EQ(Hex(Quillex::WriteRecordBytes(*atom)), Hex(Record(0, 0, 2, "abcd")));
}

TEST(RecordTree, CloneCopiesThroughTheFactory)
{
    const Korv::CString bytes = Container(7, Record(1, 5, 2, "ab") + Container(3, Record(0, 0, 4, "c")));
    CContainerFactory containers;
    auto tree = ReadOne(bytes, &containers);

    Quillex::CDefaultFactory atoms;
    // The factory decides the class of the copy, so cloning a container through the default
    // factory gives an atom. It keeps the container's header word and length, and its body is the
    // children's bytes.
    auto flat = Quillex::CloneRecord(tree.get(), &atoms);
    auto* atom = dynamic_cast<CAtomRecord*>(flat.get());
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->GetHeaderWord(), tree->GetHeaderWord());
    EXPECT_EQ(atom->GetHeaderLength(), tree->GetHeaderLength());
    EXPECT_EQ(Hex(atom->GetBody()), Hex(bytes.Mid(Quillex::recordHeaderSize)));

    auto deep = Quillex::CloneRecord(tree.get(), &containers);
    EXPECT_EQ(deep->GetChildCount(), 2);
    // The children are copies, so changing one tree leaves the other alone.
    EXPECT_NE(deep->GetFirstChild(), tree->GetFirstChild());
    EXPECT_EQ(Hex(Quillex::WriteRecordBytes(*deep)), Hex(bytes));
}
