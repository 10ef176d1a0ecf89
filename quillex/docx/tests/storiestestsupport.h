// The notes, comments, headers, footers and shared properties of an imported document, as the
// RTF and the DOCX importer mark them: what a conversion between formats must carry.
#pragma once

#include "general/storage.h"
#include "oxml/oxmlattributes.h"
#include "word/wordstorages.h"

#include <quillex/metadatainfo.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <algorithm>
#include <string>
#include <vector>

namespace DocxTests
{
// The text of a story without object characters, paragraph ends between paragraphs.
inline std::string StoryText(Text::ITextDocument& document, Text::IBlock* story)
{
    Korv::CPtr<Text::ITextRange> range = story->GetRange();
    Korv::CUnicodeString text = document.GetText(range->GetStart(), range->GetEnd(), 0);
    text.Remove(u'\uFFFC');
    text.Replace(u"\u2029", u"\n");
    return text.Trim().ToUtf8();
}

// What a conversion must carry: each note, comment, header and footer as its kind and text, in
// a stable order, and the properties the DOCX form holds.
struct CStories
{
    std::vector<std::string> stories;
    std::vector<std::string> properties;
};

inline const char16_t* const sharedProperties[] = {u"title",      u"subject", u"creator",   u"keywords", u"description",
                                                   u"lastauthor", u"created", u"lastsaved", u"company"};

inline void AddProperties(Text::ITextDocument& document, CStories& result)
{
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document.GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    for (const char16_t* key : sharedProperties)
        if (Korv::CUnicodeString value; info && info->GetValue(key, value) && !value.IsEmpty())
            result.properties.push_back(Korv::CUnicodeString(key).ToUtf8() + "=" + value.ToUtf8());
}

// The stories as the RTF importer marks them.
inline CStories RtfStories(Text::ITextDocument& document)
{
    CStories result;
    Text::IBody* body = document.GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        auto* note = dynamic_cast<Quillex::CAuxPartStorage*>(aux->GetAttribute(u"ZVK.Qlx.Doc.Aux"));
        auto* comment = dynamic_cast<Quillex::CAuxPartStorage*>(aux->GetAttribute(u"ZVK.Qlx.Rtf.Aux"));
        const int kind = note ? note->GetPartKind() : comment ? comment->GetPartKind() : 0;
        const char* name = kind == 3 ? "footnote: " : kind == 5 ? "endnote: " : kind == 4 ? "comment: " : nullptr;
        if (name && aux->GetFirstChild())
            result.stories.push_back(name + StoryText(document, aux));
    }
    for (Text::IBlock* section = body->GetFirstChild(); section; section = section->GetNext())
        for (int i = 0; i < section->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* aux = section->GetAuxBody(i);
            auto* index = dynamic_cast<Quillex::CIntStorage*>(aux->GetAttribute(u"ZVK.Qlx.Doc.HdrIndex"));
            if (index && aux->GetFirstChild())
                result.stories.push_back(
                    std::string(index->value == 0 || index->value == 1 || index->value == 4 ? "header: " : "footer: ") +
                    StoryText(document, aux));
        }
    std::sort(result.stories.begin(), result.stories.end());
    AddProperties(document, result);
    return result;
}

// The stories as the DOCX importer marks them.
inline CStories DocxStories(Text::ITextDocument& document)
{
    CStories result;
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = document.GetAuxBody(i);
        int kind = 0;
        if (!OXml::GetIntAttribute(aux, u"ZVK.Qlx.Docx.StoryType", kind))
            continue;
        const char* name = kind == 3   ? "footnote: "
                           : kind == 2 ? "endnote: "
                           : kind == 1 ? "comment: "
                           : kind == 5 ? "header: "
                           : kind == 4 ? "footer: "
                                       : nullptr;
        if (name)
            result.stories.push_back(name + StoryText(document, aux));
    }
    std::sort(result.stories.begin(), result.stories.end());
    AddProperties(document, result);
    return result;
}
} // namespace DocxTests
