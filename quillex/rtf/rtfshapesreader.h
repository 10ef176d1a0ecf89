// Reads picture groups into picture storages that keep the group's source, so the writer can put
// it back unchanged; the importer inserts a picture character when one is complete. A "shppict"
// picture carries its "nonshppict" alternative. Shapes' fallback results are never read.
#pragma once

#include "rtf/rtfstorage.h"

#include <korv/containers.h>

#include <cstdint>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CShapesReader
{
public:
    void RegisterHandlers(CParser& parser);
    // The object to insert on the object-ready event: the dual picture, else the picture.
    Korv::IObject* GetCurrentObject() const;

private:
    void OnIgnore(const CHandlerKey& event, CParser& parser);
    void OnSkip(const CHandlerKey& event, CParser& parser);
    void OnDualPicture(const CHandlerKey& event, CParser& parser);
    void OnDualPictureEnd(const CHandlerKey& event, CParser& parser);
    void OnAlternative(const CHandlerKey& event, CParser& parser);
    void OnAlternativeEnd(const CHandlerKey& event, CParser& parser);
    void OnPicture(const CHandlerKey& event, CParser& parser);
    void OnPictureEnd(const CHandlerKey& event, CParser& parser);
    void OnPictureType(const CHandlerKey& event, CParser& parser);
    void OnPictureSize(const CHandlerKey& event, CParser& parser);
    void OnPictureScale(const CHandlerKey& event, CParser& parser);

    Korv::CPtr<CDualPictureStorage> m_dual;
    Korv::CPtr<CPictureStorage> m_picture;
    std::int32_t m_copyPosition = -1;
    std::int32_t m_scaleX = 100;
    std::int32_t m_scaleY = 100;
};
} // namespace Rtf
