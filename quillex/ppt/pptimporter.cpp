/*
 * Imports a PowerPoint binary file into a text document and leaves on that document the parsed
 * records that a later export needs. CImporter::Run reads the current user atom, follows the chain
 * of user edits to load the persist objects into m_persist, and then walks masters, slides and
 * notes. ImportContent turns the texts of one of these into a block or an auxiliary body and
 * leaves it in m_currentBlock, which the following steps use as their anchor. Records refer to
 * each other through persist ids and slide ids, two separate numberings that must not be mixed.
 * The source file is kept and the metadata read after the walk.
 */
#include "ppt/pptimporter.h"

#include "general/compoundfile.h"
#include "general/metadatainfo.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "metadata/compoundmetadata.h"
#include "officeart/drawingrecords.h"
#include "officeart/shapetext.h"
#include "ppt/pptserialize.h"
#include "ppt/ppttreetools.h"

#include <quillex/errors.h>
#include <text/body.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>
#include <set>

namespace Ppt
{
namespace
{
void Corrupt()
{
    Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
}

// Null is an ordinary answer here; the caller decides whether a missing slide id is an error, as
// it is for a master, or means that there is nothing to import, as for notes.
const CSlidePersistAtom* FindBySlideId(const std::vector<CSlidePersistAtom*>& atoms, std::uint32_t slideId)
{
    for (const CSlidePersistAtom* atom : atoms)
        if (atom->slideId == slideId)
            return atom;
    return nullptr;
}

// The nearest group container of a record that is not the drawing's top group, or null.
const CRecord* GetNestedGroup(const CRecord* record)
{
    // The first group container met on the way up decides. If it sits directly in the drawing it
    // is the top group, which encloses the whole drawing and so says nothing about which shapes
    // belong together.
    for (const CRecord* p = record->GetParent(); p; p = p->GetParent())
        if (p->GetType() == RecordType::groupShape)
        {
            const CRecord* parent = p->GetParent();
            return parent && parent->GetType() == RecordType::drawing ? nullptr : p;
        }
    return nullptr;
}

// Climbs from the text header to the shape around it. Null means that there is no such shape or
// that it has no child anchor.
const Quillex::COfficeArtChildAnchor* GetShapeAnchor(const CRecord* header)
{
    for (const CRecord* p = header->GetParent(); p; p = p->GetParent())
        if (p->GetType() == RecordType::shape)
            return FindChildOf<Quillex::COfficeArtChildAnchor>(*p, RecordType::childAnchor);
    return nullptr;
}

void CollectTree(const CRecord& record, std::vector<CTextHeaderAtom*>& headers)
{
    for (CRecord* child = record.GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* header = dynamic_cast<CTextHeaderAtom*>(child))
            headers.push_back(header);
        // Each header is added before its own subtree is entered, so the result is in the order of
        // the records in the file.
        CollectTree(*child, headers);
    }
}

void CollectShapes(CRecord& record, std::vector<CRecord*>& shapes)
{
    for (CRecord* child = record.GetFirstChild(); child; child = child->GetNext())
    {
        // The search does not descend into a shape that yields text; a shape without text is
        // searched like other containers.
        if (child->GetType() == RecordType::shape && !Quillex::GetShapeText(*child).IsEmpty())
            shapes.push_back(child);
        else
            CollectShapes(*child, shapes);
    }
}
} // namespace

bool EndsText(const CRecord& record)
{
    return record.GetType() == RecordType::slidePersistAtom || record.GetType() == RecordType::textHeaderAtom;
}

// Recognises a stream that is nothing but a 32-bit size and that many bytes, such as 20 bytes
// whose first value is 16. The lower limit makes sure that there are four bytes to read. The
// archive must stand at the start and is put back there, because the caller goes on to read a
// record header from it.
bool IsOldFormatCurrentUser(Korv::CArchive& ar, std::int64_t length)
{
    if (ar.GetPosition() != 0)
        KORV_INTERNAL_ERROR();
    if (length >= 28 || length <= 3)
        return false;
    std::uint32_t size = 0;
    ar >> size;
    ar.Seek(0);
    return length == static_cast<std::int64_t>(size) + 4;
}

std::unique_ptr<CCurrentUserAtom> ReadCurrentUser(const Ole::CStorageReader& root)
{
    std::unique_ptr<Ole::CStreamReader> stream = root.OpenStream(currentUserStreamName);
    const std::int64_t length = stream->GetLength();
    Korv::CArchive ar(stream.get(), Korv::CArchive::load, 4096);
    // This has to come before the record is parsed, so that an old file is reported as an
    // unsupported version and not as whatever its bytes would give as a record.
    if (IsOldFormatCurrentUser(ar, length))
        Korv::GenerateCheck(Quillex::ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION);
    std::unique_ptr<CCurrentUserAtom> user;
    ReadWithinBody([&] { user = std::make_unique<CCurrentUserAtom>(Quillex::ReadRecordHeader(ar), ar); });
    return user;
}

void SeekChecked(Korv::CArchive& ar, std::int64_t offset, std::int64_t length)
{
    // Demands room for a whole record header, not just a valid position. The sum is made in 64
    // bits, so a 32-bit offset near its maximum cannot wrap past the check.
    if (offset < 0 || offset + Quillex::recordHeaderSize > length)
        Corrupt();
    ar.Seek(offset);
}

// Works in three steps: follow the edits from the newest to the oldest, merge their directories
// into one offset for each id, then load the record at each offset. A file saved several times in
// place holds several edits, and together they describe its current state.
void ReadPersistObjects(const CCurrentUserAtom& user, Korv::CArchive& ar, std::int64_t length, CPersistMap& map)
{
    std::vector<std::unique_ptr<CPersistDirectoryAtom>> directories; // newest first
    std::set<std::uint32_t> visited;
    bool first = true;
    ReadWithinBody([&] {
        // An offset of 0 ends the chain. The visited set catches a file whose edits point back at
        // one another, which would otherwise loop forever.
        for (std::uint32_t at = user.offsetToCurrentEdit; at != 0; first = false)
        {
            if (!visited.insert(at).second)
                Corrupt();
            SeekChecked(ar, at, length);
            const std::unique_ptr<CUserEditAtom> edit = ReadUserEditAtom(ar);
            // The encryption reference is examined on the newest edit alone, before the first
            // directory is read.
            if (first && edit->encryptSessionPersistIdRef != 0)
                Korv::GenerateCheck(Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
            SeekChecked(ar, edit->offsetPersistDirectory, length);
            directories.push_back(std::make_unique<CPersistDirectoryAtom>(Quillex::ReadRecordHeader(ar), ar));
            at = edit->offsetLastEdit;
        }
    });
    std::map<std::uint32_t, std::uint32_t> offsets;
    // Going from the oldest directory to the newest lets later entries overwrite earlier ones: if
    // id 3 stands at 1000 in the first save and at 5000 in the second, 5000 is used.
    for (auto it = directories.rbegin(); it != directories.rend(); ++it)
        for (const CPersistDirectoryAtom::CEntry& entry : (*it)->GetEntries())
            for (size_t j = 0; j < entry.offsets.size(); ++j)
                offsets[entry.GetFirstId() + static_cast<std::uint32_t>(j)] = entry.offsets[j];
    // Many ids may name one offset; what is read for them together never exceeds the stream.
    std::int64_t total = 0;
    for (const auto& entry : offsets)
    {
        QlxUtils::CCancelScope::Poll();
        const std::uint32_t id = entry.first;
        SeekChecked(ar, entry.second, length);
        ReadWithinBody([&] {
            const CRecordHeader header = Quillex::ReadRecordHeader(ar);
            total += Quillex::recordHeaderSize + static_cast<std::int64_t>(header.length);
            if (total > length)
                Corrupt();
            CPptFactory factory;
            // The size is counted and checked before this line, so no record is built once the
            // limit is passed. An id for which the factory returns nothing stays out of the map,
            // and asking for it later is reported as corruption.
            std::unique_ptr<CRecord> record = factory.CreateRecord(header, ar);
            if (record)
                map[id] = std::move(record);
        });
    }
}

CRecord& GetPersistObject(const CPersistMap& map, std::uint32_t id)
{
    auto it = map.find(id);
    if (it == map.end() || !it->second)
        Corrupt();
    return *it->second;
}

// Lists the text headers of one slide, master or notes page: first those that follow its atom in
// the slide list, then those inside its own record. ImportContent numbers the texts by their place
// in this list, so a change of order changes those numbers.
std::vector<CTextHeaderAtom*> CollectTextHeaders(const CRecord& record, const CSlidePersistAtom* atom)
{
    std::vector<CTextHeaderAtom*> headers;
    // The texts of an entry lie beside its atom as siblings, not below it, and the next slide atom
    // marks where they end.
    if (atom)
        for (CRecord* r = atom->GetNext(); r && r->GetType() != RecordType::slidePersistAtom; r = r->GetNext())
            if (auto* header = dynamic_cast<CTextHeaderAtom*>(r))
                headers.push_back(header);
    CollectTree(record, headers);
    // Of a master's texts, those with another type than 4 are dropped before the groups are looked
    // at, so they neither get a number nor interrupt a run.
    if (atom && atom->slideId >= CSlidePersistAtom::masterIdBase)
        std::erase_if(headers, [](const CTextHeaderAtom* h) { return h->textType != 4; });
    // Handles each run of neighbouring headers that share a nested group as one unit; a header
    // outside such a group forms a run of its own and stays in place.
    for (size_t i = 0; i < headers.size();)
    {
        const CRecord* group = GetNestedGroup(headers[i]);
        size_t j = i + 1;
        if (group)
            while (j < headers.size() && GetNestedGroup(headers[j]) == group)
                ++j;
        if (j - i > 1)
        {
            const Quillex::COfficeArtChildAnchor* a = GetShapeAnchor(headers[i]);
            const Quillex::COfficeArtChildAnchor* b = GetShapeAnchor(headers[j - 1]);
            // Only the ends of the run are compared. If the first shape has its right edge at 400
            // and the last at 200, the whole run is turned round; the shapes between them are not
            // sorted. Without both anchors the file's order stays.
            if (a && b && (a->GetRight() > b->GetRight() || a->GetBottom() > b->GetBottom()))
                std::reverse(headers.begin() + static_cast<std::ptrdiff_t>(i), headers.begin() + static_cast<std::ptrdiff_t>(j));
        }
        i = j;
    }
    return headers;
}

std::vector<CRecord*> CollectShapeTextContainers(const CRecord& record)
{
    std::vector<CRecord*> shapes;
    CollectShapes(const_cast<CRecord&>(record), shapes);
    return shapes;
}

// The instance picks the list: 0 for slides, 1 for masters, 2 for notes. A document without the
// list gives an empty vector, not an error.
std::vector<CSlidePersistAtom*> GetSlideList(const CRecord& document, int instance)
{
    std::vector<CSlidePersistAtom*> atoms;
    if (const CRecord* list = FindChild(document, RecordType::slideListWithText, instance))
        for (CRecord* child = list->GetFirstChild(); child; child = child->GetNext())
            if (auto* atom = dynamic_cast<CSlidePersistAtom*>(child))
                atoms.push_back(atom);
    return atoms;
}

// A tag carries its name in its first child and its data in its last; the first tag with an
// exactly equal name wins.
CRecord* FindBinaryTagData(const CRecord& progTags, const Korv::CUnicodeString& name)
{
    for (CRecord* tag = progTags.GetFirstChild(); tag; tag = tag->GetNext())
    {
        const auto* tagName = dynamic_cast<const CStringAtom*>(tag->GetFirstChild());
        if (tagName && tagName->text == name)
            return tag->GetLastChild();
    }
    return nullptr;
}

CImporter::CImporter(Text::ITextDocument* document, const Korv::CUnicodeString& path)
    : CImporter(document, Ole::CCompoundReader::OpenFile(path))
{
}

CImporter::CImporter(Text::ITextDocument* document, Ole::CCompoundReader file) : m_document(document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    m_file.emplace(std::move(file));
    // Run fetches this body with GetBody and adds to it, so it has to exist before Import is
    // called.
    m_document->CreateBody();
}

CImporter::~CImporter() = default;

void CImporter::Import(IProgressCallback* progress)
{
    try
    {
        Run(progress);
    }
    catch (const Korv::CUserException&)
    {
        // A cancel or a file error can strike halfway through, so the body is created afresh and
        // the auxiliary bodies are removed before the exception goes on to the caller.
        m_document->CreateBody();
        m_document->DeleteAllAuxBodies();
        throw;
    }
}

void CImporter::Run(IProgressCallback* progress)
{
    QlxUtils::CCancelScope cancel(progress);
    // The stages share out the run's progress: reading the records takes the first 10 percent, the
    // slides the next 80 and keeping the source the last 10.
    QlxUtils::CProgressStage reading(&cancel, 0, 10), slides(&cancel, 10, 90), keeping(&cancel, 90, 100);
    const Ole::CStorageReader& root = m_file->Root();
    std::unique_ptr<CCurrentUserAtom> user = ReadCurrentUser(root);
    {
        std::unique_ptr<Ole::CStreamReader> stream = root.OpenStream(documentStreamName);
        const std::int64_t length = stream->GetLength();
        Korv::CArchive ar(stream.get(), Korv::CArchive::load, 4096);
        std::unique_ptr<CUserEditAtom> edit;
        ReadWithinBody([&] {
            // The newest edit is read here for its own sake, because the document keeps it as an
            // attribute; ReadPersistObjects follows the chain from the start again.
            SeekChecked(ar, user->offsetToCurrentEdit, length);
            edit = ReadUserEditAtom(ar);
        });
        m_document->SetAttribute(Attr::edit, Korv::CPtr<CRecordStorage>(new CRecordStorage(std::move(edit))).Get());
        ReadPersistObjects(*user, ar, length, m_persist);
    }
    reading.Done();

    Text::IBody* body = m_document->GetBody();
    Text::CCharFormat defaultFont;
    defaultFont.FontName = u"Arial";
    defaultFont.Mask = Text::cfFontName;
    body->SetCharFormat(defaultFont);
    SetKeepFlag(body, true);

    WalkPresentation(&slides);

    const CRecord& document = GetPersistObject(1);
    // Headers and footers of the document as a whole: they hang on the main body, carry the
    // instance as their type, and have -1 in place of a slide reference.
    for (int instance : {3, 4})
        if (const CRecord* hf = FindChild(document, RecordType::headersFooters, instance))
            ImportHeadersFooters(*hf, body, -1, instance);

    KeepSourceFile();
    // Ownership passes to the document here; ReadPersistObjects above still needed the atom.
    m_document->SetAttribute(Attr::user, Korv::CPtr<CRecordStorage>(new CRecordStorage(std::move(user))).Get());
    m_document->SetAttribute(Attr::persistDirectory,
                             Korv::CPtr<CPersistDirectoryStorage>(new CPersistDirectoryStorage(m_persist)).Get());
    ReadMetadata();
    keeping.Done();
    m_document->Normalize();
}

// Persist object 1 is the document record, which holds all three lists. Masters are imported
// first, then each slide together with the notes it refers to, so notes that no slide names are
// not imported.
void CImporter::WalkPresentation(IProgressCallback* progress)
{
    const CRecord& document = GetPersistObject(1);
    const std::vector<CSlidePersistAtom*> masters = GetSlideList(document, 1);
    const std::vector<CSlidePersistAtom*> slides = GetSlideList(document, 0);
    const std::vector<CSlidePersistAtom*> notes = GetSlideList(document, 2);
    for (const CSlidePersistAtom* master : masters)
        ImportMaster(*master);
    const size_t n = slides.size();
    for (size_t i = 0; i < n; ++i)
    {
        const CSlidePersistAtom& slide = *slides[i];
        const auto* slideAtom = dynamic_cast<const CSlideAtom*>(GetPersistObject(slide.persistIdRef).GetFirstChild());
        if (!slideAtom)
            Corrupt();
        // The slide atom names its master by slide id, while the records are found by persist id;
        // the list entry found here links the two.
        const CSlidePersistAtom* master = FindBySlideId(masters, slideAtom->GetMasterIdRef());
        if (!master)
            Corrupt();
        ImportSlide(slide, *master, FindBySlideId(notes, slideAtom->GetNotesIdRef()));
        // With four slides this reports 25, 50, 75 and 100. An empty list does not enter the loop,
        // so there is no division by zero.
        QlxUtils::CProgressStage::Report(progress, static_cast<int>(100 * (i + 1) / n));
    }
}

// Gives null where a step of the path is absent. That matters only once a text names a typeface,
// since looking up its name without a collection raises the corrupt file error.
const CRecord* CImporter::FindFontCollection() const
{
    auto it = m_persist.find(1);
    if (it == m_persist.end())
        return nullptr;
    const CRecord* environment = FindChild(*it->second, RecordType::environment);
    return environment ? FindChild(*environment, RecordType::fontCollection) : nullptr;
}

void CImporter::ImportMaster(const CSlidePersistAtom& master)
{
    const CRecord& record = GetPersistObject(master.persistIdRef);
    // A master's header and footer hang on the main body, so the persist id passed along is what
    // ties them to their master.
    if (const CRecord* hf = FindChild(record, RecordType::headersFooters))
        ImportHeadersFooters(*hf, m_document->GetBody(), static_cast<int>(master.persistIdRef));
    m_currentMaster = &record;
    ImportContent(master, true);
}

void CImporter::ImportSlide(const CSlidePersistAtom& slide, const CSlidePersistAtom& master,
                            const CSlidePersistAtom* notes)
{
    m_currentMaster = &GetPersistObject(master.persistIdRef);
    // Adds the outer block of the slide. ImportContent puts its own block into the last child of
    // the body, so this must come first; the notes then join the same outer block.
    AppendBlock(m_document->GetBody());
    ImportContent(slide, false);
    const CRecord& record = GetPersistObject(slide.persistIdRef);
    if (const CRecord* hf = FindChild(record, RecordType::headersFooters))
        ImportHeadersFooters(*hf, m_currentBlock.Get(), -1);
    ImportComments(record, m_currentBlock.Get());
    // Notes come last because ImportContent replaces m_currentBlock, and the header, footer and
    // comments above must be anchored to the slide's block.
    if (notes)
        ImportContent(*notes, false);
}

void CImporter::ImportContent(const CSlidePersistAtom& atom, bool isMaster)
{
    CRecord& record = GetPersistObject(atom.persistIdRef);
    const std::vector<CTextHeaderAtom*> headers = CollectTextHeaders(record, &atom);
    const std::vector<CRecord*> shapes = CollectShapeTextContainers(record);
    Text::IBody* body = m_document->GetBody();
    // A slide or notes page with text becomes a block in the running body. Masters, and pages
    // without text, get an auxiliary body, which still carries their ids and can serve as an
    // anchor.
    if (!isMaster && (!headers.empty() || !shapes.empty()))
        m_currentBlock = AppendBlock(body->GetLastChild());
    else
        m_currentBlock = Korv::CPtr<Text::IBlock>(body->CreateAuxBody());
    if (!m_currentBlock)
        KORV_INTERNAL_ERROR();
    // Mind the names: Attr::slideId receives the persist id, and Attr::sid the slide id from the
    // list.
    SetIntAttribute(m_currentBlock.Get(), Attr::slideId, static_cast<int>(atom.persistIdRef), false);
    SetIntAttribute(m_currentBlock.Get(), Attr::sid, static_cast<int>(atom.slideId), false);
    for (size_t i = 0; i < headers.size(); ++i)
    {
        QlxUtils::CCancelScope::Poll();
        ImportText(static_cast<int>(i), *headers[i]);
    }
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        QlxUtils::CCancelScope::Poll();
        ImportShapeText(*shapes[i], static_cast<int>(i));
    }
}

// Kinds 1 and 2 are the instances of the string records looked for; an absent one adds no body. A
// slideRef of -1 and a dhfType of 0 mean that the attribute is left off.
void CImporter::ImportHeadersFooters(const CRecord& headersFooters, Text::IBlock* anchor, int slideRef, int dhfType)
{
    for (int kind : {1, 2})
        if (const auto* text = FindChildOf<CStringAtom>(headersFooters, RecordType::cString, kind))
        {
            Text::IAuxBody* aux = AddHeaderFooterBody(anchor, kind, text->text);
            if (slideRef != -1)
                SetIntAttribute(aux, Attr::slideRef, slideRef, true);
            if (dhfType != 0)
                SetIntAttribute(aux, Attr::dhfType, dhfType, true);
        }
}

Text::IAuxBody* CImporter::AddTextBody(Text::IBlock* anchor, const Korv::CUnicodeString& text)
{
    Text::IAuxBody* aux = anchor->CreateAuxBody();
    if (!aux)
        KORV_INTERNAL_ERROR();
    auto paragraph = Korv::CreateObject<Text::IParagraph>(u"ZVK.Text.Paragraph");
    // The paragraph has to be part of the body before its range is used. Start and end are the
    // same position in the call below, so the replacement is a plain insertion.
    aux->AppendChild(paragraph.Get());
    Korv::CPtr<Text::ITextPosition> start = paragraph->GetRange()->GetStart()->Clone();
    m_document->ReplaceText(text, start.Get(), start.Get(), nullptr, 0);
    return aux;
}

Text::IAuxBody* CImporter::AddHeaderFooterBody(Text::IBlock* anchor, int kind, const Korv::CUnicodeString& text)
{
    Text::IAuxBody* aux = AddTextBody(anchor, text);
    SetIntAttribute(aux, Attr::hfType, kind, true);
    return aux;
}

void CImporter::ImportComments(const CRecord& slide, Text::IBlock* anchor)
{
    const CRecord* tags = FindChild(slide, RecordType::progTags);
    const CRecord* data = tags ? FindBinaryTagData(*tags, u"___PPT10") : nullptr;
    const CRecord* comment = data ? FindChild(*data, RecordType::comment10) : nullptr;
    // Comments are expected side by side: the loop stops at the first sibling of another type. A
    // comment without its atom or its text is passed over, and the next one is still read.
    for (; comment && comment->GetType() == RecordType::comment10; comment = comment->GetNext())
    {
        const auto* atom = FindChildOf<CComment10Atom>(*comment, RecordType::comment10Atom);
        const auto* text = FindChildOf<CStringAtom>(*comment, RecordType::cString, 1);
        if (atom && text)
            SetIntAttribute(AddTextBody(anchor, text->text), Attr::commentIdx, static_cast<int>(atom->commentIndex), true);
    }
}

// Builds a compound file in memory and attaches it to the document, so that an export does not
// need the path that was imported. The two streams named here are represented on the document by
// the edit, user and persist directory attributes.
void CImporter::KeepSourceFile()
{
    Ole::CCompoundWriter writer(u"source.ppt");
    writer.Root().SetClassId(m_file->Root().GetClassId());
    Quillex::CopyCompoundEntries(writer.Root(), m_file->Root(), {documentStreamName, currentUserStreamName});
    m_document->SetAttribute(Quillex::compoundFileStorageClassName,
                             Korv::MakeObject<Quillex::CCompoundFileStorage>(writer.CommitToMemory()).Get());
}

// Reads the summary properties from the compound file itself, not from the persist objects, so it
// needs m_file but nothing from the walk.
void CImporter::ReadMetadata()
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    MetadataFormats::ReadSummaryPropertySets(m_file->Root(), info.Get());
    m_document->SetAttribute(Quillex::metadataInfoClassName, info.Get());
}
} // namespace Ppt
