/*
 * Builds, reads and writes the record trees that hold a document's drawings, in two independent
 * classes. COfficeArtContent keeps a drawing group and a list of drawings, with their location
 * bytes in a parallel list; AddDrawing and AddShape depend on the FDGG being the group's first
 * child, which both the constructor and Read see to. Lookups by shape id walk the drawings and go
 * on through the pib to the picture store. CPictureData keeps a raw header beside its records, and
 * the length in that header must follow a change to the records, since Write compares the two.
 * Damaged input ends in ThrowFileCorrupt, misuse by a caller in an internal error.
 */
#include "doc/docartcontent.h"

#include "officeart/blipstore.h"
#include "officeart/drawingrecords.h"
#include "officeart/escherfactory.h"
#include "officeart/propertytable.h"
#include "officeart/shapetext.h"

#include <korv/exception.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace Doc
{
namespace
{
using Quillex::CContainerRecord;
using Quillex::CRecord;
using Quillex::CRecordHeader;

constexpr int recordTypeDropped = 0x0001;
// With no drawings GetLastShapeId answers one less than this, 1023, so the first patriarch gets
// 1024 and the first shape after it 1025.
constexpr int firstPatriarchId = 1024;
constexpr int propertyPib = 0x104;
constexpr std::uint32_t shapeFlagsGroupPatriarch = 5;
// The goal sizes are read back as signed 16-bit numbers, and this is the largest that stays
// positive: 40000 would come back as -25536.
constexpr int maxGoal = 32767;

std::unique_ptr<CRecord> NewContainer(int type)
{
    return std::make_unique<CContainerRecord>(CRecordHeader::Make(Quillex::containerVersion, 0, type));
}

std::unique_ptr<CRecord> CreateRecord(const CRecordHeader& header, Korv::CArchive& ar)
{
    return Quillex::CEscherFactory::Get().CreateRecord(header, ar);
}

// Each record before its children.
void WalkTree(CRecord* record, const std::function<void(CRecord*)>& visit)
{
    visit(record);
    // The next sibling is asked for after the visit, so a visitor must not delete the record it is
    // given. Read therefore gathers the records to drop and deletes them once the walk is over.
    for (CRecord* child = record->GetFirstChild(); child; child = child->GetNext())
        WalkTree(child, visit);
}

// Looks at direct children and not deeper; the first of the type wins, and null means there is
// none.
CRecord* FindChildOfType(const CRecord* parent, int type)
{
    for (CRecord* child = parent->GetFirstChild(); child; child = child->GetNext())
        if (child->GetType() == type)
            return child;
    return nullptr;
}

// A missing group, an empty one and one that starts with another record all end in the internal
// error, so callers use the result unchecked.
Quillex::COfficeArtFDGGBlock* GetFdgg(const CRecord* group)
{
    auto* fdgg = group ? dynamic_cast<Quillex::COfficeArtFDGGBlock*>(group->GetFirstChild()) : nullptr;
    if (!fdgg)
        KORV_INTERNAL_ERROR();
    return fdgg;
}

// Null when the drawing is empty or starts with another record. AddShape takes that as an internal
// error, while GetLastShapeId passes over such a drawing.
Quillex::COfficeArtFDG* GetFirstFdg(const CRecord* drawing)
{
    return dynamic_cast<Quillex::COfficeArtFDG*>(drawing->GetFirstChild());
}

bool IsShapeWithId(const CRecord* record, int shapeId)
{
    if (record->GetType() != recordTypeShape)
        return false;
    const auto* fsp = dynamic_cast<const Quillex::COfficeArtFSP*>(FindChildOfType(record, Quillex::recordTypeFSP));
    return fsp && fsp->GetShapeId() == static_cast<std::uint32_t>(shapeId);
}

// Searches depth first and in file order, so of two shapes with the same id the earlier one is
// found.
CRecord* FindShapeIn(CRecord* record, int shapeId)
{
    if (IsShapeWithId(record, shapeId))
        return record;
    for (CRecord* child = record->GetFirstChild(); child; child = child->GetNext())
        if (CRecord* found = FindShapeIn(child, shapeId))
            return found;
    return nullptr;
}

// A group's own shape: the first child of a shape-group container.
bool IsGroupOwnShape(const CRecord* shape)
{
    // The patriarch that AddDrawing makes passes this test too, being the first child of its own
    // group container.
    return !shape->GetPrev() && shape->GetParent() && shape->GetParent()->GetType() == recordTypeGroupShape;
}

// The containers of a group whose WordArt text is not empty, from the group's own shape on.
std::vector<CRecord*> GroupTextShapes(CRecord* shape)
{
    std::vector<CRecord*> shapes;
    if (!IsGroupOwnShape(shape))
        return shapes;
    // Goes along the siblings without descending itself. Both GetGroupTexts and SetGroupTexts use
    // this list, so text number i means the same member in both.
    for (CRecord* member = shape; member; member = member->GetNext())
        if (!Quillex::GetShapeText(*member).IsEmpty())
            shapes.push_back(member);
    return shapes;
}
} // namespace

COfficeArtContent::COfficeArtContent() : m_group(NewContainer(recordTypeDrawingGroup))
{
    // The FDGG has to be in place before AddDrawing, which fetches it from the group and fails
    // without it.
    m_group->AppendChild(new Quillex::COfficeArtFDGGBlock());
    AddDrawing();
}

COfficeArtContent::~COfficeArtContent() = default;

void COfficeArtContent::Read(Korv::CArchive& table, Korv::CArchive& delay, std::int64_t lcb)
{
    m_drawings.clear();
    m_locations.RemoveAll();
    // The drawings read from a file are not ours: with the flag cleared, the next AddShape starts
    // a drawing of its own instead of extending the file's last one.
    m_addedDrawing = false;
    CheckRemaining(table, lcb);
    const std::int64_t end = table.GetPosition() + lcb;

    // The first record may be one that yields no object, such as the type-1 record Write puts
    // around the pictures when both archives are the same. One such record is passed over; the
    // next must be the group.
    std::unique_ptr<CRecord> group = CreateRecord(Quillex::ReadChildHeader(table, end), table);
    if (!group)
        group = CreateRecord(Quillex::ReadChildHeader(table, end), table);
    // Drawings are added through the FDGG, which the group must hold first.
    if (!group || group->GetType() != recordTypeDrawingGroup ||
        !dynamic_cast<Quillex::COfficeArtFDGGBlock*>(group->GetFirstChild()))
        ThrowFileCorrupt();
    m_group = std::move(group);

    const std::int64_t delayPosition = delay.GetPosition();
    std::vector<CRecord*> unreadable;
    WalkTree(m_group.get(), [&](CRecord* record) {
        auto* entry = dynamic_cast<Quillex::COfficeArtFBSE*>(record);
        if (!entry || !entry->IsDelayed())
            return;
        // A failed check costs just this entry; another kind of exception still ends the whole
        // read.
        try
        {
            entry->ReadDelayedBlip(delay);
        }
        catch (const Korv::CCheckException&)
        {
            unreadable.push_back(entry);
        }
    });
    // The walk lists parents before children, so deleting from the back removes a nested entry
    // before the one that holds it.
    for (auto entry = unreadable.rbegin(); entry != unreadable.rend(); ++entry)
        delete *entry;
    // When one archive serves as both, this also brings it back to the end of the group, where the
    // first drawing's location byte is read next.
    delay.Seek(delayPosition);

    while (table.GetPosition() < end)
    {
        std::uint8_t location = 0;
        table >> location;
        std::unique_ptr<CRecord> drawing = CreateRecord(Quillex::ReadChildHeader(table, end), table);
        // The location byte is dropped along with the record, so that m_locations[i] goes on
        // belonging to m_drawings[i].
        if (!drawing)
            continue;
        m_locations.Add(location);
        m_drawings.push_back(std::move(drawing));
    }
    // A last record that runs beyond lcb ends the loop as well, so the exact end is checked here.
    if (table.GetPosition() != end)
        ThrowFileCorrupt();
}

// The pictures go out first, because writing them sets the delay locations that the group's
// entries then carry into the table archive. An entry without a picture record keeps the location
// it had.
int COfficeArtContent::Write(Korv::CArchive& table, Korv::CArchive& delay)
{
    const std::int64_t tableStart = table.GetPosition();
    const std::int64_t delayStart = delay.GetPosition();
    // Leaves room for the type-1 header, whose length is not known until the pictures are written.
    delay.Seek(delayStart + Quillex::recordHeaderSize);
    WalkTree(m_group.get(), [&](CRecord* record) {
        auto* entry = dynamic_cast<Quillex::COfficeArtFBSE*>(record);
        if (!entry || !entry->IsDelayed() || !entry->GetFirstChild())
            return;
        const CRecord* picture = entry->GetFirstChild();
        const std::int64_t position = delay.GetPosition();
        // noDelay is a reserved value of the location field, so a real position has to stay below
        // it.
        if (position >= Quillex::COfficeArtFBSE::noDelay)
            KORV_INTERNAL_ERROR();
        // GetLength leaves out the record's own header, so it is added to get the size the picture
        // takes in the stream.
        entry->SetDelayLocation(static_cast<std::uint32_t>(position),
                                static_cast<std::uint32_t>(picture->GetLength() + Quillex::recordHeaderSize));
        picture->Write(delay);
    });
    const std::int64_t delayEnd = delay.GetPosition();
    delay.Seek(delayStart);
    // The length covers what follows the header: pictures of 300 bytes in all give 300, and
    // without pictures an empty record of length 0 is written.
    delay << CRecordHeader::Make(0, 0, recordTypeDropped).word
          << static_cast<std::uint32_t>(delayEnd - delayStart - Quillex::recordHeaderSize);
    // Goes back behind the pictures; otherwise the next write to this archive would overwrite
    // them.
    delay.Seek(delayEnd);

    // With one archive for both, the content follows the pictures, which the type-1 record that
    // reading skips covers.
    m_group->Write(table);
    for (size_t i = 0; i < m_drawings.size(); ++i)
    {
        table << m_locations[static_cast<int>(i)];
        m_drawings[i]->Write(table);
    }
    const std::int64_t written = table.GetPosition() - tableStart;
    if (written > std::numeric_limits<int>::max())
        KORV_INTERNAL_ERROR();
    return static_cast<int>(written);
}

// Gives the drawing the next free drawing id and its patriarch the next free shape id. In a new
// object that is drawing 1 with patriarch 1024. The FDG's count and last id and the FDGG's
// bookkeeping are brought along with the shape, and must be whenever one is added.
void COfficeArtContent::AddDrawing()
{
    Quillex::COfficeArtFDGGBlock* fdgg = GetFdgg(m_group.get());
    m_locations.Add(0);
    const int drawingId = GetNextDrawingId();
    const std::uint32_t lastShapeId = static_cast<std::uint32_t>(GetLastShapeId());
    m_drawings.push_back(NewContainer(recordTypeDrawing));
    fdgg->AddSavedDrawing();
    CRecord* drawing = m_drawings.back().get();
    auto* fdg = new Quillex::COfficeArtFDG(drawingId, 0, lastShapeId);
    drawing->AppendChild(fdg);
    // The tree holds the raw pointer from here on; a unique_ptr that kept it would delete a record
    // still in the tree.
    CRecord* groupShape = drawing->AppendChild(NewContainer(recordTypeGroupShape).release());
    CRecord* patriarch = groupShape->AppendChild(NewContainer(recordTypeShape).release());

    const std::uint32_t shapeId = lastShapeId + 1;
    fdg->SetLastShapeId(shapeId);
    fdg->SetShapeCount(fdg->GetShapeCount() + 1);
    fdgg->AddShape(static_cast<std::uint32_t>(drawingId), shapeId);
    patriarch->AppendChild(new Quillex::COfficeArtFSPGR());
    patriarch->AppendChild(new Quillex::COfficeArtFSP(shapeId, shapeFlagsGroupPatriarch));
    m_addedDrawing = true;
}

// The drawing at the back is the one this object added, since AddDrawing appends and Read clears
// the flag. The id comes from that drawing's FDG, so two calls in a row give consecutive ids.
int COfficeArtContent::AddShape()
{
    if (!m_addedDrawing)
        AddDrawing();
    Quillex::COfficeArtFDGGBlock* fdgg = GetFdgg(m_group.get());
    CRecord* drawing = m_drawings.back().get();
    Quillex::COfficeArtFDG* fdg = GetFirstFdg(drawing);
    if (!fdg)
        KORV_INTERNAL_ERROR();
    CRecord* shape = drawing->AppendChild(NewContainer(recordTypeShape).release());
    const std::uint32_t shapeId = fdg->GetLastShapeId() + 1;
    fdg->SetLastShapeId(shapeId);
    fdg->SetShapeCount(fdg->GetShapeCount() + 1);
    // The FDG carries its drawing id as the record instance, the same number GetNextDrawingId
    // looks for.
    fdgg->AddShape(static_cast<std::uint32_t>(fdg->GetInstance()), shapeId);
    shape->AppendChild(new Quillex::COfficeArtFSP(shapeId, 0));
    return static_cast<int>(shapeId);
}

// One above the largest id in use: 1 without drawings, 5 after 1 and 4. Gaps are not filled.
int COfficeArtContent::GetNextDrawingId() const
{
    int largest = 0;
    for (const auto& drawing : m_drawings)
        if (const CRecord* fdg = FindChildOfType(drawing.get(), Quillex::recordTypeFDG))
            largest = std::max(largest, fdg->GetInstance());
    return largest + 1;
}

int COfficeArtContent::GetLastShapeId() const
{
    // Kept in 64 bits, because a file's last shape id is unsigned and may not fit an int.
    std::int64_t largest = firstPatriarchId - 1;
    for (const auto& drawing : m_drawings)
        if (const Quillex::COfficeArtFDG* fdg = GetFirstFdg(drawing.get()))
            largest = std::max<std::int64_t>(largest, fdg->GetLastShapeId());
    // Shape ids are signed where they are handed out.
    return static_cast<int>(std::min<std::int64_t>(largest, std::numeric_limits<int>::max() - 1));
}

CRecord* COfficeArtContent::FindInDrawings(int shapeId) const
{
    for (const auto& drawing : m_drawings)
        if (CRecord* found = FindShapeIn(drawing.get(), shapeId))
            return found;
    return nullptr;
}

CRecord* COfficeArtContent::FindShape(int shapeId) const
{
    return FindInDrawings(shapeId);
}

// The pib counts the store's entries from 1, and 0 stands for no picture. A pib of 3 moves on
// twice from the first entry; one beyond the last entry gives null.
Quillex::CBlipRecord* COfficeArtContent::FindPicture(int shapeId) const
{
    const CRecord* shape = FindShape(shapeId);
    if (!shape)
        return nullptr;
    const Quillex::COfficeArtFOPT* table =
        dynamic_cast<const Quillex::COfficeArtFOPT*>(FindChildOfType(shape, Quillex::recordTypeFOPT));
    if (!table)
        return nullptr;
    const int index = table->FindProperty(propertyPib);
    if (index < 0)
        return nullptr;
    const std::uint32_t pib = table->GetEntry(index).value;
    const CRecord* store = FindChildOfType(m_group.get(), recordTypeBlipStore);
    if (pib == 0 || !store)
        return nullptr;
    CRecord* entry = store->GetFirstChild();
    for (std::uint32_t i = 1; entry && i < pib; ++i)
        entry = entry->GetNext();
    if (!entry)
        return nullptr;
    // The store may hold a picture directly or inside an FBSE. An FBSE without a picture has no
    // first child, and the cast then gives null.
    if (entry->GetType() == Quillex::recordTypeFBSE)
        entry = entry->GetFirstChild();
    return dynamic_cast<Quillex::CBlipRecord*>(entry);
}

// The texts are added behind what the array already holds. True without any text added means a
// group whose members are all without text.
bool COfficeArtContent::GetGroupTexts(int shapeId, CStringArray& texts) const
{
    CRecord* shape = FindShape(shapeId);
    if (!shape || !IsGroupOwnShape(shape))
        return false;
    for (CRecord* member : GroupTextShapes(shape))
        texts.Add(Quillex::GetShapeText(*member));
    return true;
}

void COfficeArtContent::SetGroupTexts(int shapeId, const CStringArray& texts)
{
    CRecord* shape = FindShape(shapeId);
    if (!shape)
        KORV_INTERNAL_ERROR();
    // Gathered once, before the first text is replaced, because whether a member belongs to the
    // list depends on its text. For a shape that is not a group's own the list is empty, and then
    // no texts may be given.
    const std::vector<CRecord*> shapes = GroupTextShapes(shape);
    if (static_cast<int>(shapes.size()) != texts.GetSize())
        KORV_INTERNAL_ERROR();
    for (size_t i = 0; i < shapes.size(); ++i)
        Quillex::SetShapeText(*shapes[i], texts[static_cast<int>(i)]);
}

CPictureData::CPictureData() = default;

CPictureData::CPictureData(std::unique_ptr<Quillex::CBlipRecord> picture, int shapeId, int width, int height)
{
    if (!picture)
        KORV_INTERNAL_ERROR();
    m_shape = NewContainer(recordTypeShape);
    m_shape->AppendChild(new Quillex::COfficeArtFSP(static_cast<std::uint32_t>(shapeId), 0));
    auto* table = new Quillex::COfficeArtFOPT();
    // The value 1 names the first entry, which is the one record added to m_records below.
    table->SetSimpleValue(table->AddProperty(propertyPib, Quillex::COfficeArtFOPT::bidFlag), 1);
    m_shape->AppendChild(table);
    m_records.push_back(std::make_unique<Quillex::COfficeArtFBSE>(std::move(picture)));

    // The two record headers are those of the shape and the FBSE, which GetLength does not count.
    // A shape of 40 and an entry of 1000 bytes give 68 + 40 + 1000 plus the two headers.
    const std::int64_t lcb = std::int64_t{headerSize} + 2 * Quillex::recordHeaderSize + m_shape->GetLength() +
                             m_records.front()->GetLength();
    SetLong(&m_header[0], static_cast<std::uint32_t>(lcb));
    SetWord(&m_header[4], headerSize);
    SetWord(&m_header[6], mmShape);
    SetWord(&m_header[28], static_cast<std::uint16_t>(std::min(width, maxGoal)));
    SetWord(&m_header[30], static_cast<std::uint16_t>(std::min(height, maxGoal)));
    SetWord(&m_header[32], 1000);
    SetWord(&m_header[34], 1000);
}

CPictureData::~CPictureData() = default;

// The header stays as it is; Read overwrites it straight afterwards.
void CPictureData::Clear()
{
    m_name.Empty();
    m_nameBytes.Empty();
    m_shape.reset();
    m_records.clear();
}

void CPictureData::Read(Korv::CArchive& ar)
{
    Clear();
    const std::int64_t start = ar.GetPosition();
    ReadFixed(ar, m_header.data(), headerSize);
    if (GetWord(&m_header[4]) != headerSize || (GetMappingMode() != mmShape && GetMappingMode() != mmLinkedShape))
        ThrowFileCorrupt();
    // Has to come before the subtraction below, which is unsigned and would wrap to a huge number
    // for an lcb under 68.
    if (GetLcb() < headerSize)
        ThrowFileCorrupt();
    CheckRemaining(ar, GetLcb() - headerSize);
    const std::int64_t end = start + GetLcb();
    if (GetMappingMode() == mmLinkedShape)
    {
        std::uint8_t count = 0;
        ar >> count;
        // Checks against the archive alone; a name that reaches the end given by lcb is caught
        // after this block, where the shape must still follow.
        CheckRemaining(ar, count);
        m_nameBytes.SetLength(count);
        if (count > 0)
            ar.Read(m_nameBytes.Buffer(), count);
        m_name = m_nameBytes.CreateUnicodeString(Korv::CP_ACP);
    }
    if (ar.GetPosition() >= end)
        ThrowFileCorrupt();
    m_shape = CreateRecord(Quillex::ReadChildHeader(ar, end), ar);
    if (!m_shape)
        ThrowFileCorrupt();
    while (ar.GetPosition() < end)
        if (std::unique_ptr<CRecord> record = CreateRecord(Quillex::ReadChildHeader(ar, end), ar))
            m_records.push_back(std::move(record));
    if (ar.GetPosition() != end)
        ThrowFileCorrupt();
}

int CPictureData::Write(Korv::CArchive& ar) const
{
    if (!m_shape)
        KORV_INTERNAL_ERROR();
    const std::int64_t start = ar.GetPosition();
    ar.Write(m_header.data(), headerSize);
    if (GetMappingMode() == mmLinkedShape)
    {
        // The code page it was read in, so that the bytes come back as they were.
        const Korv::CString bytes =
            m_nameBytes.CreateUnicodeString(Korv::CP_ACP) == m_name ? m_nameBytes : m_name.CreateString(Korv::CP_ACP);
        // The count is stored in one byte, so a longer name cannot be written.
        if (bytes.Length() > 0xFF)
            KORV_INTERNAL_ERROR();
        ar << static_cast<std::uint8_t>(bytes.Length());
        ar.Write(bytes.Bytes(), bytes.Length());
    }
    m_shape->Write(ar);
    for (const auto& record : m_records)
        record->Write(ar);
    // The length in the header went out first and is not corrected here, so a mismatch means that
    // the records changed without it.
    const std::int64_t written = ar.GetPosition() - start;
    if (written != GetLcb())
        KORV_INTERNAL_ERROR();
    return static_cast<int>(written);
}

// Judges by the first record after the shape. A linked mapping mode with an empty name does not
// count as linked and is judged by its records too.
int CPictureData::GetPictureKind() const
{
    if (GetMappingMode() == mmLinkedShape && !m_name.IsEmpty())
        return kindLinked;
    if (m_records.empty())
        return kindNone;
    const CRecord* first = m_records.front().get();
    if (dynamic_cast<const Quillex::CBlipRecord*>(first))
        return kindEmbedded;
    if (dynamic_cast<const Quillex::COfficeArtFBSE*>(first) &&
        dynamic_cast<const Quillex::CBlipRecord*>(first->GetFirstChild()))
        return kindEmbedded;
    return kindNone;
}

Quillex::CBlipRecord* CPictureData::GetPicture() const
{
    if (GetPictureKind() != kindEmbedded)
        KORV_INTERNAL_ERROR();
    CRecord* first = m_records.front().get();
    if (auto* picture = dynamic_cast<Quillex::CBlipRecord*>(first))
        return picture;
    // Not null, because the kind was embedded and the first record is not itself a picture, which
    // leaves an FBSE holding one.
    return dynamic_cast<Quillex::CBlipRecord*>(first->GetFirstChild());
}

const Korv::CUnicodeString& CPictureData::GetLinkName() const
{
    if (GetPictureKind() != kindLinked)
        KORV_INTERNAL_ERROR();
    return m_name;
}

Korv::CUnicodeString CPictureData::GetText() const
{
    return m_shape ? Quillex::GetShapeText(*m_shape) : Korv::CUnicodeString();
}

// Measures the shape before and after, and moves lcb by the difference so that Write's check still
// holds. A shape going from 120 to 110 bytes answers -10 and takes an lcb of 500 to 490.
int CPictureData::SetText(const Korv::CUnicodeString& text)
{
    if (!m_shape)
        KORV_INTERNAL_ERROR();
    const int before = m_shape->GetLength();
    Quillex::SetShapeText(*m_shape, text);
    const int change = m_shape->GetLength() - before;
    SetLong(&m_header[0], static_cast<std::uint32_t>(static_cast<std::int64_t>(GetLcb()) + change));
    return change;
}
} // namespace Doc
