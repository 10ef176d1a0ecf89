#include "drawingml/dmlfield.h"

#include <korv/object.h>

#include <utility>

namespace OXml
{
CDMLField::CDMLField(Korv::CUnicodeString id, Korv::CUnicodeString type,
                     Korv::CUnicodeString paragraphPropertiesXml)
    : m_id(std::move(id)), m_type(std::move(type)),
      m_paragraphPropertiesXml(std::move(paragraphPropertiesXml))
{
}

void CDMLField::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << m_id << m_type << m_paragraphPropertiesXml << m_reserved;
        return;
    }
    Korv::CUnicodeString id, type, xml, reserved;
    Korv::LoadOrBadArchive(ar,
                           [&]
                           {
                               ar.SerializeVersion(0);
                               ar >> id >> type >> xml >> reserved;
                           });
    m_id = std::move(id);
    m_type = std::move(type);
    m_paragraphPropertiesXml = std::move(xml);
    m_reserved = std::move(reserved);
}

void RegisterDmlFieldClass()
{
    Korv::RegisterClass<CDMLField>(dmlFieldName);
}

void UnregisterDmlFieldClass()
{
    Korv::UnregisterCreateObjectFunction(typeid(CDMLField));
}
} // namespace OXml
