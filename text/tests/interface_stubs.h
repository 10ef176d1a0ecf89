// Bases for test stand-ins of the engine's interfaces: every operation a stand-in does not
// override is an internal error, and the attribute bag is empty.
#pragma once

#include <text/block.h>
#include <text/style.h>

#include <korv/base.h>

namespace TextTests
{
// The bodies that return a value hold nothing but KORV_INTERNAL_ERROR, so the macro must leave the
// function, by throwing for instance: running off the end would be undefined behaviour. The
// override keyword on each method turns a changed signature in Text::IStyle into a compile error
// here, not into a method that silently stops overriding.
class CStubStyle : public Text::IStyle
{
public:
    // Null for any name, so code that looks for an optional attribute runs on without an override,
    // while an attempt to store one is an error and cannot get lost unnoticed.
    Korv::IObject* GetAttribute(const Korv::CUnicodeString&) const override { return nullptr; }
    void SetAttribute(const Korv::CUnicodeString&, Korv::IObject*) override { KORV_INTERNAL_ERROR(); }
    Korv::CUnicodeString GetDisplayName() const override { KORV_INTERNAL_ERROR(); }
    void SetDisplayName(const Korv::CUnicodeString&) override { KORV_INTERNAL_ERROR(); }
    void SetBaseStyle(Text::IStyle*) override { KORV_INTERNAL_ERROR(); }
    bool HasSameFormats(Text::IStyle*) const override { KORV_INTERNAL_ERROR(); }
    void SetCharFormat(const Text::CCharFormat&) override { KORV_INTERNAL_ERROR(); }
    void SetBlockFormat(const Text::CBlockFormat&) override { KORV_INTERNAL_ERROR(); }
    void SetNextStyle(Text::IStyle*) override { KORV_INTERNAL_ERROR(); }
};

class CStubBlock : public Text::IBlock
{
public:
    Korv::IObject* GetAttribute(const Korv::CUnicodeString&) const override { return nullptr; }
    void SetAttribute(const Korv::CUnicodeString&, Korv::IObject*) override { KORV_INTERNAL_ERROR(); }
    Text::IBlock* GetPrevious() const override { KORV_INTERNAL_ERROR(); }
    Text::IBlock* GetNext() const override { KORV_INTERNAL_ERROR(); }
    void InsertBefore(Text::IBlock*) override { KORV_INTERNAL_ERROR(); }
    void InsertAfter(Text::IBlock*) override { KORV_INTERNAL_ERROR(); }
    Text::IBlock* GetFirstChild() const override { KORV_INTERNAL_ERROR(); }
    Text::IBlock* GetLastChild() const override { KORV_INTERNAL_ERROR(); }
    void PrependChild(Text::IBlock*) override { KORV_INTERNAL_ERROR(); }
    void AppendChild(Text::IBlock*) override { KORV_INTERNAL_ERROR(); }
    Korv::CPtr<Text::IBlock> RemoveChild(Text::IBlock*) override { KORV_INTERNAL_ERROR(); }
    void RemoveAllChildren() override { KORV_INTERNAL_ERROR(); }
    Text::ITextDocument* GetDocument() const override { KORV_INTERNAL_ERROR(); }
    Text::IBlock* GetRoot() const override { KORV_INTERNAL_ERROR(); }
    Text::IAuxBody* CreateAuxBody() override { KORV_INTERNAL_ERROR(); }
    void DeleteAuxBody(Text::IAuxBody*) override { KORV_INTERNAL_ERROR(); }
    int GetAuxBodyCount() const override { KORV_INTERNAL_ERROR(); }
    Text::IAuxBody* GetAuxBody(int) const override { KORV_INTERNAL_ERROR(); }
    void SetStyle(Text::IStyle*) override { KORV_INTERNAL_ERROR(); }
    void SetCharFormat(const Text::CCharFormat&) override { KORV_INTERNAL_ERROR(); }
    void SetBlockFormat(const Text::CBlockFormat&) override { KORV_INTERNAL_ERROR(); }
    Korv::CPtr<Text::IAttributePattern> CreateAttributePattern() override { KORV_INTERNAL_ERROR(); }
    Korv::CPtr<Text::ITextRange> GetRange() override { KORV_INTERNAL_ERROR(); }
};
} // namespace TextTests
