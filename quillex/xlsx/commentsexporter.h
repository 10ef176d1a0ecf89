// The comments part of one worksheet written anew from the comments the document holds; the
// legacy drawing that shows the comment boxes is left as it is.
#pragma once

#include <korv/geometry.h>
#include <korv/object.h>
#include <korv/string.h>

#include <vector>

namespace Text
{
class IAuxBody;
class ITableCell;
} // namespace Text

namespace OXml
{
class CXlsxStyles;

class CCommentsExporter
{
public:
    struct CComment
    {
        Korv::CPtr<Text::ITableCell> cell;
        Korv::CPtr<Text::IAuxBody> body;
    };

    // Collects the distinct authors in order of first appearance; a missing cell or body, or a
    // body without comment properties, is an internal error.
    CCommentsExporter(const CXlsxStyles& styles, const Korv::CUnicodeString& path, std::vector<CComment> comments,
                      const Korv::CPoint& origin);

    void Write() const;

private:
    const CXlsxStyles& m_styles;
    Korv::CUnicodeString m_path;
    std::vector<CComment> m_comments;
    Korv::CPoint m_origin;
    std::vector<Korv::CUnicodeString> m_authors;
};
} // namespace OXml
