// One word that holds a store's length while the store keeps nothing else, and the store's record
// (made on first use, keeping the length among the rest) once it does. Most per-character stores
// of a paragraph stay empty all their life, so they cost this one word.
//
// A length is kept shifted, with the low bit set; a record pointer always has it clear, as every
// allocation is aligned to more than one byte. R has a public `std::int32_t Length`, is default-
// constructible and, when the word is copied, copyable.
#pragma once

#include <korv/base.h>

#include <cstdint>
#include <utility>

namespace Text
{
template <class R> class CLengthOrRecord
{
public:
    CLengthOrRecord() = default;
    CLengthOrRecord(const CLengthOrRecord& other)
        : m_word(other.Record() ? Word(new R(*other.Record())) : other.m_word)
    {
    }
    CLengthOrRecord& operator=(const CLengthOrRecord& other)
    {
        if (this != &other)
            CLengthOrRecord(other).Swap(*this);
        return *this;
    }
    // The moved-from word keeps the length, without the record.
    CLengthOrRecord(CLengthOrRecord&& other) noexcept : m_word(other.m_word)
    {
        if (R* record = other.Record())
            other.m_word = Word(record->Length);
    }
    CLengthOrRecord& operator=(CLengthOrRecord&& other) noexcept
    {
        CLengthOrRecord(std::move(other)).Swap(*this);
        return *this;
    }
    ~CLengthOrRecord() { delete Record(); }
    void Swap(CLengthOrRecord& other) noexcept { std::swap(m_word, other.m_word); }

    int Length() const { return Record() ? Record()->Length : static_cast<int>(m_word >> 1); }
    void SetLength(int length)
    {
        KORV_ASSERT(length >= 0);
        if (R* record = Record())
            record->Length = length;
        else
            m_word = Word(length);
    }

    // Null while there is no record.
    R* Record() const { return (m_word & 1) ? nullptr : reinterpret_cast<R*>(m_word); }
    // The record, made with the current length when there is none.
    R& Make()
    {
        if (!Record())
        {
            R* record = new R();
            record->Length = Length();
            m_word = reinterpret_cast<std::uintptr_t>(record);
        }
        return *Record();
    }
    // Lets the record go; the length stays.
    void Drop()
    {
        if (R* record = Record())
        {
            m_word = Word(record->Length);
            delete record;
        }
    }
    // No record and no length.
    void Reset()
    {
        delete Record();
        m_word = Word(0);
    }

private:
    static std::uintptr_t Word(int length) { return (static_cast<std::uintptr_t>(length) << 1) | 1; }
    static std::uintptr_t Word(R* record) { return reinterpret_cast<std::uintptr_t>(record); }

    std::uintptr_t m_word = Word(0);
};
} // namespace Text
