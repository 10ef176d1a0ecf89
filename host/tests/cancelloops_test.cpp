// A SIGTERM while the host is deep inside an importer's longest loop (one paragraph or shared string
// of very many runs, very many rows) ends the conversion promptly: each format's input is made here,
// the host converts it to text as a child, and what is measured is the processor time the child
// spends from the signal to its exit, so a loaded machine makes the run longer, not the answer
// different.
#include <packwell/ziparchive.h>
#include <testsupport/command.h>
#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;
// In the order they go into the package; the first is stored (an ODF mimetype must be).
using CParts = std::vector<std::pair<std::string, std::string>>;

std::string Repeat(int count, const std::function<std::string(int)>& item)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += item(i);
    return text;
}

void WritePackage(const std::string& path, const CParts& parts)
{
    Zlib::CZipArchive zip;
    zip.Create(Korv::CUnicodeString::FromUtf8(path));
    for (const auto& [name, text] : parts)
        zip.AddData(Korv::CUnicodeString::FromUtf8(name), Korv::CString(text),
                    &name == &parts.front().first ? Zlib::CZipArchive::stored : Zlib::CZipArchive::deflated);
    zip.Close();
}

const std::string rNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string Rels(const std::vector<std::pair<std::string, std::string>>& typeAndTarget)
{
    std::string xml = "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
    int id = 1;
    for (const auto& [type, target] : typeAndTarget)
        xml += "<Relationship Id='rId" + std::to_string(id++) + "' Type='" + rNs + "/" + type + "' Target='" +
               target + "'/>";
    return xml + "</Relationships>";
}

std::string ContentTypes(const std::vector<std::pair<std::string, std::string>>& overrides)
{
    std::string xml = "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                      "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
                      "<Default Extension='xml' ContentType='application/xml'/>";
    for (const auto& [part, type] : overrides)
        xml += "<Override PartName='" + part + "' ContentType='application/vnd.openxmlformats-officedocument." + type +
               "'/>";
    return xml + "</Types>";
}

// Alternately bold runs, the worst case of one paragraph.
std::string RtfRuns(int n)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain " +
           Repeat(n, [](int) { return std::string("{\\b a}b"); }) + "\\par}";
}

std::string HtmlRuns(int n)
{
    return "<html><body><p>" + Repeat(n, [](int) { return std::string("<b>a</b>b"); }) + "</p></body></html>";
}

void WriteDocx(const std::string& path, int n)
{
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    WritePackage(path,
                 {{"[Content_Types].xml",
                   ContentTypes({{"/word/document.xml", "wordprocessingml.document.main+xml"}})},
                  {"_rels/.rels", Rels({{"officeDocument", "word/document.xml"}})},
                  {"word/document.xml", "<w:document xmlns:w='" + w + "'><w:body><w:p>" +
                                            Repeat(n,
                                                   [](int) {
                                                       return std::string("<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>"
                                                                          "<w:r><w:t>b</w:t></w:r>");
                                                   }) +
                                            "</w:p></w:body></w:document>"}});
}

// One shared string of n runs, shown in A1.
void WriteXlsx(const std::string& path, int n)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    WritePackage(
        path,
        {{"[Content_Types].xml",
          ContentTypes({{"/xl/workbook.xml", "spreadsheetml.sheet.main+xml"},
                        {"/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"},
                        {"/xl/sharedStrings.xml", "spreadsheetml.sharedStrings+xml"}})},
         {"_rels/.rels", Rels({{"officeDocument", "xl/workbook.xml"}})},
         {"xl/_rels/workbook.xml.rels", Rels({{"worksheet", "worksheets/sheet1.xml"}, {"sharedStrings", "sharedStrings.xml"}})},
         {"xl/workbook.xml", "<workbook xmlns='" + main + "' xmlns:r='" + rNs +
                                 "'><sheets><sheet name='S' sheetId='1' r:id='rId1'/></sheets></workbook>"},
         {"xl/sharedStrings.xml", "<sst xmlns='" + main + "' count='1' uniqueCount='1'><si>" +
                                      Repeat(n, [](int) { return std::string("<r><rPr><b/></rPr><t>a</t></r><r><t>b</t></r>"); }) +
                                      "</si></sst>"},
         {"xl/worksheets/sheet1.xml",
          "<worksheet xmlns='" + main + "'><sheetData><row r='1'><c r='A1' t='s'><v>0</v></c></row></sheetData></worksheet>"}});
}

// The presentation fixture with n runs more in the first paragraph of its first slide.
void WritePptx(const std::string& path, int n)
{
    const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/pptx/sample.pptx");
    std::string slide;
    {
        Zlib::CZipArchive zip(source, Zlib::CZipArchive::openRead);
        slide = zip.ExtractToMemory(u"ppt/slides/slide1.xml").Std();
    }
    const size_t at = slide.find("<a:endParaRPr");
    ASSERT_NE(at, std::string::npos);
    slide.insert(at, Repeat(n, [](int) { return std::string("<a:r><a:rPr b='1'/><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r>"); }));
    Zlib::CZipChanges changes;
    changes.Put(u"ppt/slides/slide1.xml", Korv::CString(slide));
    Zlib::CZipArchive::CopyWithChanges(source, Korv::CUnicodeString::FromUtf8(path), changes);
}

const std::string odfNamespaces =
    " xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'"
    " xmlns:style='urn:oasis:names:tc:opendocument:xmlns:style:1.0'"
    " xmlns:text='urn:oasis:names:tc:opendocument:xmlns:text:1.0'"
    " xmlns:table='urn:oasis:names:tc:opendocument:xmlns:table:1.0'"
    " xmlns:fo='urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0' office:version='1.2'";

void WriteOdf(const std::string& path, const std::string& mime, const std::string& body)
{
    WritePackage(path, {{"mimetype", mime},
                        {"META-INF/manifest.xml",
                         "<manifest:manifest xmlns:manifest='urn:oasis:names:tc:opendocument:xmlns:manifest:1.0'>"
                         "<manifest:file-entry manifest:full-path='/' manifest:media-type='" +
                             mime +
                             "'/><manifest:file-entry manifest:full-path='content.xml' manifest:media-type='text/xml'/>"
                             "</manifest:manifest>"},
                        {"content.xml",
                         "<office:document-content" + odfNamespaces +
                             "><office:automatic-styles><style:style style:name='B' style:family='text'>"
                             "<style:text-properties fo:font-weight='bold'/></style:style></office:automatic-styles>"
                             "<office:body>" +
                             body + "</office:body></office:document-content>"}});
}

void WriteOdt(const std::string& path, int n)
{
    WriteOdf(path, "application/vnd.oasis.opendocument.text",
             "<office:text><text:p>" +
                 Repeat(n, [](int) { return std::string("<text:span text:style-name='B'>a</text:span>b"); }) +
                 "</text:p></office:text>");
}

// n rows of three cells.
void WriteOds(const std::string& path, int n)
{
    WriteOdf(path, "application/vnd.oasis.opendocument.spreadsheet",
             "<office:spreadsheet><table:table table:name='S'>" + Repeat(n, [](int i) {
                 const std::string cell = "<table:table-cell office:value-type='string'><text:p>r" + std::to_string(i) +
                                          "</text:p></table:table-cell>";
                 return "<table:table-row>" + cell + cell + cell + "</table:table-row>";
             }) + "</table:table></office:spreadsheet>");
}

struct CCase
{
    const char* name;
    const char* extension; // of the input
    int size;              // runs or rows; grown when the conversion ends before the signal
    std::function<void(const std::string& path, int size)> write;
    const char* via = nullptr;  // the host first converts the generated input of this extension
    const char* filter = nullptr; // the import filter, when not detected
    // From the start to the signal: past what comes before the loop (detection reads a whole page
    // as XML; a slide part is loaded whole as a tree first), so that the signal meets the loop.
    int delayMs = 800;
};

std::string Quote(const std::string& s)
{
    std::string quoted = "'";
    for (const char c : s)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct CCancelled
{
    bool signalled = false; // false: the conversion ended before the signal
    int status = -1;
    double seconds = 0;    // from the signal to the exit
    double cpuSeconds = 0; // of the child in that time
};

// The processor time a running child has used so far.
double CpuSeconds(pid_t pid)
{
    const std::string stat = TestSupport::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // After the command's name in parentheses: state is field 3, utime and stime fields 14 and 15.
    size_t at = stat.rfind(')');
    unsigned long long utime = 0, stime = 0;
    if (at == std::string::npos ||
        std::sscanf(stat.c_str() + at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs `quillex convert in out` with a private TMPDIR and sends SIGTERM after `after`.
CCancelled ConvertAndSignal(const std::vector<std::string>& arguments, const std::string& tmpdir,
                            const std::string& errPath, std::chrono::milliseconds after)
{
    std::vector<std::string> environment = {"TMPDIR=" + tmpdir};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0)
            environment.push_back(*e);
    std::vector<char*> envp, argv;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {QUILLEX_HOST};
    args.insert(args.end(), arguments.begin(), arguments.end());
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, QUILLEX_HOST, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    CCancelled result;
    if (spawned != 0)
        return result;

    int status = 0;
    rusage usage{};
    const auto start = Clock::now();
    while (Clock::now() - start < after)
    {
        if (::wait4(pid, &status, WNOHANG, &usage) == pid)
        {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double cpuBefore = CpuSeconds(pid);
    ::kill(pid, SIGTERM);
    const auto signalled = Clock::now();
    result.signalled = true;
    // Waits much longer than allowed, so a slow exit is measured rather than cut short.
    bool ended = false;
    while (!ended && Clock::now() - signalled < std::chrono::seconds(10))
    {
        ended = ::wait4(pid, &status, WNOHANG, &usage) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
    if (!ended)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime) - cpuBefore;
    return result;
}

TEST(CancelLoops, SigtermEndsTheLongestLoopOfEachImporter)
{
    const std::vector<CCase> cases = {
        {"rtf", "rtf", 100000, [](const std::string& p, int n) { TestSupport::WriteFile(p, RtfRuns(n)); }},
        {"doc", "doc", 100000, [](const std::string& p, int n) { TestSupport::WriteFile(p, RtfRuns(n)); }, "rtf"},
        {"docx", "docx", 100000, WriteDocx},
        // Later than the others: the page's parse by gumbo, early in the run, cannot be interrupted.
        {"html", "html", 100000, [](const std::string& p, int n) { TestSupport::WriteFile(p, HtmlRuns(n)); },
         nullptr, nullptr, 3000},
        {"htmlonlibxml", "html", 100000, [](const std::string& p, int n) { TestSupport::WriteFile(p, HtmlRuns(n)); },
         nullptr, "HtmlOnLibxmlFilter", 1500},
        {"odt", "odt", 100000, WriteOdt},
        {"pptx", "pptx", 100000, WritePptx, nullptr, nullptr, 2000},
        {"xlsx", "xlsx", 100000, WriteXlsx},
        {"ods", "ods", 100000, WriteOds},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::CTempFolder folder("quillex-cancel-loops");
        const std::string in = folder / (std::string("in.") + c.extension);
        const std::string out = folder / "out.txt";
        CCancelled run;
        for (int size = c.size, attempt = 0; attempt < 3 && !run.signalled; size *= 4, ++attempt)
        {
            if (c.via)
            {
                const std::string made = folder / (std::string("made.") + c.via);
                c.write(made, size);
                int status = 0;
                const std::string said = TestSupport::RunCommand(
                    Quote(QUILLEX_HOST) + " convert " + Quote(made) + " " + Quote(in) + " 2>&1", status);
                ASSERT_EQ(status, 0) << said;
                std::remove(made.c_str());
            }
            else
                c.write(in, size);
            std::vector<std::string> arguments = {"convert", in, out};
            if (c.filter)
                arguments.insert(arguments.end(), {"--filter", c.filter});
            const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
            const std::string err = folder.Path() + ".err";
            run = ConvertAndSignal(arguments, tmp.Path(), err, std::chrono::milliseconds(c.delayMs));
            const std::string message = TestSupport::ReadFile(err);
            std::remove(err.c_str());
            // Ended before the signal, or so near its end that the signal met no more work: the
            // output complete, and the host either finished (0) or was ended by the signal after its
            // work (143 without a word; an unfinished output never has the target's name). A larger
            // input puts the signal inside the loop.
            const bool afterTheWork =
                run.status == 128 + SIGTERM && message.empty() && ::access(out.c_str(), F_OK) == 0;
            if (!run.signalled || run.status == 0 || afterTheWork)
            {
                EXPECT_TRUE(run.status == 0 || afterTheWork) << message;
                std::remove(out.c_str());
                run.signalled = false;
                continue;
            }
            std::printf("%s: %d items, from the signal to the exit %.3f s, %.3f s of processor time\n", c.name, size,
                        run.seconds, run.cpuSeconds);
            EXPECT_EQ(run.status, 128 + SIGTERM) << message;
            EXPECT_LT(run.cpuSeconds, 1.0) << "from the signal to the exit, with " << size << " items";
            // Nothing when the signal came before the conversion began (detection) and ended the
            // host at once.
            EXPECT_TRUE(message == "quillex: cancelled\n" || message.empty()) << message;
            EXPECT_TRUE(tmp.Names().empty()) << "left in TMPDIR: " << tmp.Names().front();
            EXPECT_EQ(folder.Names(), std::vector<std::string>{std::string("in.") + c.extension})
                << "nothing is left beside the target";
        }
        EXPECT_TRUE(run.signalled) << "the conversion always ended before the signal: the input is too small";
    }
}
} // namespace
