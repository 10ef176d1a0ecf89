/*
 * Holds the fixed table that pairs the framework's message ids with their English texts and hands
 * it out as one span. Nothing is looked up or formatted here: whoever takes the span does that.
 * The ids fall into two groups, errors about files that cannot be read and the display names of
 * document properties.
 */
#include "general/messages.h"

#include <korv/exception.h>

#include <iterator>

namespace Quillex
{
namespace
{
// The MSG_META ids have to match those in the key table of metadatainfo.cpp letter for letter,
// MSG_META_THUMPNAIL and MSG_META_PINTED_BY included, because GetKeyDisplayName builds its message
// from the id alone. An id changed in one table must change in the other, and a new metadata key
// needs a row in both. The text is free to differ from the key: "creator" is shown as "Author" and
// "mmclipcount" as "Multimedia clips". The %1 in a text marks the place of an argument and has to
// survive rewording.
const Korv::CMessageText frameworkMessages[] = {
    {u"ERR_QLX_FILE_CORRUPT", u"The file is damaged or is not in the format it claims to be."},
    {u"ERR_QLX_UNSUPPORTED_FILE_FORMAT", u"The format of the file is not supported."},
    {u"ERR_QLX_ENCRYPTION_NOT_SUPPORTED", u"The file is encrypted; encrypted files are not supported."},
    {u"ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION", u"The file was made by a version of Microsoft Office that is not supported."},
    {u"ERR_QLX_UNSUPPORTED_DOCUMENT_VERSION", u"The version of the document %1 is not supported."},
    {u"ERR_QLX_XML_OFFICE_2003_UNSUPPORTED", u"Office 2003 XML documents are not supported."},
    {u"ERR_QLX_MACRO_PACKAGE_UNSUPPORTED",
     u"The file is a macro-enabled package (.docm, .xlsm, .pptm); macro-enabled packages are not read."},
    {u"ERR_QLX_STRICT_OOXML_UNSUPPORTED", u"The file is in Strict Office Open XML, which is not read."},
    {u"ERR_QLX_FLAT_ODF_UNSUPPORTED",
     u"The file is a flat OpenDocument file (.fodt, .fods, .fodp); flat OpenDocument files are not read."},
    {u"ERR_QLX_KEPT_PACKAGE_CORRUPT", u"The source's kept package is damaged: a part of it cannot be read again."},
    {u"MSG_META_TITLE", u"Title"},
    {u"MSG_META_SUBJECT", u"Subject"},
    {u"MSG_META_CREATOR", u"Author"},
    {u"MSG_META_KEYWORDS", u"Keywords"},
    {u"MSG_META_COMMENTS", u"Comments"},
    {u"MSG_META_TEMPLATE", u"Template"},
    {u"MSG_META_LAST_AUTHOR", u"Last saved by"},
    {u"MSG_META_REVISION_NUMBER", u"Revision number"},
    {u"MSG_META_EDIT_TIME", u"Total editing time"},
    {u"MSG_META_LAST_PRINTED", u"Last printed"},
    {u"MSG_META_CREATED", u"Created"},
    {u"MSG_META_LAST_SAVED", u"Last saved"},
    {u"MSG_META_PAGE_COUNT", u"Pages"},
    {u"MSG_META_WORD_COUNT", u"Words"},
    {u"MSG_META_CHAR_COUNT", u"Characters"},
    {u"MSG_META_THUMPNAIL", u"Thumbnail"},
    {u"MSG_META_APP_NAME", u"Application"},
    {u"MSG_META_DOC_SECURITY", u"Security"},
    {u"MSG_META_CATEGORY", u"Category"},
    {u"MSG_META_PRESFORMAT", u"Presentation format"},
    {u"MSG_META_BYTE_COUNT", u"Bytes"},
    {u"MSG_META_LINE_COUNT", u"Lines"},
    {u"MSG_META_PAR_COUNT", u"Paragraphs"},
    {u"MSG_META_SLIDE_COUNT", u"Slides"},
    {u"MSG_META_NOTE_COUNT", u"Notes"},
    {u"MSG_META_HIDDEN_COUNT", u"Hidden slides"},
    {u"MSG_META_MMCLIP_COUNT", u"Multimedia clips"},
    {u"MSG_META_SCALE", u"Scale"},
    {u"MSG_META_MANAGER", u"Manager"},
    {u"MSG_META_COMPANY", u"Company"},
    {u"MSG_META_LINKS_DIRTY", u"Links dirty"},
    {u"MSG_META_PATH_TO_TEMPLATE", u"Path to template"},
    {u"MSG_META_PATH_MAILMERGE_DATA", u"Mail merge data"},
    {u"MSG_META_PATH_MAILMERGE_HEADER", u"Mail merge header"},
    {u"MSG_META_PASSWORD", u"Password"},
    {u"MSG_META_CONTRIBUTOR", u"Contributor"},
    {u"MSG_META_COVERAGE", u"Coverage"},
    {u"MSG_META_DESCRIPTION", u"Description"},
    {u"MSG_META_FORMAT", u"Format"},
    {u"MSG_META_IDENTIFIER", u"Identifier"},
    {u"MSG_META_LANGUAGE", u"Language"},
    {u"MSG_META_PUBLISHER", u"Publisher"},
    {u"MSG_META_RELATION", u"Relation"},
    {u"MSG_META_RIGHTS", u"Rights"},
    {u"MSG_META_SOURCE", u"Source"},
    {u"MSG_META_TYPE", u"Type"},
    {u"MSG_META_CHAR_WITH_SPACES", u"Characters with spaces"},
    {u"MSG_META_SHARED_DOC", u"Shared document"},
    {u"MSG_META_APP_VERSION", u"Application version"},
    {u"MSG_META_LINKSUPTODATE", u"Links up to date"},
    {u"MSG_META_CONTENT_STATUS", u"Content status"},
    {u"MSG_META_CONTENT_TYPE", u"Content type"},
    {u"MSG_META_PINTED_BY", u"Printed by"},
    {u"MSG_META_TABLE_COUNT", u"Tables"},
    {u"MSG_META_IMAGE_COUNT", u"Images"},
    {u"MSG_META_OBJECT_COUNT", u"Objects"},
};
} // namespace

// The span points into the static table and copies nothing, so it stays valid for as long as the
// program runs and the caller frees nothing. Its length comes from the array itself, so a new row
// needs no count updated.
std::span<const Korv::CMessageText> GetFrameworkMessages()
{
    return frameworkMessages;
}
} // namespace Quillex
