// Attribute patterns of a paragraph's characters: made from ranges, applied to them and matched.
#include "engine/attributepattern.h"
#include "engine/attributepatternstores.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/patternundo.h"

#include "format/formatarithmetic.h"

#include <text/cachedcast.h>
#include <text/textattribute.h>

namespace Text
{
namespace
{
// Reaches the engine's own class behind the interface, whose fields are read directly here; a
// pattern the cast does not recognize stops at the assertion.
CFormatPattern* EngineFormatPattern(IFormatPattern* pattern)
{
    auto* engine = CachedCast<CFormatPattern>(pattern);
    KORV_ASSERT(engine);
    return engine;
}
} // namespace

// Builds a pattern in one of two ways. With unite, everything found in the range is gathered.
// Otherwise the values at begin are the candidates, and those that do not cover the rest of the
// range are dropped: for [2, 6) they are taken at 2 and then checked over [3, 6).
Korv::CPtr<CAttributePattern> CParagraph::CreateAttributePattern(int begin, int end, int flags, bool unite)
{
    const int length = GetLength();
    KORV_ASSERT(begin >= 0 && begin < length && begin < end && end <= length);
    KORV_ASSERT(GetDocument());
    Korv::CPtr<CAttributePattern> pattern(
        new CAttributePattern(&CTextDocument::FromInterface(GetDocument())));
    if (unite)
    {
        CollectPattern(pattern.Get(), begin, end, flags, true);
        return pattern;
    }
    // Without unite, style and character format come from the first character alone;
    // CollectPattern does not compare them with the rest of the range.
    pattern->SetStyle(GetCharStyleAt(begin));
    pattern->CharFormat = GetCharFormatAt(begin, (flags & paragraphRelativeToStyle) != 0);
    pattern->CharFormatSet = true;
    pattern->CollectDataValuesAt(m_content.Data, begin);
    pattern->CollectStringValuesAt(m_content.Strings, begin);
    pattern->CollectObjectValuesAt(m_content.Objects, begin);
    pattern->CollectObjectsAt(m_content.Anchors, begin);
    // A range of one character has nothing left to check, and CollectPattern asserts a range that
    // is not empty.
    if (begin + 1 < end)
        CollectPattern(pattern.Get(), begin + 1, end, flags, false);
    return pattern;
}

// Changes the pattern in place: with unite it adds what the range holds, without it it only
// narrows what the pattern already has, leaving style and character format as they are.
void CParagraph::CollectPattern(CAttributePattern* pattern, int begin, int end, int flags, bool unite)
{
    KORV_ASSERT(pattern && begin >= 0 && begin < GetLength() && end <= GetLength() && begin < end);
    if (unite)
    {
        CollectFormatUnion(begin, end, pattern, flags);
        pattern->CollectDataValues(m_content.Data, begin, end);
        pattern->CollectStringValues(m_content.Strings, begin, end);
        pattern->CollectObjectValues(m_content.Objects, begin, end);
        pattern->CollectObjects(m_content.Anchors, begin, end);
        return;
    }
    pattern->RetainDataValuesCovering(m_content.Data, begin, end);
    pattern->RetainStringValuesCovering(m_content.Strings, begin, end);
    pattern->RetainObjectValuesCovering(m_content.Objects, begin, end);
    pattern->RetainObjectsCovering(m_content.Anchors, begin, end);
}

void CParagraph::CollectFormatUnion(int begin, int end, CAttributePattern* pattern, int flags)
{
    const bool effective = (flags & paragraphRelativeToStyle) != 0;
    CCharFormat united = GetCharFormatAt(begin, effective);
    // Each run end is the start of the next run, so one format is read per run. With runs [0, 4),
    // [4, 9) and [9, 12), the range [2, 10) reads at 2, 4 and 9 and stops at 12. A negative run
    // end stops the loop too.
    for (int at = GetCharFormatRunEnd(begin); at >= 0 && at < end; at = GetCharFormatRunEnd(at))
    {
        CCharFormat next;
        UniteCharFormats(next, united, GetCharFormatAt(at, effective));
        united = next;
    }
    CCharFormat merged;
    // The format already in the pattern is united in as well, so calls for several ranges add up.
    UniteCharFormats(merged, pattern->CharFormat, united);
    pattern->CharFormat = merged;
    pattern->CharFormatSet = true;
    // A style found by an earlier call stays; later ranges do not replace it.
    if (pattern->Style)
        return;
    IStyle* style = GetCharStyleAt(begin);
    if (!style)
    {
        // Unstyled text at the start takes the style of the run that follows within the range.
        if (m_content.Formats.HasRuns())
        {
            auto& styles = m_content.Formats.Runs().Style;
            int r, s;
            styles.FindRun(begin, r, s);
            // s is where the run holding begin starts, so the sum is where it ends. With an
            // unstyled run [0, 4) and the range [2, 6), 4 < 6 and the second run's style is taken;
            // with [2, 4) there is none. Runs beyond that second one are not looked at.
            if (s + styles.GetRunLength(r) < end && r + 1 < styles.GetRunCount())
                style = styles.GetRunValue(r + 1).Get();
        }
    }
    if (style)
        pattern->SetStyle(style);
}

void CParagraph::ApplyAttributePattern(CAttributePattern* pattern, int begin, int end, int flags)
{
    KORV_ASSERT(pattern && begin >= 0 && begin < GetLength() && end <= GetLength() && begin < end);
    // The event keeps an attributed copy of the range, which covers every change made below.
    if (!(flags & paragraphNoUndo))
        RecordApplyAttributePatternUndo(GetDocument(), this, begin, end);
    // The event above already stands for the whole change, so the format step must not record one
    // of its own. The notify flag is passed on unchanged.
    const int quiet = flags | paragraphNoUndo;
    if (!(flags & paragraphNoPatternFormat))
        ApplyFormatPattern(pattern, begin, end, quiet);
    Korv::CArray<Korv::CUnicodeString> names;
    pattern->ApplyDataValues(names, m_content.Data, begin, end);
    if (flags & paragraphNotify)
        for (const Korv::CUnicodeString& name : names)
            Fire(&IParagraphNotification::OnDataAttributeChanged, name, begin, end);
    // The list is used again for the string values; left filled, it would report the data names a
    // second time as string changes.
    names.RemoveAll();
    pattern->ApplyStringValues(names, m_content.Strings, begin, end);
    if (flags & paragraphNotify)
        for (const Korv::CUnicodeString& name : names)
            Fire(&IParagraphNotification::OnStringAttributeChanged, name, begin, end);
    std::vector<Korv::CUnicodeString> objectNames;
    for (const CAttributePattern::CObjectEntry& entry : pattern->GetObjectValues())
    {
        // An entry without a value, or one translated to null, adds nothing to the paragraph.
        Korv::IObject* value = entry.Value ? TranslateObject(entry.Value.Get(), begin, end) : nullptr;
        // The range goes in as offset and length: [3, 7) is passed as 3 and 4.
        if (value)
            m_content.Objects.AddValue(entry.Name, CNamedCollectionRef(value, GetNamedCollectionIfAttached()),
                                       begin, end - begin);
        // Several entries may share a name; each name is kept once, so listeners hear of it once
        // for the range.
        if (std::find(objectNames.begin(), objectNames.end(), entry.Name) == objectNames.end())
            objectNames.push_back(entry.Name);
    }
    if (flags & paragraphNotify)
        for (const Korv::CUnicodeString& name : objectNames)
            Fire(&IParagraphNotification::OnObjectAttributeChanged, name, begin, end);
    pattern->ApplyObjects(m_content.Anchors, begin, end, GetAuxCollectionIfAttached());
    // The anchors may have changed just above, so they are noted again, as is also done when the
    // paragraph's order key changes.
    NoteAnchors();
}

// Takes the character's own format, the same one MatchesFormatPattern compares, and not the one
// GetCharFormatAt can give relative to the style.
Korv::CPtr<CFormatPattern> CParagraph::GetFormatPatternAt(int offset)
{
    CheckOffset(offset);
    Korv::CPtr<CFormatPattern> pattern(new CFormatPattern());
    pattern->SetStyle(GetCharStyleAt(offset));
    pattern->CharFormat = GetOwnCharFormatAt(offset);
    // The format is assigned to the field directly, so its flag is set by hand;
    // MatchesFormatPattern asserts it.
    pattern->CharFormatSet = true;
    return pattern;
}

void CParagraph::ApplyFormatPattern(IFormatPattern* pattern, int begin, int end, int flags)
{
    KORV_ASSERT(begin >= 0 && begin < GetLength() && end <= GetLength() && begin < end);
    CFormatPattern* engine = EngineFormatPattern(pattern);
    // A pattern without a style never clears one.
    if (IStyle* style = engine->GetStyle())
        SetCharStyle(style, begin, end, flags);
    // The style has been set by now, so the format is applied to characters that already carry the
    // pattern's style.
    SetCharFormat(engine->GetCharFormat(), begin, end, (flags & paragraphRelativeToStyle) != 0, flags);
}

bool CParagraph::MatchesFormatPattern(int offset, IFormatPattern* pattern)
{
    CheckOffset(offset);
    CFormatPattern* engine = EngineFormatPattern(pattern);
    KORV_ASSERT(engine->StyleSet && engine->CharFormatSet);
    // Styles are compared by identity: two style objects with equal content do not match, while a
    // pattern with a null style matches unstyled text.
    return GetOwnCharFormatAt(offset) == engine->CharFormat && GetCharStyleAt(offset) == engine->Style.Get();
}

bool CParagraph::MatchesAttributePattern(int offset, IAttributePattern* pattern)
{
    CAttributePattern* engine = CAttributePattern::FromInterface(pattern);
    // The format comparison has to stay first: it checks the offset that the lookups after it use.
    // The first mismatch ends the test.
    return MatchesFormatPattern(offset, engine) && MatchesDataValuesAt(m_content.Data, offset, *engine) &&
           MatchesStringValuesAt(m_content.Strings, offset, *engine) &&
           MatchesObjectValuesAt(m_content.Objects, offset, *engine) &&
           engine->MatchesObjectsAt(m_content.Anchors, offset);
}
} // namespace Text
