// Keeps libxml2 quiet on this thread for a scope, for parsers of ours outside this layer.
#pragma once

#include <memory>

namespace XmlPlatform
{
namespace Detail
{
class CQuietErrors;
}

// While it lives, libxml2 writes nothing to standard error on this thread: its structured
// reports and its plain-text messages are dropped, as during the layer's own parses.
class CQuietLibxml
{
public:
    CQuietLibxml();
    ~CQuietLibxml();
    CQuietLibxml(const CQuietLibxml&) = delete;
    CQuietLibxml& operator=(const CQuietLibxml&) = delete;

private:
    std::unique_ptr<Detail::CQuietErrors> m_quiet;
};
} // namespace XmlPlatform
