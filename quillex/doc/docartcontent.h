// The drawings of a .doc file: the OfficeArt content of the table stream (the drawing group with
// its picture store, then one drawing per document part) and the data of an inline picture (a
// PICF header and its records). Both are record trees read and written byte for byte; the
// content answers shape queries and grows by the drawings and shapes a writer adds.
#pragma once

#include "doc/docstrings.h"

#include "officeart/blip.h"
#include "officeart/records.h"

#include <korv/archive.h>
#include <korv/string.h>

#include <array>
#include <memory>
#include <vector>

namespace Doc
{
inline constexpr int recordTypeDrawingGroup = 0xF000;
inline constexpr int recordTypeBlipStore = 0xF001;
inline constexpr int recordTypeDrawing = 0xF002;
inline constexpr int recordTypeGroupShape = 0xF003;
inline constexpr int recordTypeShape = 0xF004;

class COfficeArtContent
{
public:
    // A drawing group with a fresh FDGG and one main-document drawing of our own.
    COfficeArtContent();
    ~COfficeArtContent();
    COfficeArtContent(const COfficeArtContent&) = delete;
    COfficeArtContent& operator=(const COfficeArtContent&) = delete;

    // Reads lcb bytes at the table archive's position; pictures kept in the delay stream are
    // read from the delay archive, whose position is restored. An entry whose delayed picture
    // cannot be read is dropped.
    void Read(Korv::CArchive& table, Korv::CArchive& delay, std::int64_t lcb);
    // Writes the delayed pictures (behind a type-1 header) to the delay archive and the content
    // to the table archive; answers the bytes written to the table archive.
    int Write(Korv::CArchive& table, Korv::CArchive& delay);

    // Appends an empty main-document drawing with its patriarch shape.
    void AddDrawing();
    // A new shape in the drawing this object added (added first when there is none); its id.
    int AddShape();

    // The shape container of a shape id, or null.
    Quillex::CRecord* FindShape(int shapeId) const;
    // The picture record a shape's pib names in the blip store, or null.
    Quillex::CBlipRecord* FindPicture(int shapeId) const;
    // The WordArt texts of a group, from its own shape on: false for an unknown id or a shape
    // that is not a group's own.
    bool GetGroupTexts(int shapeId, CStringArray& texts) const;
    // Replaces the texts GetGroupTexts gives, one for one; an unknown id or another number of
    // texts is an internal error.
    void SetGroupTexts(int shapeId, const CStringArray& texts);

    int GetNextDrawingId() const;
    int GetLastShapeId() const;

    const Quillex::CRecord* GetDrawingGroup() const { return m_group.get(); }
    int GetDrawingCount() const { return static_cast<int>(m_drawings.size()); }
    const Quillex::CRecord* GetDrawing(int index) const { return m_drawings.at(static_cast<size_t>(index)).get(); }
    // 0 main document, 1 header document.
    int GetLocation(int index) const { return m_locations[index]; }
    bool HasAddedDrawing() const { return m_addedDrawing; }

private:
    Quillex::CRecord* FindInDrawings(int shapeId) const;

    std::unique_ptr<Quillex::CRecord> m_group;
    std::vector<std::unique_ptr<Quillex::CRecord>> m_drawings;
    CByteList m_locations;
    bool m_addedDrawing = false;
};

// An inline picture: its PICF header, linked file name, shape container and further records.
class CPictureData
{
public:
    static constexpr int headerSize = 68;
    static constexpr int mmShape = 0x64;
    static constexpr int mmLinkedShape = 0x66;
    enum TKind
    {
        kindEmbedded = 0,
        kindLinked = 1,
        kindNone = 2,
    };

    CPictureData();
    // The data of a picture the writer exports: a shape with that id whose pib names the one
    // blip store entry holding the picture; the size in twips.
    CPictureData(std::unique_ptr<Quillex::CBlipRecord> picture, int shapeId, int width, int height);
    ~CPictureData();
    CPictureData(const CPictureData&) = delete;
    CPictureData& operator=(const CPictureData&) = delete;

    // Reads at the archive's position; the records must end exactly lcb bytes after the start.
    void Read(Korv::CArchive& ar);
    // Answers the bytes written, which are lcb.
    int Write(Korv::CArchive& ar) const;

    int GetPictureKind() const;
    // Internal errors unless the kind is embedded or linked.
    Quillex::CBlipRecord* GetPicture() const;
    const Korv::CUnicodeString& GetLinkName() const;

    Korv::CUnicodeString GetText() const;
    // Answers the change of length, which lcb follows.
    int SetText(const Korv::CUnicodeString& text);

    const std::array<std::uint8_t, headerSize>& GetHeader() const { return m_header; }
    std::uint32_t GetLcb() const { return GetLong(&m_header[0]); }
    int GetMappingMode() const { return GetWord(&m_header[6]); }
    int GetGoalWidth() const { return static_cast<std::int16_t>(GetWord(&m_header[28])); }
    int GetGoalHeight() const { return static_cast<std::int16_t>(GetWord(&m_header[30])); }
    int GetScaleX() const { return GetWord(&m_header[32]); }
    int GetScaleY() const { return GetWord(&m_header[34]); }
    const Quillex::CRecord* GetShapeContainer() const { return m_shape.get(); }
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }

private:
    void Clear();

    std::array<std::uint8_t, headerSize> m_header{};
    Korv::CUnicodeString m_name;
    // The name's bytes as read, written back while the name is unchanged.
    Korv::CString m_nameBytes;
    std::unique_ptr<Quillex::CRecord> m_shape;
    std::vector<std::unique_ptr<Quillex::CRecord>> m_records;
};
} // namespace Doc
