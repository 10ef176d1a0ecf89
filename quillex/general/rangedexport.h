// Markup that covers a range of characters rather than a block: hyperlinks, bookmarks, fields,
// kept tags and destinations. Writers supply an exporter per object; the export state opens them
// where their ranges begin and closes them where they end, nesting where the format requires.
#pragma once

#include <text/textattribute.h>

#include <korv/containers.h>
#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <vector>

namespace Korv
{
class CArchive;
}

namespace Text
{
class IAttributePattern;
class ITextPosition;
} // namespace Text

namespace Quillex
{
// The character attribute under which the document holds ranged objects.
inline constexpr const char16_t* rangedAttributeName = u"ZVK.Qlx.Word.Ranged";

// The base of the attribute objects that writers put back as markup around their range.
class CRangedObject : public virtual Text::ITextAttribute
{
public:
    // The order of objects that begin at one place: smaller keys open first and close last.
    virtual int GetSortKey() = 0;
};

// Writes the markup of one object in one format.
class CRangedExporter
{
public:
    explicit CRangedExporter(Korv::IObject* object) : m_object(object) {}
    virtual ~CRangedExporter() = default;
    CRangedExporter(const CRangedExporter&) = delete;
    CRangedExporter& operator=(const CRangedExporter&) = delete;

    // Where the range begins (all of it for an object of one place, such as a picture).
    virtual void WriteStart(Korv::CArchive& ar) = 0;
    virtual void WriteEnd(Korv::CArchive& ar) = 0;
    // True when the markup must nest properly; false when it may overlap freely.
    virtual bool MustNest() = 0;

    // The identity under which the export state knows the exporter; not a counted reference.
    Korv::IObject* GetObject() const { return m_object; }

private:
    Korv::IObject* m_object;
};

class IRangedExporterFactory
{
public:
    virtual ~IRangedExporterFactory() = default;
    // An exporter for the object, or null when the format writes nothing for it. The place is the
    // state's current position (null before the first move).
    virtual std::unique_ptr<CRangedExporter> CreateExporter(Korv::IObject* object, Text::ITextPosition* place) = 0;
};

class ICloseObjectsCallback
{
public:
    virtual ~ICloseObjectsCallback() = default;
    virtual bool ShouldClose(Korv::IObject* object) = 0;
};

// The open markup of one part being written.
class CRangedExportState
{
public:
    // The factory is not owned.
    explicit CRangedExportState(IRangedExporterFactory* factory);
    // Exporters still open are deleted without being written.
    ~CRangedExportState();
    CRangedExportState(const CRangedExportState&) = delete;
    CRangedExportState& operator=(const CRangedExportState&) = delete;

    // Moves to a position: closes what ends before it and opens what begins at it.
    void EnterParagraph(Korv::CArchive& ar, Text::ITextPosition* position);
    // Closes nesting exporters from the top of the stack down to the lowest the callback accepts
    // (the bottom without a callback).
    void CloseRanges(Korv::CArchive& ar, ICloseObjectsCallback* callback);
    // Closes every open exporter the callback accepts (all without one), in opening order.
    void CloseAll(Korv::CArchive& ar, ICloseObjectsCallback* callback);

    bool HasOpenExporters() const { return m_open.GetCount() != 0; }
    bool IsOpen(Korv::IObject* object) const { return m_open.Contains(object); }
    // Forgets the current position, so that the next move opens what lies there afresh.
    void DropPosition();

private:
    void OpenExporter(Korv::CArchive& ar, std::unique_ptr<CRangedExporter> exporter);
    void CloseExporter(Korv::CArchive& ar, CRangedExporter* exporter);
    void CloseIfOpen(Korv::CArchive& ar, Korv::IObject* object);
    void OpenObjects(Korv::CArchive& ar, Text::IAttributePattern* pattern);
    void CloseObjects(Korv::CArchive& ar, Text::IAttributePattern* pattern);
    // Removes and deletes an exporter the stack no longer holds.
    void Forget(CRangedExporter* exporter);

    IRangedExporterFactory* m_factory;
    std::vector<CRangedExporter*> m_stack;
    // Owns its exporters; iterates in opening order.
    Korv::CHashMap<Korv::IObject*, CRangedExporter*> m_open{128};
    Korv::CPtr<Text::ITextPosition> m_current;
    Korv::CHashSet<Korv::CUnicodeString> m_exportedNames{64};
};

// The end of the run of characters alike in everything a writer cuts at, within from's
// paragraph: the first format run end where a style, format, picture, hyperlink, bookmark,
// object under the name (when not empty), unnamed object or ranged object the factory writes
// begins or ends. A position in another paragraph, the document's end or null when none is met.
Korv::CPtr<Text::ITextPosition> FindRangedObjectRun(Text::ITextPosition* from, IRangedExporterFactory* factory,
                                                    const Korv::CUnicodeString& attributeName);
} // namespace Quillex
