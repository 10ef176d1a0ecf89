// The markup of ranged objects in WordprocessingML: hyperlinks as HYPERLINK fields, bookmarks,
// structure elements, ranges opened and closed by separate elements, and fields of every
// importer. Each writes into its story's writer; the export state's archive is not used.
#pragma once

#include "general/rangedexport.h"

#include <xmltools/xmlwriter.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <unordered_map>

namespace Quillex
{
class CFieldStorage;
}

namespace Text
{
class IAuxBody;
class IBookmark;
class IHyperLink;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace OXml
{
class CCrossLevelRangeAttribute;
class CDocxPackage;
class CObjectAttribute;
class CRelationships;
struct CWmlExportCounters;
class CStructureRangeAttribute;

// A hyperlink as w:fldSimple around its runs.
class CHyperlinkExporter : public Quillex::CRangedExporter
{
public:
    CHyperlinkExporter(Text::IHyperLink* link, CXMLWriter& writer);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }
    // HYPERLINK and the target quoted, "\" and '"' escaped; "#name" as \l "name".
    static Korv::CUnicodeString BuildInstruction(const Korv::CUnicodeString& target);

private:
    Korv::CPtr<Text::IHyperLink> m_link;
    CXMLWriter& m_writer;
};

class CBookmarkExporter : public Quillex::CRangedExporter
{
public:
    CBookmarkExporter(Text::IBookmark* bookmark, int id, CXMLWriter& writer);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return false; }

private:
    Korv::CPtr<Text::IBookmark> m_bookmark;
    int m_id;
    CXMLWriter& m_writer;
};

// The range of another importer's comment: w:commentRangeStart and w:commentRangeEnd of the w:id
// the comment was given in the comments part.
class CCommentRangeExporter : public Quillex::CRangedExporter
{
public:
    CCommentRangeExporter(Korv::IObject* object, int id, CXMLWriter& writer)
        : CRangedExporter(object), m_id(id), m_writer(writer)
    {
    }
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return false; }

private:
    int m_id;
    CXMLWriter& m_writer;
};

class CStructureRangeExporter : public Quillex::CRangedExporter
{
public:
    // The identity is the object given; the element written is that of the structure range.
    CStructureRangeExporter(Korv::IObject* object, CStructureRangeAttribute* element, CXMLWriter& writer);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }

private:
    Korv::CPtr<Korv::IObject> m_object;
    Korv::CPtr<CStructureRangeAttribute> m_element;
    CXMLWriter& m_writer;
};

class CCrossLevelRangeExporter : public Quillex::CRangedExporter
{
public:
    // An id of -1 keeps the stored one.
    CCrossLevelRangeExporter(CCrossLevelRangeAttribute* range, int id, CXMLWriter& writer);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return false; }

private:
    Korv::CPtr<CCrossLevelRangeAttribute> m_range;
    int m_id;
    CXMLWriter& m_writer;
};

// The document's aux bodies by their kept name, read from its list once per export: each object
// that names its aux bodies would otherwise scan them all. Of two bodies of one name, the first
// listed answers. The document's aux bodies must not change while it is used.
class CWmlAuxNames
{
public:
    // Null when no aux body has the name.
    Text::IAuxBody* Find(Text::ITextDocument* document, const Korv::CUnicodeString& name);

private:
    Text::ITextDocument* m_document = nullptr;
    std::unordered_map<Korv::CUnicodeString, Text::IAuxBody*> m_bodies;
};

// An element kept whole: written back as kept, with the edited text of its text boxes, text-path
// strings and charts.
class CObjectExporter : public Quillex::CRangedExporter
{
public:
    // Every aux body the object names must exist.
    CObjectExporter(CObjectAttribute* object, Text::ITextPosition* position, CXMLWriter& writer,
                    CDocxPackage& package, CRelationships& relationships, CWmlExportCounters& counters);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return false; }

private:
    // The object's aux bodies that the test accepts, in order.
    Korv::CArray<Text::IAuxBody*> SelectAuxBodies(bool (*accepts)(Text::IAuxBody*)) const;
    void RefreshTextBoxes(CXMLElement& element);
    void RefreshTextPaths(CXMLElement& element);
    void RefreshGraphics(CXMLElement& element);

    Korv::CPtr<CObjectAttribute> m_object;
    Korv::CPtr<Text::ITextPosition> m_position;
    CXMLWriter& m_writer;
    CDocxPackage& m_package;
    CRelationships& m_relationships;
    CWmlExportCounters& m_counters;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> m_auxBodies;
};

// A field as begin, code and separate marks, the result runs, and the end mark. A nested field
// is written whole inside the run of the field that holds it.
class CFieldExporter : public Quillex::CRangedExporter
{
public:
    // Nesting deeper than 64 fields is "ERR_QLX_FILE_CORRUPT".
    CFieldExporter(Quillex::CFieldStorage* field, CXMLWriter& writer, bool nested, int depth = 0);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }

private:
    void WriteCharacter(const char16_t* type);
    void WriteText(const Korv::CUnicodeString& text, int& objectIndex, Korv::CArchive& ar);

    Korv::CPtr<Quillex::CFieldStorage> m_field;
    CXMLWriter& m_writer;
    bool m_nested;
    int m_depth;
};
} // namespace OXml
