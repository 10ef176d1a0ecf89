// The engine's attributed range: a paragraph copies a stretch of its content into one and another
// paragraph pastes it back. Object values and anchored aux bodies are plain references here; a
// paste registers them in the target document. Every container keeps the text's length.
#pragma once

#include "engine/paragraphcontent.h"

#include <text/attributedrange.h>
#include <text/position.h>

#include <unordered_map>

namespace Text
{
class CAttributePattern;
class IPatternValidateCallback;

class TEXT_API CAttributedRange : public IAttributedRange
{
public:
    CAttributedRange();
    ~CAttributedRange() override;

    // Ranges have no archive form: internal error.
    void Serialize(Korv::CArchive& ar) override;

    // IAttributedRange
    int GetLength() override { return m_content.GetLength(); }
    void GetDataAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) override;
    void GetDataAttributeRuns(const Korv::CUnicodeString& name, Korv::CArray<int>& values,
                              CTextRanges& ranges) override;
    void GetStringAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) override;
    void GetStringAttributeRuns(const Korv::CUnicodeString& name, Korv::CArray<Korv::CUnicodeString>& values,
                                CTextRanges& ranges) override;
    void GetObjectAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) override;
    void GetObjectAttributeRuns(const Korv::CUnicodeString& name, CObjectValues& values,
                                CTextRanges& ranges) override;
    void GetObjectAttributeRuns(const Korv::CUnicodeString& name, Korv::CArray<Korv::CPtr<ITextAttribute>>& values,
                                CTextRanges& ranges) override;
    void GetPictures(Korv::CArray<Korv::CPtr<IPicture>>& pictures, CTextRanges& ranges) override;
    void GetPictures(CObjectValues& pictures, CTextRanges& ranges) override;
    void GetReferencedObjects(Korv::CArray<Korv::CPtr<IAuxBody>>& objects, CTextRanges& ranges) override;
    void GetReferencedObjects(CObjectValues& objects, CTextRanges& ranges) override;
    void GetHyperLinks(Korv::CArray<Korv::CPtr<IHyperLink>>& links, CTextRanges& ranges) override;
    void GetHyperLinks(CObjectValues& links, CTextRanges& ranges) override;
    void GetBookmarks(Korv::CArray<Korv::CPtr<IBookmark>>& bookmarks, CTextRanges& ranges) override;
    void GetBookmarks(CObjectValues& bookmarks, CTextRanges& ranges) override;

    // The paragraph cuts and pastes the text, data and string values itself.
    CParagraphContent& GetContent() { return m_content; }
    const CParagraphContent& GetContent() const { return m_content; }

    // The object values over [begin, end) of the source, shifted to 0; share takes each through
    // the current repeat-object operation's ShareOnce.
    void CopyObjectValues(int begin, int end, const CMapArray<CNamedCollectionRef>& source, bool share);
    void CopyCharFormats(int begin, int end, const CCharFormatArray& source);
    // Records each anchored body's index in the source collection (-1: not listed there). A
    // source without a collection (a paragraph outside any document) has its bodies put back at
    // the end of the collection they are pasted into.
    void CopyAuxAnchors(int begin, int end, const CStripArray<CAnchorRef>& source,
                        const CObjectCollection<IAuxBody>* collection);

    // [begin, end) of the target gives way to the range's values, registered in the given
    // collection (none when null).
    void PasteObjectValues(CMapArray<CNamedCollectionRef>& target, int begin, int end,
                           CNamedObjectCollection* named) const;
    void PasteCharFormats(CCharFormatArray& target, int begin, int end) const;
    // A body no longer listed in the collection goes back at its recorded index (or the end); a
    // body that was not listed when copied is not pasted.
    void PasteAuxAnchors(CStripArray<CAnchorRef>& target, int begin, int end,
                         CObjectCollection<IAuxBody>* collection) const;

    // The other range follows this one's end, with all its containers.
    void Append(const CAttributedRange& other);
    // Holds a clone of the position as the place of the first character.
    void SetStart(ITextPosition* position);
    // What the character at the offset carries, as a pattern bound to the callback.
    Korv::CPtr<CAttributePattern> CreateAttributePatternAt(int offset, IPatternValidateCallback* callback);
    ITextPosition* GetStart() const { return m_start.Get(); }

    static constexpr int anchorIndexAtEnd = 0x7FFFFFFF;

private:
    template <class V, class S, class F> void ReportStrips(const S* strips, V& values, CTextRanges& ranges, F&& value);
    template <class I, class V> void ReportTyped(const char16_t* name, V& values, CTextRanges& ranges);
    Korv::CPtr<ITextRange> MakeRun(int begin, int end) const;

    CParagraphContent m_content;
    std::unordered_map<const IAuxBody*, int> m_anchorIndexes;
    Korv::CPtr<ITextPosition> m_start;
};
} // namespace Text
