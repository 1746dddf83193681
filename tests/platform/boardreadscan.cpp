#include "boardreadscan.h"

#include "shellboardpaths.h"
#include "shellcommands.h"

#include <QRegularExpression>

#include <iterator>

namespace boardreadscan {

namespace {

using sourcescan::CSourceFindings;
using sourcescan::Exception;
using sourcescan::excusedBy;
using sourcescan::Finding;

// The reads that stay as they are, each with its reason: devices, folders, the host's own files,
// and the rules' own opens.
const Exception kReadExceptions[] = {
    {"common/platform/vnq_boardfile.c", "O_RDONLY | O_DIRECTORY | O_NOFOLLOW",
     "a folder of the board, listed for leftovers, opened without following a link"},
    {"app/core/platform/boardfile.cpp", "file->open(fd, QIODevice::ReadOnly",
     "the descriptor the rule opened, handed to QFile"},
    // A file read whole is read by the rule's bounded read (vnq_read_file, vnq_read_to_end); the
    // rule's own opens for reading serve only these.
    {"common/platform/vnq_boardfile.c", "vnq_open_existing(path, O_RDONLY)", "the rule's own bounded read"},
    {"common/platform/vnq_boardfile.c", "int vnq_open_followed(const char* path)", "the rule's own open"},
    {"common/platform/vnq_boardfile.h", "int vnq_open_followed(const char* path);", "the rule's own open"},
    {"common/platform/vnq_boardread.h", "vnq_open_existing(path, O_RDONLY)", "the C++ front end's bounded read"},
    {"app/core/platform/boardfile.cpp", "vnq_open_existing(name.constData(), O_RDONLY)",
     "the terminal's open of a file read in pieces (a firmware image, an upload)"},
    {"Vistrel/boardread.cpp", "vnq_open_existing(path, O_RDONLY)",
     "the display server's font, which FreeType reads only as far as its faces go"},
    {"sim/boardread/vnq_board_read.c", "vnq_open_existing(r->file, O_RDONLY)",
     "the read tool's open, read by the rule's bounded read from the offset asked"},
    {"tools/rtc/rtc_port_sim.c", "vnq_open_existing(path, O_RDONLY)",
     "the simulated RTC, held open as its device; its lines are read by path through the bounded read"},
    {"reader/cardpoll/cardpoll_service.c", "vnq_open_existing(marker, O_RDONLY)",
     "the start marker, opened to see that a regular file stands there, and never read"},
    {"app/cloud/httpclient_body.cpp", "open(QIODevice::ReadOnly | QIODevice::Unbuffered)",
     "the send-once body opens itself, over memory or over a file opened through the rule"},
    {"app/db/storerule.cpp", "O_RDONLY | O_NOFOLLOW | O_NONBLOCK",
     "the store rule's own look at a journal: no link followed, no wait, then looked at by fstat"},
    {"app/db/durablefile.cpp", "O_RDONLY | O_DIRECTORY", "the store's folder, opened to sync it"},
    {"app/db/durablefile.cpp", "native(file).constData(), O_RDONLY | O_NOFOLLOW",
     "a store's new file, opened without following a link to give it the owner and mode of the one it replaces; "
     "never read"},
    {"app/db/durablefile.cpp", "native(from).constData(), O_RDONLY",
     "the store's copy reads its source through its own crash seam (FileCalls), where the store rule looked just "
     "before (storeRefusal)"},
    {"tools/rtc/rtc_port_linux.c", "open(path, O_RDONLY)", "the board's RTC, a device node, opened as a device"},
    {"sim/cloud/vnq_mock_cloud.cpp", "O_RDONLY | O_DIRECTORY", "the mock's own state folder, opened to lock it"},
    // The scripts' own opens of the board root: a folder, resolved by vq, opened to lock it.
    {"vq", "exec 8<\"$VNQ_ROOT\"", "the board root's folder, opened to lock it"},
    {"sim/root-lock.sh", "exec 8<\"$VNQ_ROOT\"", "the board root's folder, opened to lock it"},
    {"tools/supervisor/roothold.cpp", "open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)",
     "the board root's folder, opened to lock it, or to wait for its lock"},
    // The supervisor reads the kernel's table of processes, never a file of the board.
    {"tools/supervisor/processtree.cpp", "open(path.c_str(), O_RDONLY | O_CLOEXEC)", "a file of /proc: the kernel's record of a process"},
    {"tools/supervisor/childstart.cpp", "open(\"/dev/null\", O_RDONLY", "the null device, a child's standard input"},
    {"sim/board/VnQo/bin/_usbmemory.sh", "exec 9<\"$root/VnQo/bin\"",
     "the stand-ins' own folder, found a real folder of the root by board_folders, opened to lock it"},
    // The build and test scripts read in build trees, the host's temporary folder and its /sys,
    // never under a board root.
    {"scripts/build-tree.sh", "\"$cache\"", "the build tree's CMakeCache.txt"},
    {"scripts/build-tree.sh", "cat \"$log\"", "a temporary file of the host's, a quiet build's lines"},
    {"scripts/check-object-paths.sh", "compile_commands.json", "the build tree's list of compile commands"},
    {"scripts/check-object-paths.sh", "<\"$objects\"", "a list in the check's own temporary folder"},
    {"scripts/install-deps.sh", "<\"$found_file\"", "the list of the packages found installed, in build/ of the checkout"},
    {"scripts/check-object-paths.sh", "\"$work/", "a list in the check's own temporary folder"},
    {"scripts/soak-suite.sh", "/sys/devices/system/cpu/online", "the host's list of its cores"},
    {"scripts/soak-suite.sh", "\"$temporary/", "CTest's logs in the build tree"},
    {"scripts/soak-suite.sh", "\"$folder/", "the soak run's logs under build/Testing/soak"},
    {"scripts/soak-suite.sh", "<\"$asan/Testing/", "the sanitizer build tree's list of failed programs"},
    {"scripts/soak-stamping.sh", "\"$out/", "the stamping soak's lines, samples and report under build/soak-stamping"},
    {"scripts/early-signal-probe.sh", "<\"$work/keys\"", "the FIFO of a run's keys, in the probe's temporary folder"},
    {"scripts/early-signal-probe.sh", "grep -q 'the clock screen is up' \"$2\"", "a run's output, in the probe's temporary folder"},
    {"scripts/early-signal-probe.sh", "tail -n 5 \"$out\"", "a run's output, in the probe's temporary folder"},
    {"scripts/early-signal-probe.sh", "tail -n 1 \"$out\"", "a run's output, in the probe's temporary folder"},
    {"scripts/test-tree.sh", "\"$1\"", "a test program's log in the build tree"},
    {"scripts/test-tree.sh", "\"$costs\"", "CTest's times in the build tree, and the tree's lists of tests"},
    {"scripts/test-tree.sh", "\"$logs/failed\"", "the list of failed programs in the build tree"},
    {"scripts/test-tree.sh", "\"$1/$3\"", "the build tree's own log of a build in the background"},
    {"scripts/test-tree.sh", "\"$1/Testing/Temporary/LastTest.log\"", "CTest's log of its last run in the build tree"},
};

// The one copy of each of the rule's own pieces, which the scan finds anywhere else.
const Exception kRuleOwn[] = {
    {"common/platform/vnq_boardfile.c", "", "the rule itself: its read, its text rule and its line"},
    {"common/platform/vnq_boardfile.h", "", "the rule's declarations"},
    {"common/platform/vnq_boardread.h", "vnq_read_into(", "the C++ front end, over the rule's one read"},
    {"sim/fb/framebuffermap.cpp", "mmap(", "the framebuffer file's one mapping, after its size check"},
};

// A second copy of a piece of the rule in a C or C++ source: the whole read, written again around
// the C++ front end (a buffer read, then copied into its container: twice the memory), the line
// "<file> not read: <reason>" written again around vnq_read_failure_line(), and a file mapped
// around the framebuffer's size check (framebuffermap.h), which would die at a touch past the end
// of a file cut short.
void scanRuleCopies(const QString& file, const QByteArray& bytes, QVector<Finding>* findings)
{
    CSourceFindings found(file, bytes, std::begin(kRuleOwn), std::end(kRuleOwn), findings);
    // A C source reads through the rule's whole reads; a C++ source through its front end.
    static const QRegularExpression cRead(QStringLiteral(R"(\bvnq_read_into\s*\()"));
    static const QRegularExpression cxxRead(QStringLiteral(R"(\bvnq_read_(?:into|to_end|file|text_file)\s*\()"));
    static const QRegularExpression notReadLine(QStringLiteral(R"re("[^"\n]*not read: )re"));
    static const QRegularExpression mapping(QStringLiteral(R"(\bmmap\s*\(([^;]*)\))"));
    const bool c = file.endsWith(QLatin1String(".c"));
    for (auto m = (c ? cRead : cxxRead).globalMatch(found.code); m.hasNext();)
        found(m.next().capturedStart(), c ? QStringLiteral("the rule's read loop, around its whole reads")
                                          : QStringLiteral("the rule's whole read, around its C++ front end"));
    for (auto m = notReadLine.globalMatch(found.literals); m.hasNext();)
        found(m.next().capturedStart(), QStringLiteral("a \"not read\" line of its own"));
    for (auto m = mapping.globalMatch(found.code); m.hasNext();) {
        const auto match = m.next();
        if (!match.captured(1).contains(QLatin1String("MAP_ANONYMOUS")))
            found(match.capturedStart(), QStringLiteral("a file mapped around the framebuffer's size check"));
    }
}

// The reads of a C or C++ source that open a file by its path around the rule (vnq_open_existing
// and the C++ calls on it): they would wait on a FIFO there or follow a link.
void scanCReads(const QString& file, const QByteArray& bytes, QVector<Finding>* findings)
{
    scanRuleCopies(file, bytes, findings);
    CSourceFindings found(file, bytes, std::begin(kReadExceptions), std::end(kReadExceptions), findings);
    const sourcescan::CSourceFindings& parts = found;
    // An open for reading by the system's call, Qt's, a stream's or stdio's; a copy by path; and
    // the libraries' own opens of a path (FreeType's faces, stb's pictures).
    static const QRegularExpression posixOpen(QStringLiteral(R"(\b(?:open|openat)\s*\([^;{}]*?\bO_RDONLY\b)"));
    static const QRegularExpression qtOpen(QStringLiteral(R"(\bopen\s*\([^;{}]*?\bReadOnly\b)"));
    static const QRegularExpression stream(QStringLiteral(R"(\b(?:std::)?ifstream\b)"));
    static const QRegularExpression byPath(QStringLiteral(
        R"(\b(QFile::copy|FT_New_Face|stbi_load|stbi_load_16|stbi_loadf|stbi_info|stbi_is_hdr)\s*\()"));
    static const QRegularExpression stdio(QStringLiteral(R"(\b(fopen|freopen)\s*\([^,;]*,\s*"([^"]*)\")"));
    // The rule's own opens for reading, around its bounded read: a read of the descriptor to its
    // end would take a huge file whole.
    static const QRegularExpression ruleOpen(
        QStringLiteral(R"(\b(?:vnq_open_existing\s*\([^;{}]*?\bO_RDONLY\b|vnq_open_followed\s*\())"));
    for (auto m = posixOpen.globalMatch(parts.code); m.hasNext();)
        found(m.next().capturedStart(), QStringLiteral("an open with O_RDONLY"));
    for (auto m = ruleOpen.globalMatch(parts.code); m.hasNext();)
        found(m.next().capturedStart(), QStringLiteral("the rule's open, around its bounded read"));
    for (auto m = qtOpen.globalMatch(parts.code); m.hasNext();)
        found(m.next().capturedStart(), QStringLiteral("a QIODevice opened ReadOnly"));
    for (auto m = stream.globalMatch(parts.code); m.hasNext();) {
        const auto match = m.next();
        const int lineStart = parts.code.lastIndexOf(QLatin1Char('\n'), match.capturedStart()) + 1;
        if (!parts.code.mid(lineStart, match.capturedStart() - lineStart).trimmed().startsWith(QLatin1Char('#')))
            found(match.capturedStart(), QStringLiteral("an ifstream"));
    }
    for (auto m = byPath.globalMatch(parts.code); m.hasNext();) {
        const auto match = m.next();
        found(match.capturedStart(), QStringLiteral("a file opened by ") + match.captured(1));
    }
    for (auto m = stdio.globalMatch(parts.literals); m.hasNext();) {
        const auto match = m.next();
        if (match.captured(2).contains(QLatin1Char('r')))
            found(match.capturedStart(), match.captured(1) + QStringLiteral(" \"") + match.captured(2) + '"');
    }
    // A command line that begins with a command reading the files it names, given a file (a path
    // put after it, or in it): the command would wait on a FIFO there and follow a link, and take
    // a file of any size whole.
    static const QRegularExpression commandLine(QStringLiteral(
        R"re("(cat|head|tail|grep|egrep|fgrep|awk|sed|cut|sort|uniq|wc|tac|od|dd|cmp|diff|md5sum|sha256sum) (?=["/%$'-]))re"));
    for (auto m = commandLine.globalMatch(parts.literals); m.hasNext();) {
        const auto match = m.next();
        found(match.capturedStart(), QStringLiteral("a command line of ") + match.captured(1));
    }
}

// The commands that read the files their operands name, the options of each that take the next
// word as their value, and those whose first operand is a pattern or a program rather than a
// file (unless one of the options given names it).
struct ShellReader {
    const char* name;
    QStringList valued;   // options whose value is the next word
    bool program;         // the first operand is a pattern or a program
    QStringList naming;   // options that give the pattern or the program instead
};

const ShellReader* shellReader(const QString& name)
{
    static const QStringList grepValued{"-e", "-f", "-m", "-A", "-B", "-C", "-d", "-D"};
    static const ShellReader readers[] = {
        {"cat", {}, false, {}},
        {"head", {"-n", "-c"}, false, {}},
        {"tail", {"-n", "-c"}, false, {}},
        {"grep", grepValued, true, {"-e", "-f"}},
        {"egrep", grepValued, true, {"-e", "-f"}},
        {"fgrep", grepValued, true, {"-e", "-f"}},
        {"awk", {"-v", "-F", "-f"}, true, {"-f"}},
        {"sed", {"-e", "-f", "-l"}, true, {"-e", "-f"}},
        {"cut", {"-d", "-f", "-c", "-b"}, false, {}},
        {"sort", {"-t", "-k", "-o", "-S", "-T"}, false, {}},
        {"uniq", {}, false, {}},
        {"wc", {}, false, {}},
        {"tac", {}, false, {}},
        {"od", {"-A", "-t", "-N", "-j"}, false, {}},
        {"cmp", {}, false, {}},
        {"diff", {}, false, {}},
        {".", {}, false, {}},
        {"source", {}, false, {}},
    };
    for (const ShellReader& reader : readers) {
        if (name == QLatin1String(reader.name))
            return &reader;
    }
    return nullptr;
}

// Whether a file a script reads is none of a board's: one of the kernel's (/proc), of the
// checkout (the script itself, its folder, $here), a device that never waits (/dev/null,
// /dev/zero), standard input, or a command's output (<(...)).
bool readOfNoBoardFile(const QString& word)
{
    QString path = word;
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    static const char* const prefixes[] = {"/proc/", "$here/", "${here}/", "${0%/*}/", "$(dirname \"$0\")/",
                                           "/dev/null", "/dev/zero", "<("};
    for (const char* prefix : prefixes) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    return path == QLatin1String("$0\"") || path == QLatin1String("$0") || path == QLatin1String("-");
}

// The commands that take a path and read nothing of a file there: they look at what stands there
// (test, stat), say or resolve its name (printf, realpath), remove, move or make it (rm, mv,
// mkfifo, and the writers the write scan holds to the write rule), set a variable to it, or go
// into or list a folder (cd, ls).
bool readsNoFile(const QString& name)
{
    static const QStringList names{"[",        "test",    "[[",       "rm",     "rmdir",  "mv",    "ln",
                                   "mkdir",    "mkfifo",  "touch",    "chmod",  "stat",   "ls",    "realpath",
                                   "readlink", "dirname", "basename", "cd",     "printf", "echo",  "local",
                                   "export",   "declare", "readonly", "typeset", "for",   "case",  "set"};
    return names.contains(name);
}

// The board's rules' own commands, which read a board file through the read rule or write one
// through the write rule: _boardfile.sh's (board_read, board_replace, ...), the read tool, and the
// store tool's. A script of the checkout that defines one is held to it as to any function.
bool rulesOwn(const QString& name)
{
    static const QStringList names{"board_read",   "vnq_board_read", "board_replace", "board_append",
                                   "board_write",  "board_install",  "board_link",    "board_output",
                                   "board_log",    "board_folders",  "board_copy_databases",
                                   "use_store",    "vnq_store"};
    return names.contains(name);
}

// The words after the one a command runs that name a board path it reads. A copy (cp, install)
// reads all but what it writes: its -t folder, or else its last operand; install -d makes
// folders. find walks folders, but reads the files it runs a command on or a list of them.
QVector<int> boardPathsRead(const shellboardpaths::BoardCommand& c)
{
    if (readsNoFile(c.name))
        return {};
    const QVector<shellcommands::Word>& words = c.command.words;
    const bool copies = c.name == QLatin1String("cp") || c.name == QLatin1String("install");
    static const QRegularExpression runsOrLists(QStringLiteral(R"(^-(exec|execdir|ok|okdir|files0-from)$)"));
    bool findReads = false;
    int written = -1;
    QVector<int> given;  // the operands, and the options, which may carry a path after their = (--file=...)
    for (int w = c.nameAt + 1; w < words.size(); ++w) {
        const QString& text = words[w].text;
        if (c.name == QLatin1String("install") && (text == QLatin1String("-d") || text == QLatin1String("--directory")))
            return {};
        findReads = findReads || (c.name == QLatin1String("find") && runsOrLists.match(text).hasMatch());
        if (copies && (text == QLatin1String("-t") || text == QLatin1String("--target-directory")))
            written = ++w;
        else if (copies && text.startsWith(QLatin1String("--target-directory=")))
            written = w;
        else
            given.append(w);
    }
    if (c.name == QLatin1String("find") && !findReads)
        return {};
    if (copies && written < 0) {
        for (int g = given.size() - 1; g >= 0; --g) {
            if (!words[given[g]].text.startsWith(QLatin1Char('-'))) {
                given.remove(g);
                break;
            }
        }
    }
    QVector<int> read;
    for (int w : given) {
        if (c.onBoard.value(w))
            read.append(w);
    }
    return read;
}

// The reads of the shell scripts around the board's read rule: a command given a board path that
// is neither the rule's (board_read, the read tool vnq_board_read) nor one of the project's own
// programs nor a command that reads no file there (readsNoFile); a command that reads the files
// its operands name, whatever they are (cat, grep, ..., dd its if= operand); a < redirection from
// a file, a $(< file) and a file sourced with . or source. Each would wait on a FIFO at the path,
// and follow a link there; the scripts read a board's files through board_read (_boardfile.sh)
// alone. A board path is followed through the variables set to one and into the shell functions
// called with one (shellboardpaths), across the scripts, which source each other's.
void scanShellReads(const QVector<shellboardpaths::Script>& scripts, QVector<Finding>* findings)
{
    const QVector<QVector<shellboardpaths::BoardCommand>> commands = shellboardpaths::commandsOf(scripts);
    for (int s = 0; s < scripts.size(); ++s) {
        const QString& file = scripts[s].file;
        const QString& script = scripts[s].text;
        const QStringList lines = script.split(QLatin1Char('\n'));
        const auto found = [&](const shellcommands::Word& word, const QString& what) {
            const int n = shellcommands::lineAt(script, word.offset);
            if (!readOfNoBoardFile(word.text)
                && !excusedBy(std::begin(kReadExceptions), std::end(kReadExceptions), file, lines.value(n)))
                findings->append({file, n + 1, what, lines.value(n).trimmed()});
        };
        for (const shellboardpaths::BoardCommand& c : commands[s]) {
            for (const shellcommands::Redirection& r : c.command.redirections) {
                if (r.op == QLatin1String("<"))
                    found(r.target, c.command.words.isEmpty() ? QStringLiteral("$(< a file)")
                                                              : QStringLiteral("a < redirection from a file"));
            }
            const QVector<shellcommands::Word>& words = c.command.words;
            int w = c.nameAt;
            // dd names the file it reads as its if= operand.
            if (c.name == QLatin1String("dd")) {
                for (int d = w + 1; d < words.size(); ++d) {
                    if (words[d].text.startsWith(QLatin1String("if=")))
                        found({words[d].text.mid(3), words[d].offset}, QStringLiteral("dd on a file"));
                }
                continue;
            }
            const ShellReader* reader = shellReader(c.name);
            if (reader == nullptr) {
                if (!c.name.isEmpty() && !c.function && !c.projectsOwn && !rulesOwn(c.name)) {
                    for (int read : boardPathsRead(c))
                        found(words[read], c.name + QStringLiteral(" on a board file"));
                }
                continue;
            }
            const QString& name = c.name;
            bool options = true, programGiven = !reader->program;
            QVector<shellcommands::Word> operands;
            for (++w; w < words.size(); ++w) {
                const QString& text = words[w].text;
                if (options && text == QLatin1String("--")) {
                    options = false;
                } else if (options && text.startsWith(QLatin1Char('-')) && text.size() > 1) {
                    programGiven = programGiven || reader->naming.contains(text);
                    if (reader->valued.contains(text))
                        ++w;
                } else {
                    operands.append(words[w]);
                }
            }
            if (!programGiven && !operands.isEmpty())
                operands.removeFirst();
            if ((name == QLatin1String(".") || name == QLatin1String("source")) && operands.size() > 1)
                operands.resize(1);  // the rest are the sourced script's arguments
            const QString what = name == QLatin1String(".") || name == QLatin1String("source")
                                   ? QStringLiteral("a file sourced with ") + name
                                   : name + QStringLiteral(" on a file");
            for (const shellcommands::Word& operand : operands)
                found(operand, what);
        }
    }
}

}  // namespace

QVector<Finding> scanReads(const QString& file, const QByteArray& text)
{
    QMap<QString, QByteArray> one;
    one.insert(file, text);
    return scanReads(one);
}

QVector<Finding> scanReads(const QMap<QString, QByteArray>& sources)
{
    QVector<Finding> findings;
    QVector<shellboardpaths::Script> scripts;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        if (sourcescan::isCSource(it.key()))
            scanCReads(it.key(), it.value(), &findings);
        else if (sourcescan::isShellScript(it.key(), it.value()))
            scripts.append({it.key(), QString::fromUtf8(it.value())});
    }
    scanShellReads(scripts, &findings);
    return findings;
}

QStringList coveredFiles(const QString& root)
{
    return sourcescan::programSources(root);
}

}  // namespace boardreadscan
