// The streaming XML writer of a package part: the part's bytes go to its package when the writer
// is closed (to a file on disk when no open package holds the path). A writer destroyed without
// Close writes nothing, so that a failed export leaves no half part behind.
#pragma once

#include <korv/file.h>
#include <xmltools/xmlwriter.h>

#include <memory>

namespace XmlPlatform
{
class CStreamWriter;
}

namespace OXml
{
class CPackagePartWriter : public CXMLWriter
{
public:
    CPackagePartWriter(const Korv::CUnicodeString& path, const CXMLNamespacesMap* map);
    ~CPackagePartWriter() override;
    void Close() override;

private:
    Korv::CUnicodeString m_path;
    Korv::CMemoryFile m_buffer;
    std::unique_ptr<XmlPlatform::CStreamWriter> m_serializer;
};
} // namespace OXml
