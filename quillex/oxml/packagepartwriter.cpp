/*
 * Builds a part's XML in memory and passes it on in one piece at Close.
 */
#include "oxml/packagepartwriter.h"

#include "oxml/packagefiles.h"

#include <korv/exception.h>
#include <xmlplatform/streamwriter.h>

namespace OXml
{
CPackagePartWriter::CPackagePartWriter(const Korv::CUnicodeString& path, const CXMLNamespacesMap* map)
    : CXMLWriter(map), m_path(path), m_buffer(1 << 16),
      m_serializer(std::make_unique<XmlPlatform::CStreamWriter>(m_buffer))
{
    SetOutput(m_serializer.get());
}

CPackagePartWriter::~CPackagePartWriter()
{
    SetOutput(nullptr);
}

void CPackagePartWriter::Close()
{
    KORV_ASSERT(m_serializer);
    m_serializer->EndDocument();
    // The base class must let go of the serializer before it is destroyed, here as in the
    // destructor.
    SetOutput(nullptr);
    m_serializer.reset();
    WritePartFile(m_path, m_buffer.ToString());
}
} // namespace OXml
