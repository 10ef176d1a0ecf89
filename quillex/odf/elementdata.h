// What the OpenDocument reader keeps of the markup the text model cannot hold, attached to
// blocks, styles, character ranges and the document, so that the writer can put the elements back.
// Their archive forms are part of the document archive.
#pragma once

#include "odf/stylerecords.h"

#include <text/textattribute.h>
#include <xmltools/xmlattributes.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <map>
#include <utility>

namespace Odf
{
// Base of what may cover a range of characters. Never duplicates itself; named when it has an
// object name, so that the engine keeps it a distinct object.
class CTextRangeAttribute : public Text::ITextAttribute
{
public:
    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    bool IsNamed() override { return !ObjectName.IsEmpty(); }
    Korv::CUnicodeString GetName() override { return ObjectName; }
    void Serialize(Korv::CArchive& ar) override;

    Korv::CUnicodeString ObjectName;
};

class CElementData : public CTextRangeAttribute
{
public:
    void Serialize(Korv::CArchive& ar) override;

    Korv::CUnicodeString ElementName;
};

// An element kept whole as XML text.
class CAtomElementData : public CElementData
{
public:
    void Serialize(Korv::CArchive& ar) override;

    Korv::CUnicodeString Xml;
};

// An element whose children became content: its start-tag attributes and the kept children.
class CContainerElementData : public CElementData
{
public:
    CContainerElementData();
    void Serialize(Korv::CArchive& ar) override;

    CXMLAttributes Attributes; // bound to the document namespaces
    Korv::CArray<Korv::CUnicodeString> PreludeChildrenXml;
    Korv::CArray<Korv::CUnicodeString> EpilogueChildrenXml;
};

// The start and end elements of a range mark.
class CMarkData : public CTextRangeAttribute
{
public:
    void Serialize(Korv::CArchive& ar) override;

    Korv::CPtr<CAtomElementData> StartData;
    Korv::CPtr<CAtomElementData> EndData;
};

// The aux ids of the aux bodies that hold extra children of a block.
class CAuxData : public virtual Korv::IObject
{
public:
    void Serialize(Korv::CArchive& ar) override;

    Korv::CArray<int> AuxIds;
};

// Sections: 0 automatic styles of content.xml, 1 of styles.xml, 2 office:styles, 3 master styles.
class CStylesExtraData : public virtual Korv::IObject
{
public:
    static constexpr int sectionCount = 4;

    CStyleSection& GetSection(int index);
    void SetStyleSection(int family, const Korv::CUnicodeString& name, int section);
    bool FindStyleSection(int family, const Korv::CUnicodeString& name, int& section) const;
    void Serialize(Korv::CArchive& ar) override;

    Korv::CUnicodeString FontFaceDeclsXml;
    std::map<std::pair<int, Korv::CUnicodeString>, int> StyleSectionMap;
    CStyleSection Sections[sectionCount];
    Korv::CArray<int> MasterPageAuxIds;
};

// Grid places of a table (in the numbering of the file) whose covered or overlapped cells kept
// content in an aux body.
class CTableExtraData : public virtual Korv::IObject
{
public:
    void Serialize(Korv::CArchive& ar) override;

    int OriginColumn = 0;
    int OriginRow = 0;
    std::map<std::pair<int, int>, int> CoveredCells; // (x, y) -> aux id, -1 none
};

// Header and footer kinds (0 header, 1 header-left, 2 footer, 3 footer-left, 4 header-first, 5
// footer-first) -> aux ids.
class CMasterPageExtraData : public virtual Korv::IObject
{
public:
    // Every id but -1, each once, in the order a master page holds the elements: the headers
    // (all, left, first) before the footers.
    void CollectAuxIds(Korv::CArray<int>& out) const;
    void Serialize(Korv::CArchive& ar) override;

    std::map<int, int> HeaderFooterAuxIds;
};

void RegisterElementDataClasses();
void UnregisterElementDataClasses();

// Archive pieces the records share.
void SerializeStrings(Korv::CArchive& ar, Korv::CArray<Korv::CUnicodeString>& strings);
void SerializeInts(Korv::CArchive& ar, Korv::CArray<int>& values);
} // namespace Odf
