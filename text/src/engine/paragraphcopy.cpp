// Copying a paragraph's storage into a new empty paragraph.
#include "engine/paragraphimpl.h"
#include "engine/attributepattern.h"

#include "engine/auxbody.h"
#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/textattribute.h>

namespace Text
{
void CParagraph::CopyTextAndFormatsTo(CParagraph* target) const
{
    KORV_ASSERT(target && target != this);
    CParagraphContent& to = target->m_content;
    const int length = m_content.GetLength();
    to.Text = m_content.Text;
    to.Data.Reset();
    to.Data.InsertArray(m_content.Data, 0);
    to.Strings.Reset();
    to.Strings.InsertArray(m_content.Strings, 0);
    // Styles are translated into the target's document, run by run; equal neighbours join.
    if (!m_content.Formats.HasRuns())
    {
        to.Formats = m_content.Formats;
        if (IStyle* style = length > 0 ? to.Formats.GetStyleAt(0) : nullptr)
            to.Formats.SetStyle(target->ImportStyle(style), 0, length);
    }
    else
    {
        const CCharFormatArray::CRuns& from = m_content.Formats.Runs();
        to.Formats.RemoveAll();
        CCharFormatArray::CRuns& runs = to.Formats.Runs();
        runs.FontName.AppendArray(from.FontName);
        runs.Size.AppendArray(from.Size);
        runs.TextColor.AppendArray(from.TextColor);
        runs.BackgroundColor.AppendArray(from.BackgroundColor);
        runs.Flags.AppendArray(from.Flags);
        runs.Mask.AppendArray(from.Mask);
        for (int r = 0; r < from.Style.GetRunCount(); ++r)
        {
            IStyle* style = from.Style.GetRunValue(r).Get();
            runs.Style.Append(CStyleRef(style ? target->ImportStyle(style) : nullptr, nullptr),
                              from.Style.GetRunLength(r));
        }
    }
    // The containers copied elsewhere follow the new length, so the paragraph stays whole.
    Resize(to.Objects, length);
    Resize(to.Anchors, length);
}

void CParagraph::CopyObjectAttributesTo(CParagraph* target, IAttributePattern* pattern, bool share) const
{
    KORV_ASSERT(target && target != this);
    // Names that the pattern carries are left to the pattern.
    const CAttributePattern* carried = pattern ? CAttributePattern::FromInterface(pattern) : nullptr;
    const auto leftToPattern = [&](const Korv::CUnicodeString& name) {
        if (!carried)
            return false;
        for (const CAttributePattern::CObjectEntry& entry : carried->GetObjectValues())
            if (entry.Name == name)
                return true;
        return false;
    };
    CTextDocument* document = target->GetEngineDocument();
    CNamedObjectCollection* names = document ? &document->GetNamedObjects() : nullptr;
    CNamedObjectCollection* link = target->GetNamedCollectionIfAttached();
    auto& objects = target->m_content.Objects;
    Resize(objects, m_content.GetLength());
    for (int i = 0; i < m_content.Objects.GetNameCount(); ++i)
    {
        if (leftToPattern(m_content.Objects.GetName(i)))
            continue;
        const auto& strips = m_content.Objects.GetStripsAt(i);
        for (int k = 0; k < strips.GetStripCount(); ++k)
        {
            int b, e;
            Korv::IObject* source = strips.GetStrip(k, b, e).Get();
            Korv::CPtr<Korv::IObject> object =
                share ? Korv::CPtr<Korv::IObject>(source) : CRepeatObjectCollection::Current().DuplicateOnce(source);
            auto* attribute = dynamic_cast<ITextAttribute*>(object.Get());
            if (names && attribute && attribute->IsNamed())
                if (Korv::IObject* registered = names->FindName(attribute->GetName()))
                    object = registered;
            objects.AddValue(m_content.Objects.GetName(i), CNamedCollectionRef(object.Get(), link), b, e - b);
        }
    }
}

void CParagraph::CopyAuxAnchorsTo(CParagraph* target) const
{
    KORV_ASSERT(target && target != this);
    auto& anchors = target->m_content.Anchors;
    Resize(anchors, m_content.GetLength());
    CObjectCollection<IAuxBody>* collection = target->GetAuxCollectionIfAttached();
    for (int k = 0; k < m_content.Anchors.GetStripCount(); ++k)
    {
        int b, e;
        auto* aux = dynamic_cast<CAuxBody*>(m_content.Anchors.GetStrip(k, b, e).Get());
        KORV_ASSERT(aux);
        Korv::CPtr<CAuxBody> copy = aux->DuplicateOnce();
        anchors.AddValue(CAnchorRef(copy.Get(), collection), b, e - b);
    }
    target->NoteAnchors();
}
} // namespace Text
