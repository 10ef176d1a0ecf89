// The text document: its bodies, positions and ranges, text, formats, attributes, patterns and
// attribute objects. Positions and ranges passed in must be the engine's own objects of this
// document. Getters of bodies, blocks, styles and attached objects return plain pointers that stay
// valid while the object stays attached; creators return Korv::CPtr.
#pragma once

#include <text/api.h>
#include <text/attributedobject.h>
#include <text/attributedrange.h>
#include <text/flags.h>
#include <text/formats.h>
#include <text/position.h>

#include <korv/containers.h>
#include <korv/object.h>
#include <korv/string.h>
#include <korv/unicodeset.h>

#include <cstdint>

namespace Text
{
class IAttributePattern;
class IAttributedRange;
class IAuxBody;
class IBlock;
class IBody;
class IBookmark;
class IDiffAttributePattern;
class IFormatPattern;
class IHyperLink;
class IParagraph;
class IPicture;
class IStyle;
class IStyleCollection;
class ITextPosition;
class ITextRange;

inline constexpr const char16_t* textDocumentClassName = u"ZVK.Text.TextDocument";

class TEXT_API ITextDocument : public virtual IAttributedObject
{
public:
    // Bodies, limits and normalization.
    virtual IBody* GetBody() = 0;
    virtual bool IsEmpty() = 0;
    virtual void CreateBody() = 0;
    virtual int Simplify(int flags) = 0;
    virtual void Normalize() = 0;
    // -1: no limit.
    virtual void SetParagraphLimit(int limit) = 0;
    virtual int GetParagraphLimit() = 0;

    // Aux bodies.
    virtual IAuxBody* CreateAuxBody(ITextPosition* start, ITextPosition* end) = 0;
    virtual void DeleteAuxBody(IAuxBody* aux) = 0;
    virtual int GetAuxBodyCount() = 0;
    virtual IAuxBody* GetAuxBody(int index) = 0;
    virtual int GetAuxBodyCountAt(ITextPosition* position) = 0;
    virtual IAuxBody* GetAuxBodyAt(ITextPosition* position, int n) = 0;
    virtual void DeleteAllAuxBodies() = 0;
    // Grows whenever any block of the document gains, loses or reorders its block-anchored aux
    // bodies, so that an index of them can tell it is out of date; 0 when the document keeps no
    // count (an index must then be built again for every answer).
    virtual std::uint64_t GetBlockAuxBodiesChangeCount() { return 0; }

    // Positions, ranges, styles and defaults.
    virtual Korv::CPtr<ITextPosition> GetStart() = 0;
    virtual Korv::CPtr<ITextPosition> GetEnd() = 0;
    virtual Korv::CPtr<ITextPosition> CreateMovedPosition(ITextPosition* position, int count) = 0;
    virtual Korv::CPtr<ITextPosition> CreatePosition(IParagraph* paragraph, int offset) = 0;
    virtual Korv::CPtr<ITextRange> CreateRange(ITextPosition* start, ITextPosition* end) = 0;
    virtual IStyleCollection* GetStyleCollection(ITextPosition* position) = 0;
    // kind 0: the proportional default ("Times New Roman", 12 points); kind 1: fixed pitch.
    virtual CCharFormat GetDefaultCharFormat(int kind) const = 0;
    // kind 0: the engine's default block format (only the left alignment defined).
    virtual CBlockFormat GetDefaultBlockFormat(int kind) const = 0;

    // Text access and replacement, find.
    virtual char16_t GetChar(ITextPosition* position, int flags) = 0;
    virtual Korv::CUnicodeString GetTextByLength(ITextPosition* start, int length, int flags) = 0;
    virtual Korv::CUnicodeString GetText(ITextPosition* start, ITextPosition* end, int flags) = 0;
    virtual void ReplaceTextByPieces(const Korv::CArray<Korv::CPtr<Korv::IObject>>& pieces,
                                     ITextPosition* start, ITextPosition* end, IAttributePattern* format) = 0;
    virtual Korv::CPtr<ITextPosition> ReplaceText(const Korv::CUnicodeString& text, ITextPosition* start,
                                                  ITextPosition* end, IAttributePattern* format,
                                                  int flags) = 0;
    virtual Korv::CPtr<ITextPosition> ReplaceTextWithFormat(const Korv::CUnicodeString& text,
                                                            ITextPosition* start, ITextPosition* end,
                                                            IAttributePattern* format, int flags,
                                                            const CCharFormat& charFormat,
                                                            IStyle* charStyle) = 0;
    virtual Korv::CPtr<ITextRange> Find(const Korv::CUnicodeString& pattern, ITextPosition* from, int flags,
                                        unsigned short language) = 0;
    virtual Korv::CPtr<ITextPosition> FindCharOfSetInRange(const Korv::CUnicodeSet& set, ITextPosition* start,
                                                           ITextPosition* end, int flags) = 0;
    virtual Korv::CPtr<ITextPosition> FindCharOfSet(const Korv::CUnicodeSet& set, ITextPosition* from,
                                                    int flags) = 0;
    virtual void SplitParagraph(ITextPosition* at, IAttributePattern* markFormat) = 0;

    // Character and block formats over ranges.
    virtual CCharFormat GetCharFormat(ITextPosition* position, bool withStyle) = 0;
    virtual void SetCharFormat(const CCharFormat& format, ITextPosition* start, ITextPosition* end,
                               bool relativeToStyle) = 0;
    virtual CCharFormat GetCommonCharFormat(ITextPosition* start, ITextPosition* end, bool withDefault) = 0;
    virtual void ChangeCharFormat(const CCharFormat& changes, ITextPosition* start, ITextPosition* end) = 0;
    virtual CBlockFormat GetBlockFormat(ITextPosition* start, ITextPosition* end) = 0;
    virtual void SetBlockFormat(const CBlockFormat& format, ITextPosition* start, ITextPosition* end,
                                bool onlyDifferences) = 0;
    virtual IStyle* GetCommonCharStyle(ITextPosition* start, ITextPosition* end) = 0;
    virtual IStyle* GetCharStyle(ITextPosition* position) = 0;
    virtual void SetCharStyle(IStyle* style, ITextPosition* start, ITextPosition* end) = 0;
    virtual Korv::CPtr<ITextPosition> FindCharStyleRunEnd(ITextPosition* from, int flags) = 0;
    virtual Korv::CPtr<IFormatPattern> GetFormatPattern(ITextPosition* start, ITextPosition* end) = 0;
    virtual void ApplyFormatPattern(IFormatPattern* pattern, ITextPosition* start, ITextPosition* end) = 0;

    // Named character attributes.
    virtual int GetDataAttribute(const Korv::CUnicodeString& name, ITextPosition* position) = 0;
    virtual void SetDataAttribute(const Korv::CUnicodeString& name, int value, ITextPosition* start,
                                  ITextPosition* end) = 0;
    virtual void AddDataAttribute(const Korv::CUnicodeString& name, int value, ITextPosition* start,
                                  ITextPosition* end) = 0;
    virtual Korv::CUnicodeString GetStringAttribute(const Korv::CUnicodeString& name,
                                                    ITextPosition* position) = 0;
    virtual void SetStringAttribute(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value,
                                    ITextPosition* start, ITextPosition* end) = 0;
    virtual void AddStringAttribute(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value,
                                    ITextPosition* start, ITextPosition* end) = 0;
    virtual Korv::IObject* GetObjectAttribute(const Korv::CUnicodeString& name, ITextPosition* position) = 0;
    virtual void SetObjectAttribute(const Korv::CUnicodeString& name, Korv::IObject* value,
                                    ITextPosition* start, ITextPosition* end) = 0;
    virtual void AddObjectAttribute(const Korv::CUnicodeString& name, Korv::IObject* value,
                                    ITextPosition* start, ITextPosition* end) = 0;
    virtual Korv::IObject* GetObjectAttributeDirect(const Korv::CUnicodeString& name,
                                                    ITextPosition* position) = 0;

    // Attribute run searches.
    virtual Korv::CPtr<ITextRange> FindDataRunInRange(const Korv::CUnicodeString& name, int value,
                                                      ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindDataRun(const Korv::CUnicodeString& name, int value,
                                               ITextPosition* from, int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindObjectRunInRange(const Korv::CUnicodeString& name,
                                                        Korv::IObject* value, ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindObjectRun(const Korv::CUnicodeString& name, Korv::IObject* value,
                                                 ITextPosition* from, int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindStringRunInRange(const Korv::CUnicodeString& name,
                                                        const Korv::CUnicodeString& value,
                                                        ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindStringRun(const Korv::CUnicodeString& name,
                                                 const Korv::CUnicodeString& value, ITextPosition* from,
                                                 int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindLastDataRunInRange(const Korv::CUnicodeString& name, int value,
                                                          ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindLastDataRun(const Korv::CUnicodeString& name, int value,
                                                   ITextPosition* from, int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindLastObjectRunInRange(const Korv::CUnicodeString& name,
                                                            Korv::IObject* value, ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindLastObjectRun(const Korv::CUnicodeString& name, Korv::IObject* value,
                                                     ITextPosition* from, int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindLastStringRunInRange(const Korv::CUnicodeString& name,
                                                            const Korv::CUnicodeString& value,
                                                            ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindLastStringRun(const Korv::CUnicodeString& name,
                                                     const Korv::CUnicodeString& value, ITextPosition* from,
                                                     int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindAnyDataRunInRange(const Korv::CUnicodeString& name,
                                                         ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindAnyDataRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                                  int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindAnyObjectRunInRange(const Korv::CUnicodeString& name,
                                                           ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindAnyObjectRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                                    int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindAnyStringRunInRange(const Korv::CUnicodeString& name,
                                                           ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindAnyStringRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                                    int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindLastAnyDataRunInRange(const Korv::CUnicodeString& name,
                                                             ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindLastAnyDataRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                                      int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindLastAnyObjectRunInRange(const Korv::CUnicodeString& name,
                                                               ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindLastAnyObjectRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                                        int flags) = 0;
    virtual Korv::CPtr<ITextRange> FindLastAnyStringRunInRange(const Korv::CUnicodeString& name,
                                                               ITextRange* range) = 0;
    virtual Korv::CPtr<ITextRange> FindLastAnyStringRun(const Korv::CUnicodeString& name, ITextPosition* from,
                                                        int flags) = 0;
    virtual Korv::CPtr<ITextPosition> FindFormatRunEnd(ITextPosition* from, int flags) = 0;

    // Attribute patterns and format comparison.
    virtual Korv::CPtr<IAttributePattern> CreateAttributePattern(ITextPosition* start, ITextPosition* end,
                                                                 bool collectAll) = 0;
    virtual Korv::CPtr<IAttributePattern> GetAttributePatternAt(ITextPosition* position) = 0;
    virtual void ApplyAttributePattern(IAttributePattern* pattern, ITextPosition* start,
                                       ITextPosition* end) = 0;
    virtual Korv::CPtr<IDiffAttributePattern> CompareFormatting(ITextPosition* a, ITextPosition* b,
                                                                bool withStyle) = 0;

    // Attributed ranges, hyperlinks, bookmarks and pictures.
    virtual Korv::CPtr<IAttributedRange> CopyAttributedRange(ITextPosition* start, ITextPosition* end) = 0;
    virtual IHyperLink* CreateHyperLink(ITextPosition* start, ITextPosition* end) = 0;
    virtual IHyperLink* GetHyperLink(ITextPosition* position) = 0;
    virtual IBookmark* CreateBookmark(ITextPosition* start, ITextPosition* end,
                                      const Korv::CUnicodeString& name) = 0;
    virtual IBookmark* GetBookmark(ITextPosition* position) = 0;
    virtual IPicture* InsertPicture(ITextPosition* position) = 0;
    virtual IPicture* GetPicture(ITextPosition* position) = 0;
    virtual bool HasNamedObject(const Korv::CUnicodeString& name) = 0;

    // Documents from ranges, inserting documents.
    virtual Korv::CPtr<ITextDocument>
    CreateDocumentFromRanges(const Korv::CArray<Korv::CPtr<ITextRange>>& ranges, bool trimAncestors) = 0;
    virtual Korv::CPtr<ITextPosition> InsertDocument(ITextDocument* source, ITextPosition* start,
                                                     ITextPosition* end, IAttributePattern* format) = 0;

    // The effective format of the character at the position, without the document's default;
    // at the very end of the document, of the character before it.
    CCharFormat GetCharFormatAt(ITextPosition* position)
    {
        KORV_ASSERT(position);
        Korv::CPtr<ITextPosition> next = position->Clone();
        KORV_ASSERT(next);
        next->Move(1, 0);
        return GetCommonCharFormat(position, next.Get(), false);
    }

    // Inserts text with a character format and style at the position; the position after it.
    Korv::CPtr<ITextPosition> InsertTextWithFormat(const Korv::CUnicodeString& text, ITextPosition* position,
                                                   const CCharFormat& charFormat, IStyle* charStyle)
    {
        return ReplaceTextWithFormat(text, position, position, nullptr, 0, charFormat, charStyle);
    }

    // The attributed copy of the range's text.
    Korv::CPtr<IAttributedRange> CopyAttributedRangeOf(ITextRange* range)
    {
        KORV_ASSERT(range);
        return CopyAttributedRange(range->GetStart(), range->GetEnd());
    }
};

// Listener of a document's block tree.
class TEXT_API ITextNotification
{
public:
    // parent is null for a root.
    virtual void OnBlockAttached(IBlock* parent, IBlock* block) = 0;
    virtual void OnBlockDetached(IBlock* parent, IBlock* block) = 0;

protected:
    ~ITextNotification() = default;
};
} // namespace Text
