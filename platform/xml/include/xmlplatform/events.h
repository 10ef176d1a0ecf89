// The events that flow between our XML reader, DOM builder, DOM walker and writer.
#pragma once

#include <korv/string.h>

#include <vector>

namespace XmlPlatform
{
// The namespace names that the Namespaces in XML recommendation fixes.
inline constexpr char16_t xmlNamespaceUri[] = u"http://www.w3.org/XML/1998/namespace";
inline constexpr char16_t xmlnsNamespaceUri[] = u"http://www.w3.org/2000/xmlns/";

// A namespace declaration of a start tag; an empty prefix declares the default namespace.
struct CNamespaceDecl
{
    Korv::CUnicodeString prefix;
    Korv::CUnicodeString uri;
};

struct CAttribute
{
    Korv::CUnicodeString uri;
    Korv::CUnicodeString localName;
    Korv::CUnicodeString qualifiedName;
    Korv::CUnicodeString value;
};

// A start tag: the element's name, the declarations made on it, then its other attributes.
struct CStartTag
{
    Korv::CUnicodeString uri;
    Korv::CUnicodeString localName;
    Korv::CUnicodeString qualifiedName;
    std::vector<CNamespaceDecl> namespaces;
    std::vector<CAttribute> attributes;

    void Clear()
    {
        uri.Empty();
        localName.Empty();
        qualifiedName.Empty();
        namespaces.clear();
        attributes.clear();
    }
};

class CEventRecording;

// Receives a document's content in order. Text arrives joined: one call per run between tags.
class IEventSink
{
public:
    virtual ~IEventSink() = default;
    virtual void StartElement(const CStartTag& tag) = 0;
    virtual void EndElement(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                            const Korv::CUnicodeString& qualifiedName) = 0;
    virtual void Characters(const Korv::CUnicodeString& text) = 0;
    virtual void ProcessingInstruction(const Korv::CUnicodeString& target,
                                       const Korv::CUnicodeString& data) = 0;
    // Events recorded earlier, in their order; a sink that can take them whole overrides this.
    virtual void Replay(const CEventRecording& recording);
};

// "p:l" from a prefix and a local name; the local name alone for an empty prefix.
inline Korv::CUnicodeString MakeQualifiedName(const Korv::CUnicodeString& prefix,
                                              const Korv::CUnicodeString& local)
{
    return prefix.IsEmpty() ? local : prefix + u":" + local;
}
} // namespace XmlPlatform
