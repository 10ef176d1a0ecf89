// A DrawingML field (a:fld) kept over the characters of its result, so that export can write the
// field back; the text itself is ordinary text of the document.
#pragma once

#include <text/textattribute.h>

#include <korv/archive.h>
#include <korv/string.h>

namespace OXml
{
// The object attribute name of a field and the registered name of its class.
inline constexpr const char16_t* dmlFieldName = u"ZVK.Qlx.DML.DrawingMLField";

class CDMLField : public Text::ITextAttribute
{
public:
    CDMLField() = default;
    CDMLField(Korv::CUnicodeString id, Korv::CUnicodeString type,
              Korv::CUnicodeString paragraphPropertiesXml);

    // A field belongs to the text it was imported over: neither a copy nor moved text takes it
    // along, and text typed beside it stays outside.
    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    Korv::CPtr<Korv::IObject> Share() override { return nullptr; }

    const Korv::CUnicodeString& GetId() const { return m_id; }
    const Korv::CUnicodeString& GetType() const { return m_type; }
    const Korv::CUnicodeString& GetParagraphPropertiesXml() const { return m_paragraphPropertiesXml; }
    const Korv::CUnicodeString& GetReserved() const { return m_reserved; }

    void Serialize(Korv::CArchive& ar) override;

private:
    Korv::CUnicodeString m_id;
    Korv::CUnicodeString m_type;
    Korv::CUnicodeString m_paragraphPropertiesXml;
    // Archived for the form's sake; nothing sets it.
    Korv::CUnicodeString m_reserved;
};

void RegisterDmlFieldClass();
void UnregisterDmlFieldClass();
} // namespace OXml
