// A namespace-aware push reader on libxml2's SAX2 interface.
//
// The reader never loads a DTD or an external entity and never touches the network. A document
// type declaration is accepted, but entities other than the predefined ones and character
// references are not expanded: a reference to one is a syntax error (or, when the document names
// an external subset, is dropped). Nesting deeper than maxNestingDepth is a syntax error.
//
// An exception thrown by the sink stops the parser; Push or Finish rethrows it once libxml2 has
// returned. GetLine and GetColumn then tell where the reader stood.
#pragma once

#include <korv/exception.h>
#include <xmlplatform/events.h>

#include <memory>

namespace XmlPlatform
{
// Malformed input: libxml2's message and the position it reported (-1 when unknown).
class CSyntaxError : public Korv::CException
{
public:
    CSyntaxError(Korv::CUnicodeString message, int line, int column)
        : m_message(std::move(message)), m_line(line), m_column(column)
    {
    }
    Korv::CUnicodeString GetMessageText() const override { return m_message; }
    int Line() const { return m_line; }
    int Column() const { return m_column; }

private:
    Korv::CUnicodeString m_message;
    int m_line;
    int m_column;
};

class CSaxReader
{
public:
    explicit CSaxReader(IEventSink& sink);
    ~CSaxReader();
    CSaxReader(const CSaxReader&) = delete;
    CSaxReader& operator=(const CSaxReader&) = delete;

    // Feeds the next bytes of the document.
    void Push(const void* data, int length);
    // Ends the document; a missing end is a syntax error.
    void Finish();

    int GetLine() const;
    int GetColumn() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};
} // namespace XmlPlatform
