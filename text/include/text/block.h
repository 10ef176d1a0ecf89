// A node of a document's block tree. Every block kind (bodies, frames, lists, tables, cells,
// paragraphs, plain grouping blocks) is reached through this interface. No operation adds a
// reference to what it returns unless it returns a Korv::CPtr.
#pragma once

#include <text/api.h>
#include <text/attributedobject.h>
#include <text/formats.h>

#include <korv/object.h>

namespace Text
{
class IAttributePattern;
class IAuxBody;
class IStyle;
class ITextDocument;
class ITextRange;

class TEXT_API IBlock : public virtual IAttributedObject
{
public:
    // Null for a root.
    virtual IBlock* GetParent() const = 0;
    virtual IBlock* GetPrevious() const = 0;
    virtual IBlock* GetNext() const = 0;
    // Links a parentless block beside this one, which must have a parent.
    virtual void InsertBefore(IBlock* block) = 0;
    virtual void InsertAfter(IBlock* block) = 0;
    virtual IBlock* GetFirstChild() const = 0;
    virtual IBlock* GetLastChild() const = 0;
    // This block must be attached and the block parentless.
    virtual void PrependChild(IBlock* block) = 0;
    virtual void AppendChild(IBlock* block) = 0;
    virtual Korv::CPtr<IBlock> RemoveChild(IBlock* child) = 0;
    virtual void RemoveAllChildren() = 0;
    virtual ITextDocument* GetDocument() const = 0;
    virtual IBlock* GetRoot() const = 0;
    virtual IAuxBody* CreateAuxBody() = 0;
    virtual void DeleteAuxBody(IAuxBody* aux) = 0;
    virtual int GetAuxBodyCount() const = 0;
    virtual IAuxBody* GetAuxBody(int index) const = 0;
    // The block's own style, or null.
    virtual IStyle* GetStyle() const = 0;
    virtual void SetStyle(IStyle* style) = 0;
    // false: the block's own record (empty when it has none).
    virtual CCharFormat GetCharFormat(bool effective) const = 0;
    virtual void SetCharFormat(const CCharFormat& format) = 0;
    virtual CBlockFormat GetBlockFormat(bool effective) const = 0;
    virtual void SetBlockFormat(const CBlockFormat& format) = 0;
    virtual Korv::CPtr<IAttributePattern> CreateAttributePattern() = 0;
    virtual Korv::CPtr<ITextRange> GetRange() = 0;
};

// Listener of one block.
class TEXT_API IBlockNotification
{
public:
    // A child (or deeper descendant) became attached, or stopped being attached.
    virtual void OnChildAttached(IBlock* parent, IBlock* child) = 0;
    virtual void OnChildDetached(IBlock* parent, IBlock* child) = 0;
    virtual void OnStyleChanged(IBlock* block) = 0;
    virtual void OnFormatChanged(IBlock* block) = 0;

protected:
    ~IBlockNotification() = default;
};

// Lets a caller of simplification keep object attributes.
class TEXT_API ISimplifyCallback
{
public:
    virtual bool IsReserved(const Korv::CUnicodeString& name);

protected:
    ~ISimplifyCallback() = default;
};
} // namespace Text
