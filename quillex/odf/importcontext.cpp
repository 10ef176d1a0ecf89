/*
 * Gives out object names and aux ids, keeps the blocks set aside during an import, and remembers
 * the styles it looks up. An aux block is made in the main body and is later either taken back or
 * moved, with its id and marks, into an aux body. The counters belong to the process, not to a
 * context, so imports into different documents draw from one sequence.
 */
#include "odf/importcontext.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "odf/importtools.h"
#include "odf/odfnamespaces.h"
#include "odf/wordmarks.h"

#include <text/body.h>
#include <text/table.h>

#include <korv/exception.h>

#include <atomic>

namespace Odf
{
namespace
{
std::atomic<int> objectNameCounter{0};
std::atomic<int> auxIdCounter{0};
} // namespace

Korv::CUnicodeString GenerateObjectName()
{
    return u"odf.obj." + Korv::UnicodeStr(objectNameCounter.fetch_add(1));
}

int NewAuxId()
{
    // GetAuxId answers -1 for an object without an id, so that number must not be given out. The
    // counter comes to it only after wrapping past the largest int; the loop then draws again and
    // returns 0.
    for (;;)
        if (const int id = auxIdCounter.fetch_add(1); id != -1)
            return id;
}

Korv::CPtr<Korv::IObject> MakeAuxIdObject(int id)
{
    return Korv::CPtr<Korv::IObject>(new Quillex::CIntStorage(id, false));
}

int GetAuxId(Text::IAttributedObject* object)
{
    if (!object)
        return -1;
    // A missing attribute and one of another type both end as a null cast, hence as -1.
    auto* storage = dynamic_cast<Quillex::CIntStorage*>(object->GetAttribute(auxIdAttributeName));
    return storage ? storage->value : -1;
}

CAuxBlockList::CAuxBlockList(Text::ITextDocument* document) : m_document(document)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

Text::IBlock* CAuxBlockList::CreateAuxBlock()
{
    Korv::CPtr<Text::IBlock> block = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    // Each new block goes in front, so blocks A, B, C stand in the body as C, B, A; m_blocks keeps
    // the order A, B, C, which the aux bodies later follow.
    m_document->GetBody()->PrependChild(block.Get());
    m_blocks.Add(block);
    return block.Get();
}

void CAuxBlockList::RemoveAuxBlock(Text::IBlock* block)
{
    for (int i = 0; i < m_blocks.GetSize(); ++i)
        if (m_blocks[i].Get() == block)
        {
            // The list may hold the last reference, so this one keeps the block alive until its
            // parent has let it go.
            Korv::CPtr<Text::IBlock> held = m_blocks[i];
            m_blocks.RemoveAt(i);
            if (Text::IBlock* parent = held->GetParent())
                parent->RemoveChild(held.Get());
            return;
        }
    KORV_INTERNAL_ERROR();
}

void CAuxBlockList::MoveAuxBlocksToAuxBodies()
{
    Text::IBody* body = m_document->GetBody();
    for (const Korv::CPtr<Text::IBlock>& block : m_blocks)
        if (block->GetParent())
            block->GetParent()->RemoveChild(block.Get());
    for (const Korv::CPtr<Text::IBlock>& block : m_blocks)
    {
        Text::IAuxBody* aux = body->CreateAuxBody();
        if (!aux)
            KORV_INTERNAL_ERROR();
        Quillex::NormalizeDefaultFormats(aux);
        aux->AppendChild(block.Get());
        aux->SetAttribute(auxIdAttributeName, block->GetAttribute(auxIdAttributeName));
        block->SetAttribute(auxIdAttributeName, nullptr);
        for (const char16_t* name : wordBodyMarkNames)
            if (Korv::IObject* mark = block->GetAttribute(name))
            {
                aux->SetAttribute(name, mark);
                block->SetAttribute(name, nullptr);
            }
        if (Korv::IObject* mark = block->GetAttribute(Quillex::runningTextAttributeName))
        {
            aux->SetAttribute(Quillex::runningTextAttributeName, mark);
            block->SetAttribute(Quillex::runningTextAttributeName, nullptr);
        }
    }
    m_blocks.RemoveAll();
}

COdfImportContext::COdfImportContext(Text::ITextDocument* document, COdfPackage* package)
    : Document(document), Package(package), AuxBlocks(document)
{
    // AuxBlocks, built before this body runs, has already refused a null document or one without a
    // body.
    Text::IBody* body = document->GetBody();
    StyleCollection = body->GetStyleCollection();
    if (!StyleCollection)
        KORV_INTERNAL_ERROR();
    CurrentContainer = body;
    Make = Quillex::CGridCreators::Find();
}

COdfImportContext::~COdfImportContext() = default;

Text::IStyle* COdfImportContext::GetOdfStyle(int family, const Korv::CUnicodeString& name)
{
    // The remembered styles belong to one collection and must go when StyleCollection is replaced.
    // m_stylesOf starts null, so the first call comes through here too.
    if (m_stylesOf != StyleCollection)
    {
        m_styles.clear();
        m_stylesOf = StyleCollection;
    }
    std::pair<int, Korv::CUnicodeString> key{family, name};
    if (const auto found = m_styles.find(key); found != m_styles.end())
        return found->second.Get();
    Text::IStyle* style = GetOrCreateOdfStyle(StyleCollection.Get(), family, name);
    m_styles.emplace(std::move(key), Korv::CPtr<Text::IStyle>(style));
    return style;
}

CStylesExtraData& COdfImportContext::GetStylesExtraData() const
{
    if (!StylesExtraData)
        KORV_INTERNAL_ERROR();
    return *StylesExtraData;
}

Text::IBlock* COdfImportContext::GetCurrentContainer() const
{
    if (!CurrentContainer)
        KORV_INTERNAL_ERROR();
    return CurrentContainer.Get();
}
} // namespace Odf
