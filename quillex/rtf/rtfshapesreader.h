// Reads drawing shapes and picture groups into storages that keep the group's source, so the
// writer can put it back unchanged; the importer inserts a picture character when one is
// complete. Only the translatable parts are cut out of the kept source: a shape's text box, read
// into an aux body, and WordArt text, kept as an aux string. A "shppict" picture carries its
// "nonshppict" alternative; a picture inside a shape instance becomes the shape's picture.
// Shapes' fallback results are never read.
#pragma once

#include "rtf/rtfstorage.h"

#include <text/body.h>

#include <korv/containers.h>
#include <korv/string.h>

#include <cstdint>
#include <vector>

namespace Quillex
{
class CWordTextTreeGenerator;
}

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CShapesReader
{
public:
    explicit CShapesReader(Quillex::CWordTextTreeGenerator& generator) : m_generator(generator) {}
    void RegisterHandlers(CParser& parser);
    // The object to insert on the object-ready event: the shape outside its text, else the dual
    // picture, else the picture.
    Korv::IObject* GetCurrentObject() const;

private:
    void OnIgnore(const CHandlerKey& event, CParser& parser);
    void OnSkip(const CHandlerKey& event, CParser& parser);
    void OnShape(const CHandlerKey& event, CParser& parser);
    void OnShapeEnd(const CHandlerKey& event, CParser& parser);
    void OnShapeText(const CHandlerKey& event, CParser& parser);
    void OnShapeTextEnd(const CHandlerKey& event, CParser& parser);
    void OnDualPicture(const CHandlerKey& event, CParser& parser);
    void OnDualPictureEnd(const CHandlerKey& event, CParser& parser);
    void OnAlternative(const CHandlerKey& event, CParser& parser);
    void OnAlternativeEnd(const CHandlerKey& event, CParser& parser);
    void OnPicture(const CHandlerKey& event, CParser& parser);
    void OnPictureEnd(const CHandlerKey& event, CParser& parser);
    void OnPictureType(const CHandlerKey& event, CParser& parser);
    void OnPictureSize(const CHandlerKey& event, CParser& parser);
    void OnPictureScale(const CHandlerKey& event, CParser& parser);
    void OnPropertyName(const CHandlerKey& event, CParser& parser);
    void OnPropertyNameEnd(const CHandlerKey& event, CParser& parser);
    void OnPropertyValue(const CHandlerKey& event, CParser& parser);
    void OnCollectedText(const CHandlerKey& event, CParser& parser);
    void OnWordArtEnd(const CHandlerKey& event, CParser& parser);

    // The shape's source outside its text: the copying and cutting of the kept bytes go there.
    bool InShapeSource() const { return m_shape && !m_inShapeText; }
    // The text of a property's group goes into the target instead of the document.
    void BeginCollecting(CParser& parser, Korv::CUnicodeString& target);
    void EndCollecting(CParser& parser);
    // True while the generator fills the shape text's body (or a table inside it).
    bool IsInTextBody() const;
    // Appends the source from the copy position up to the parser's position and moves it there.
    static void CopyUpToHere(CParser& parser, CByteArray& data, std::int32_t& copyPosition);

    Quillex::CWordTextTreeGenerator& m_generator;
    std::int32_t m_nextTextId = 0;
    Korv::CPtr<CShapeStorage> m_shape;
    std::int32_t m_shapeCopyPosition = -1;
    int m_shapeDepth = -1; // the depth of the shape's own group
    int m_textDepth = -1;  // the depth of its text box's group
    Korv::CPtr<Text::IBlock> m_shapeContainer; // the generator's container at the shape's start
    Korv::CPtr<Text::IAuxBody> m_textBody;
    // The shapes whose text boxes hold the shape being read, innermost last.
    struct CShapeState
    {
        Korv::CPtr<CShapeStorage> shape;
        std::int32_t copyPosition;
        int depth;
        int textDepth;
        Korv::CPtr<Text::IBlock> container;
        Korv::CPtr<Text::IAuxBody> textBody;
    };
    std::vector<CShapeState> m_outerShapes;
    Korv::CPtr<CDualPictureStorage> m_dual;
    Korv::CPtr<CPictureStorage> m_picture;
    bool m_inPicture = false; // between a "pict" and the end of its group
    bool m_releaseDualAfterPicture = false;
    std::int32_t m_pictureCopyPosition = -1;
    std::int32_t m_scaleX = 100;
    std::int32_t m_scaleY = 100;
    bool m_inShapeText = false;
    bool m_inPropertyName = false;
    bool m_inWordArt = false;
    bool m_wordArtInPicture = false; // where the WordArt text being read is cut from
    Korv::CUnicodeString m_propertyName;
    Korv::CUnicodeString m_propertyValue;
    Korv::CUnicodeString* m_collected = nullptr;
    std::int32_t m_nextWordArtId = 0;
};
} // namespace Rtf
