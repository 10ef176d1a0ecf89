#include "libxmlsupport.h"

#include <xmlplatform/limits.h>
#include <xmlplatform/recording.h>
#include <xmlplatform/streamwriter.h>

#include <korv/utf8.h>
#include <libxml/xmlwriter.h>

#include <exception>

namespace XmlPlatform
{
using namespace Detail;

struct CStreamWriter::Impl
{
    explicit Impl(Korv::CBaseFile& out) : output(out) {}
    ~Impl()
    {
        // What an abandoned document still holds in libxml2's buffer is dropped, not written.
        discard = true;
        CQuietErrors quiet;
        if (writer)
            xmlFreeTextWriter(writer); // also frees the output buffer
    }

    Korv::CBaseFile& output;
    xmlTextWriterPtr writer = nullptr;
    std::exception_ptr pending; // a failure of the file, kept across libxml2's callback
    bool ended = false;
    bool discard = false;
    // The UTF-8 of names and values, kept from call to call so that their room is reused.
    std::string name, value;

    const xmlChar* Utf8(const Korv::CUnicodeString& text, std::string& out)
    {
        out.clear();
        Korv::Utf16ToUtf8Lenient(text.Std(), out);
        return Bytes(out);
    }

    static int Write(void* context, const char* buffer, int length)
    {
        Impl& m = *static_cast<Impl*>(context);
        if (m.discard)
            return length;
        if (m.pending)
            return -1;
        try
        {
            m.output.Write(buffer, length);
            return length;
        }
        catch (...)
        {
            m.pending = std::current_exception();
            return -1;
        }
    }
    static int Close(void*) { return 0; }

    // Every call of the text writer goes through here: a file error is rethrown as it was.
    void Check(int rc)
    {
        if (pending)
            std::rethrow_exception(pending);
        if (rc < 0)
            throw Korv::CCOMException(Korv::E_FAIL);
    }
};

CStreamWriter::CStreamWriter(Korv::CBaseFile& output) : m(std::make_unique<Impl>(output))
{
    InitializeXmlPlatform();
    CQuietErrors quiet;
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(Impl::Write, Impl::Close, m.get(), nullptr);
    if (!buffer)
        Korv::ThrowMemoryException();
    m->writer = xmlNewTextWriter(buffer);
    if (!m->writer)
    {
        xmlOutputBufferClose(buffer);
        Korv::ThrowMemoryException();
    }
    m->Check(xmlTextWriterStartDocument(m->writer, "1.0", "UTF-8", nullptr));
}

CStreamWriter::~CStreamWriter() = default;

void CStreamWriter::StartElement(const CStartTag& tag)
{
    CQuietErrors quiet;
    KORV_ASSERT(!m->ended);
    m->Check(xmlTextWriterStartElement(m->writer, m->Utf8(tag.qualifiedName, m->name)));
    for (const CNamespaceDecl& decl : tag.namespaces)
    {
        std::string attribute =
            decl.prefix.IsEmpty() ? std::string("xmlns") : "xmlns:" + decl.prefix.ToUtf8();
        std::string uri = decl.uri.ToUtf8();
        m->Check(xmlTextWriterWriteAttribute(m->writer, Bytes(attribute), Bytes(uri)));
    }
    for (const CAttribute& a : tag.attributes)
        m->Check(xmlTextWriterWriteAttribute(m->writer, m->Utf8(a.qualifiedName, m->name),
                                             m->Utf8(a.value, m->value)));
}

void CStreamWriter::EndElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                               const Korv::CUnicodeString&)
{
    CQuietErrors quiet;
    KORV_ASSERT(!m->ended);
    m->Check(xmlTextWriterEndElement(m->writer));
}

void CStreamWriter::Characters(const Korv::CUnicodeString& text)
{
    CQuietErrors quiet;
    KORV_ASSERT(!m->ended);
    if (text.IsEmpty())
        return;
    m->Check(xmlTextWriterWriteString(m->writer, m->Utf8(text, m->value)));
}

void CStreamWriter::ProcessingInstruction(const Korv::CUnicodeString& target,
                                          const Korv::CUnicodeString& data)
{
    KORV_ASSERT(!m->ended);
    // "?>" would end the instruction early and let the rest through as markup.
    KORV_ASSERT(!target.IsEmpty() && data.Find(Korv::CUnicodeString(u"?>")) < 0);
    CQuietErrors quiet;
    std::string name = target.ToUtf8(), content = data.ToUtf8();
    m->Check(xmlTextWriterWritePI(m->writer, Bytes(name), content.empty() ? nullptr : Bytes(content)));
}

void CStreamWriter::Replay(const CEventRecording& recording)
{
    const std::string& markup = recording.GetMarkup();
    if (markup.empty())
    {
        recording.SendTo(*this);
        return;
    }
    CQuietErrors quiet;
    KORV_ASSERT(!m->ended);
    // The text writer closes an open start tag first, as it does before a child element.
    m->Check(xmlTextWriterWriteRawLen(m->writer, Bytes(markup), static_cast<int>(markup.size())));
}

std::string CStreamWriter::RenderFragment(const CEventRecording& recording)
{
    // Written after a declaration, as in a real document, so that the text writer escapes and
    // encodes exactly as it does there; the declaration's bytes are cut off.
    Korv::CMemoryFile memory;
    CStreamWriter writer(memory);
    CQuietErrors quiet;
    writer.m->Check(xmlTextWriterFlush(writer.m->writer));
    const int declaration = memory.Size();
    recording.SendTo(writer);
    writer.m->Check(xmlTextWriterFlush(writer.m->writer));
    return std::string(reinterpret_cast<const char*>(memory.Data()) + declaration,
                       static_cast<size_t>(memory.Size() - declaration));
}

void CStreamWriter::EndDocument()
{
    CQuietErrors quiet;
    KORV_ASSERT(!m->ended);
    m->ended = true;
    m->Check(xmlTextWriterEndDocument(m->writer));
    m->Check(xmlTextWriterFlush(m->writer));
}
} // namespace XmlPlatform
