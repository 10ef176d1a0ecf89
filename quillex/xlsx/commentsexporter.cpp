/*
 * Writes the comments part of a worksheet: first the list of authors, then each comment with its
 * cell reference and rich text. The constructor checks the comments and gathers the distinct
 * authors; Write then refers to them by their place in that list. The comments' properties must
 * therefore stay unchanged between the two.
 */
#include "xlsx/commentsexporter.h"

#include "oxml/oxmlnamespaces.h"
#include "oxml/packagepartwriter.h"
#include "xlsx/sharedstringsexporter.h"
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxtools.h"

#include <text/body.h>
#include <text/position.h>
#include <text/table.h>
#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmlwriter.h>

#include <korv/exception.h>

#include <algorithm>

namespace OXml
{
namespace
{
const CCommentProperties& PropertiesOf(const CCommentsExporter::CComment& comment)
{
    if (!comment.cell || !comment.body)
        KORV_INTERNAL_ERROR();
    // The cast gives null for a missing attribute as well as for one of another type. The
    // reference returned belongs to the body's attribute and lasts no longer than that.
    auto* properties = dynamic_cast<CCommentProperties*>(comment.body->GetAttribute(commentPropertiesName));
    if (!properties)
        KORV_INTERNAL_ERROR();
    return *properties;
}
} // namespace

CCommentsExporter::CCommentsExporter(const CXlsxStyles& styles, const Korv::CUnicodeString& path,
                                     std::vector<CComment> comments, const Korv::CPoint& origin)
    : m_styles(styles), m_path(path), m_comments(std::move(comments)), m_origin(origin)
{
    for (const CComment& comment : m_comments)
    {
        const Korv::CUnicodeString& author = PropertiesOf(comment).Author;
        // Keeps the order of first appearance: authors A, B, A give the list A, B and the ids 0,
        // 1, 0.
        if (std::find(m_authors.begin(), m_authors.end(), author) == m_authors.end())
            m_authors.push_back(author);
    }
}

void CCommentsExporter::Write() const
{
    CPackagePartWriter writer(m_path, SpreadsheetMLNamespaces);
    writer.StartElement(u"comments");
    writer.StartElement(u"authors");
    for (const Korv::CUnicodeString& author : m_authors)
    {
        writer.StartElement(u"author");
        // An empty author still gets its element, as leaving it out would shift the ids of those
        // behind it. Invalid characters are replaced only here; the list is searched with the
        // names as they are.
        if (!author.IsEmpty())
            writer.Characters(ReplaceInvalidXmlChars(author));
        writer.EndElement(u"author");
    }
    writer.EndElement(u"authors");
    writer.StartElement(u"commentList");
    for (const CComment& comment : m_comments)
    {
        const CCommentProperties& properties = PropertiesOf(comment);
        CXMLAttributes attributes(SpreadsheetMLNamespaces);
        const auto author = std::find(m_authors.begin(), m_authors.end(), properties.Author);
        attributes.SetAttribute(u"authorId", IntToXmlString(static_cast<int>(author - m_authors.begin())));
        if (!properties.Guid.IsEmpty())
            attributes.SetAttribute(u"guid", properties.Guid);
        const Korv::CPoint position = comment.cell->GetPosition();
        // The cell's position counts within its table, so the origin shifts it to the sheet:
        // position (0, 0) with origin (1, 2) becomes B3.
        attributes.SetAttribute(u"ref", FormatCellReference({position.x + m_origin.x, position.y + m_origin.y}));
        writer.StartElement(u"comment", attributes);
        writer.StartElement(u"text");
        Korv::CPtr<Text::ITextRange> range = comment.body->GetRange();
        if (!range)
            KORV_INTERNAL_ERROR();
        WriteRichText(writer, m_styles, range.Get());
        writer.EndElement(u"text");
        writer.EndElement(u"comment");
    }
    writer.EndElement(u"commentList");
    writer.EndElement(u"comments");
    writer.Close();
}
} // namespace OXml
