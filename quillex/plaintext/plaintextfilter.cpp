/*
 * Fills a document from text, one paragraph per line, and writes a document out as UTF-16LE. Both
 * imports meet in one routine that empties the body, creates the shared paragraph style, picks the
 * code page, decodes, splits and then builds the paragraphs. Both exports use the same writer but
 * frame its output differently: a path gets a byte-order mark and a temporary file, an open file
 * gets a closing zero character.
 */
#include "plaintext/plaintextfilter.h"

#include "general/fileprobes.h"
#include "plaintext/plaintextreader.h"
#include "plaintext/plaintextwriter.h"

#include <tempexportfile.h>

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/style.h>

#include <cmath>

namespace Quillex
{
namespace
{
constexpr const char16_t* extension = u"txt";
constexpr const char16_t* paragraphStyleName = u"default";
constexpr const char16_t* parametersClassName = u"Quillex.PlainTextFilterParameters";
const Korv::CMessage displayName{u"MSG_QLX_FILTER_PLAIN_TEXT_NAME"};

// A null document is the caller's mistake, so it raises an internal error rather than a file
// error.
Text::ITextDocument& Require(Text::ITextDocument* document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    return *document;
}

// The body starts empty with the document's default formats.
Text::IBody& EmptyBody(Text::ITextDocument& document)
{
    Text::IBody* body = document.GetBody();
    body->RemoveAllChildren();
    body->SetCharFormat(document.GetDefaultCharFormat(0));
    body->SetBlockFormat(document.GetDefaultBlockFormat(0));
    return *body;
}

Text::IStyle& CreateDefaultStyle(Text::ITextDocument& document, Text::IBody& body)
{
    // The collection may survive from the body's earlier content, so it is created only when
    // missing.
    if (!body.HasStyleCollection())
        body.CreateStyleCollection();
    Text::IStyle* style = body.GetStyleCollection()->CreateStyle(paragraphStyleName);
    if (!style)
        KORV_INTERNAL_ERROR();
    style->SetBlockFormat(document.GetDefaultBlockFormat(0));
    style->SetCharFormat(document.GetDefaultCharFormat(0));
    return *style;
}

void ImportPlainText(Korv::CBaseFile& file, Text::ITextDocument& document, IProgressCallback* progress,
                     Korv::IObject* parameters)
{
    // The body is emptied before the file is read, so an import that fails while reading has
    // already dropped the old content.
    Text::IBody& body = EmptyBody(document);
    Text::IStyle& style = CreateDefaultStyle(document, body);
    const int codePage = GetImportCodePage(file, parameters);
    Korv::CArray<Korv::CUnicodeString> lines;
    // Splitting reports in the range 0 to 50 and building below in 50 to 100, so the two stages
    // share one progress scale.
    SplitLines(ReadPlainText(file, -1, codePage), lines, progress);
    const int count = lines.Count();
    QlxUtils::CProgressStage build(progress, 50, 100);
    for (int i = 0; i < count; ++i)
    {
        const auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        body.AppendChild(paragraph.Get());
        paragraph->SetStyle(&style);
        // The same position serves as start and end, an empty range, so the replacement is a plain
        // insertion.
        const Korv::CPtr<Text::ITextPosition> start = document.CreatePosition(paragraph.Get(), 0);
        document.ReplaceText(lines[i], start.Get(), start.Get(), nullptr, 0);
        try
        {
            build.Report(i + 1, count);
        }
        catch (const Korv::CUserException&)
        {
            // Done for a cancel alone; other exceptions pass through and leave the paragraphs
            // built so far.
            document.CreateBody();
            throw;
        }
    }
    // Runs once, after the last paragraph. An empty file has no lines, so the loop adds no
    // paragraph and this call gets a body without any.
    document.Normalize();
}
} // namespace

Korv::CUnicodeString CPlainTextFilter::GetName() const
{
    return plainTextFilterName;
}

bool CPlainTextFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return CanReadFileByExtension(path, this);
}

Korv::CUnicodeString CPlainTextFilter::GetDisplayName() const
{
    return displayName.UnicodeStr();
}

Korv::CUnicodeString CPlainTextFilter::GetDefaultExtension() const
{
    return extension;
}

void CPlainTextFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(extension);
}

void CPlainTextFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                              IProgressCallback* progress, Korv::IObject* parameters)
{
    Korv::CFile file(path, Korv::CFile::modeReadShared);
    ImportPlainText(file, Require(document), progress, parameters);
}

void CPlainTextFilter::ImportFromFile(Text::ITextDocument* document, Korv::CBaseFile* file,
                                      IProgressCallback* progress, Korv::IObject* parameters)
{
    if (!file)
        KORV_INTERNAL_ERROR();
    // The caller may have left the position anywhere, while decoding expects the start of the
    // file.
    file->Seek(0, Korv::CBaseFile::begin);
    ImportPlainText(*file, Require(document), progress, parameters);
}

void CPlainTextFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                              IProgressCallback* progress, Korv::IObject*)
{
    // Checked before the temporary file object exists, so a null document fails without touching
    // the disk.
    Text::ITextDocument& source = Require(document);
    CTempExportFile temp(path);
    {
        Korv::CFile file(temp.GetTempPath(), Korv::CFile::modeCreateWrite);
        // The UTF-16LE byte-order mark, by which an import can recognize the encoding.
        file.Write("\xFF\xFE", 2);
        QlxUtils::CProgressStage stage(progress);
        CPlainTextWriter writer(file, source, &stage);
        // Prepare has to run before WriteDocument, since it supplies the step count that the stage
        // measures progress against.
        stage.CountSteps(writer.Prepare());
        writer.WriteDocument();
        writer.Close();
        file.Close();
    }
    // Reached only if nothing above threw, and after the file is closed, so the target receives
    // complete output.
    temp.Commit();
}

void CPlainTextFilter::ExportToFile(Text::ITextDocument* document, Korv::CBaseFile* file,
                                    IProgressCallback* progress, Korv::IObject*)
{
    if (!file)
        KORV_INTERNAL_ERROR();
    CPlainTextWriter writer(*file, Require(document), progress);
    writer.WriteDocument();
    writer.Close();
    // One UTF-16 zero unit. The length is given explicitly because the literal would look empty to
    // a string function.
    file->Write("\0\0", 2);
}

Korv::CPtr<ITextFormatFilter> CreatePlainTextFilter()
{
    return Korv::MakeObject<CPlainTextFilter>();
}

void RegisterPlainTextClasses()
{
    Korv::RegisterClass<CPlainTextFilterParameters>(parametersClassName);
}

void UnregisterPlainTextClasses()
{
    Korv::UnregisterCreateObjectFunction(typeid(CPlainTextFilterParameters));
}
} // namespace Quillex
