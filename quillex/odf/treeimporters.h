// The importers of elements that hold blocks: bodies, lists and items, numbered paragraphs,
// sections, indexes, plain containers, draw pages and their notes.
#pragma once

#include "odf/elementimporter.h"

#include <text/list.h>

namespace Odf
{
// One block, appended at the element's start and current while its content is read.
class CNodeElementImporter : public CContainerElementImporter
{
protected:
    void OnElementStart() override;
    void OnElementEnd() override;
    virtual Korv::CPtr<Text::IBlock> CreateNode();
    virtual void FinishNode(Text::IBlock*) {}

private:
    Korv::CPtr<Text::IBlock> m_block;
};

class CListImporter : public CNodeElementImporter
{
protected:
    Korv::CPtr<Text::IBlock> CreateNode() override;
    void FinishNode(Text::IBlock* block) override;

private:
    // The count the nest goes on (text:continue-list, text:continue-numbering) or starts.
    void SetNumbering(Text::IBlock* block, const Korv::CUnicodeString& styleName);
};

class CListItemImporter : public CNodeElementImporter
{
protected:
    Korv::CPtr<Text::IBlock> CreateNode() override;
};

class CNumberedParagraphImporter : public CNodeElementImporter
{
public:
    CNumberedParagraphImporter();
};

class CSectionImporter : public CNodeElementImporter
{
public:
    CSectionImporter();
};

class CIndexImporter : public CNodeElementImporter
{
public:
    void Init(const Korv::CUnicodeString& name, COdfImportContext* context) override;
};

class CBodyContentImporter : public CContainerElementImporter
{
public:
    CBodyContentImporter();

protected:
    void OnElementStart() override;
    void OnElementEnd() override {}
};

// Restores the container that was current at its start when it ends.
class CSavedContainerImporter : public CContainerElementImporter
{
protected:
    void SaveContainer();
    void OnElementEnd() override;

private:
    Korv::CPtr<Text::IBlock> m_saved;
    Korv::CPtr<Text::IParagraph> m_savedParagraph;
};

class CDrawPageImporter : public CSavedContainerImporter
{
public:
    CDrawPageImporter();

protected:
    void OnElementStart() override;
};

class CPresentationNotesImporter : public CSavedContainerImporter
{
public:
    CPresentationNotesImporter();

protected:
    void OnElementStart() override;
};

// The list style name of a list: its own, else that of the nearest enclosing list.
Korv::CUnicodeString FindListStyleName(Text::IList* list);
} // namespace Odf
