#include "boardwritescan.h"

#include "shellboardpaths.h"
#include "shellcommands.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <iterator>

namespace boardwritescan {

namespace {

// The writes that stay as they are, each with its reason. contains names the line (a part of
// its text); an empty one takes the whole file.
struct Exception {
    const char* file;
    const char* contains;
    const char* reason;
};

const Exception kExceptions[] = {
    {"sim/board/VnQo/bin/_boardfile.sh", "", "the shell's side of the rule itself"},
    {"app/core/platform/boardfile.cpp", "open(fd, mode", "the descriptor the rule opened, handed to QFile"},
    {"app/db/durablefile.cpp", "O_CREAT | O_EXCL",
     "the store's copy goes through its own crash seam (FileCalls); made new with O_EXCL, so nothing that stands at "
     "the name is followed or written"},
    {"sim/touch/main.cpp", "O_WRONLY | O_NONBLOCK | O_NOFOLLOW",
     "the touch feed is a FIFO by design, opened without following a link and without waiting"},
    {"Vistrel/touchsource.cpp", "O_RDWR | O_NONBLOCK | O_CLOEXEC",
     "the touch feed is only read; opened read-write so that writers of the simulated board's FIFO come and go "
     "without an end of file"},
    {"Vistrel/ovg_init.cpp", "vx_fb_open(VX_FB_DEVICE, O_RDWR)",
     "the framebuffer device; on the simulated board vx_fb_open is the simulated framebuffer's, which opens its file "
     "through the rule (vnq_open_existing)"},
    {"reader/serlink_uart/serlink_uart.c", "O_RDWR | O_NOCTTY | O_NONBLOCK",
     "the card reader's serial line, a device the board names, read and written as a device"},
    {"sim/reader/pty_line.cpp", "O_RDWR | O_NOCTTY | O_CLOEXEC",
     "the simulated reader's pseudo-terminal, a device of its own made by posix_openpt"},
    {"app/db/dbmaster_reload.cpp", "QStringLiteral(\"cp %1 %2\")",
     "the text of the step's log line; the copy itself is copyFileDurably's"},
    {"scripts/install-deps.sh", "apt-get install", "the host's packages installed; no file of a board root"},
    {"scripts/install-deps.sh", ">\"$found_file.$$\"", "the list of the packages found installed, in build/ of the checkout"},
    // The build and test scripts write in build trees and the host's temporary folder, never
    // under a board root.
    {"scripts/build-tree.sh", "exec 9>\"$dir/.vq-build.lock\"", "the build tree's own lock file"},
    {"scripts/build-tree.sh", "log=$(mktemp)", "a temporary file of the host's, for a quiet build's lines"},
    {"scripts/build-tree.sh", ">\"$log\" 2>&1", "that temporary file"},
    {"scripts/check-object-paths.sh", "work=$(mktemp -d)", "a temporary folder of the host's, the check's own"},
    {"scripts/check-object-paths.sh", ">\"$objects\"", "a list in that temporary folder"},
    {"scripts/check-object-paths.sh", ">\"$work/", "lists in that temporary folder"},
    {"scripts/soak-suite.sh", ">\"$folder/", "the soak run's logs under build/Testing/soak"},
    {"scripts/soak-suite.sh", "\"$folder/$name.log\"", "the soak run's logs under build/Testing/soak"},
    {"scripts/soak-stamping.sh", "\"$out/", "the stamping soak's lines, samples and report under build/soak-stamping"},
};

// The folders made around the root folders rule that stay as they are, each with its reason: the
// build trees' own, and a board root itself. The rule's own files are none of them: the shell's
// side of the board's rule (_boardfile.sh) makes its folders through the rule too.
const Exception kFolderExceptions[] = {
    {"scripts/install-deps.sh", "mkdir -p \"${found_file%/*}\"", "build/ of the checkout"},
    {"vq", "install -d -m 0700 \"$1/runtime\"", "the build tree's own runtime folder for the Qt programs vq starts"},
    {"scripts/soak-suite.sh", "mkdir -p \"$", "the soak run's log folders under build/Testing/soak"},
    {"scripts/soak-stamping.sh", "mkdir -p \"$out\"", "the stamping soak's folder, build/soak-stamping"},
    {"scripts/build-tree.sh", "mkdir -p \"$dir\"", "the build tree itself"},
    {"scripts/test-tree.sh", "mkdir -p \"$logs\"", "the one-process runs' log folder under the build tree"},
    // The folders under a board root are made through the root folders rule; the root itself is
    // the folder the board root rule took, resolved, where no link is left to follow.
    {"sim/make-board-root.sh", "mkdir -p \"$root\"", "the board root itself, as the board root rule took it"},
    {"sim/root-lock.sh", "mkdir -p -- \"$VNQ_ROOT\"", "the board root itself, as the board root rule took it"},
};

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
    {"app/core/platform/boardfile.cpp", "vnq_open_existing(file.constData(), O_RDONLY)",
     "the C++ rule's open, for its bounded read and for a file read in pieces (a firmware image, an upload)"},
    {"Vistrel/boardread.cpp", "vnq_open_existing(path, O_RDONLY)",
     "the display server's pictures and font, which their decoders read only as far as the picture or the face goes"},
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
    {"app/db/durablefile.cpp", "native(from).constData(), O_RDONLY",
     "the store's copy reads its source through its own crash seam (FileCalls), where the store rule looked just "
     "before (storeRefusal)"},
    {"tools/rtc/rtc_port_linux.c", "open(path, O_RDONLY)", "the board's RTC, a device node, opened as a device"},
    {"sim/cloud/vnq_mock_cloud.cpp", "O_RDONLY | O_DIRECTORY", "the mock's own state folder, opened to lock it"},
    // The scripts' own opens of the board root: a folder, resolved by vq, opened to lock it.
    {"vq", "exec 8<\"$VNQ_ROOT\"", "the board root's folder, opened to lock it"},
    {"sim/root-lock.sh", "exec 8<\"$VNQ_ROOT\"", "the board root's folder, opened to lock it"},
    {"sim/board-run.sh", "exec 9<\"$VNQ_ROOT\"", "the board root's folder, opened to wait for its lock"},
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
    {"scripts/test-tree.sh", "\"$1\"", "a test program's log in the build tree"},
    {"scripts/test-tree.sh", "\"$costs\"", "CTest's times in the build tree, and the tree's lists of tests"},
    {"scripts/test-tree.sh", "\"$logs/failed\"", "the list of failed programs in the build tree"},
};

// What a script's mkdir, and its install -d, are found as.
const char folderMadeInAScript[] = "mkdir, a folder made around the root folders rule";
const char folderMadeByInstall[] = "install -d, a folder made around the root folders rule";

bool excusedBy(const Exception* begin, const Exception* end, const QString& file, const QString& lineText)
{
    for (const Exception* e = begin; e != end; ++e) {
        if (file == QLatin1String(e->file) && lineText.contains(QString::fromUtf8(e->contains)))
            return true;
    }
    return false;
}

bool excused(const QString& file, const QString& lineText)
{
    return excusedBy(std::begin(kExceptions), std::end(kExceptions), file, lineText);
}

bool isCSource(const QString& file)
{
    static const QStringList suffixes{"c", "cc", "cpp", "h", "hpp"};
    return suffixes.contains(QFileInfo(file).suffix());
}

// The shell scripts the scan reads: the simulated board's (sim/), the developer entry point
// (vq) and its helpers (scripts/), which write under a board root too.
bool isShellScript(const QString& file, const QByteArray& text)
{
    if (file == QLatin1String("vq"))
        return true;
    if (!file.startsWith(QLatin1String("sim/")) && !file.startsWith(QLatin1String("scripts/")))
        return false;
    if (file.endsWith(QLatin1String(".sh")))
        return true;
    const QByteArray first = text.left(text.indexOf('\n'));
    return first.startsWith("#!") && first.contains("sh");
}

// The line with each quoted part's inside, each ${...} expansion's inside and each comment
// replaced by blanks of the same length, so that positions stay those of the text. quote is the
// quote open where the line starts (a quoted text, such as an awk program, may run over lines),
// and where it ends.
QString maskShellLine(const QString& line, QChar* quote)
{
    QString masked = line;
    int braces = 0;  // the depth of ${...} expansions
    for (int i = 0; i < masked.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote->isNull()) {
            if (c == QLatin1Char('\\') && *quote == QLatin1Char('"') && i + 1 < masked.size()) {
                masked[i] = QLatin1Char('x');
                masked[++i] = QLatin1Char('x');
            } else if (c == *quote) {
                *quote = QChar();
            } else {
                masked[i] = QLatin1Char('x');
            }
            continue;
        }
        if (braces > 0) {
            if (c == QLatin1Char('}'))
                --braces;
            else if (c == QLatin1Char('{'))
                ++braces;
            if (braces > 0)
                masked[i] = QLatin1Char('x');
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < masked.size()) {
            masked[++i] = QLatin1Char('x');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            *quote = c;
            continue;
        }
        if (c == QLatin1Char('$') && i + 1 < masked.size() && line.at(i + 1) == QLatin1Char('{')) {
            braces = 1;
            ++i;
            continue;
        }
        if (c == QLatin1Char('#') && (i == 0 || line.at(i - 1).isSpace())) {
            masked.truncate(i);
            break;
        }
    }
    // Arithmetic (an expansion or a command) and bash's tests, whose > is a comparison.
    static const QRegularExpression arithmetic(
        QStringLiteral(R"(\$?\(\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)\)|\[\[\s(?:[^\]]|\](?!\]))*\]\])"));
    for (auto m = arithmetic.globalMatch(masked); m.hasNext();) {
        const auto match = m.next();
        masked.replace(match.capturedStart(), match.capturedLength(), QString(match.capturedLength(), QLatin1Char('x')));
    }
    return masked;
}

void scanShell(const QString& file, const QByteArray& text, QVector<Finding>* findings)
{
    // Every > outside quotes, comments and comparisons redirects, whatever stands before it
    // (x>"$f", "$v">>"$log").
    static const QRegularExpression redirection(QStringLiteral(R"((?:\d+|&)?(>>|>\||<>|>))"));
    // A command that writes a file, or makes a folder (through a link on its way too: the scripts
    // make theirs through the root folders rule, root_folders and board_folders), where a command
    // begins: at the start of the line, after a separator, $( or a keyword, or after a command that
    // runs the next word (xargs, exec, ...), with variables set for it before. Not a word given to
    // another command (own_folders touch).
    static const QRegularExpression commands(QStringLiteral(
        R"((?:^|[;&|({!]|\$\(|\b(?:then|do|else|elif|if|while|until|exec|command|xargs|env|sudo|time))\s*)"
        R"((?:\w+=\S*\s+)*(touch|tee|truncate|mktemp|install|ln|mkdir)(?=\s|$|\)))"));
    static const QRegularExpression dd(QStringLiteral(R"((?:^|[\s;&|(){}])dd\s[^;|&]*\bof=)"));
    static const QRegularExpression sedInPlace(
        QStringLiteral(R"((?:^|[\s;&|(){}])sed(?:\s[^;|&]*)?\s(?:-[a-zA-Z]*i\b|--in-place))"));
    static const QRegularExpression cp(QStringLiteral(R"((?:^|[\s;&|(){}])cp\s)"));
    // A copy that neither writes a file that stands there nor follows a link: the destination
    // removed first, or left alone. Only the copy's own words count, up to the end of its command.
    static const QRegularExpression cpSafe(QStringLiteral(R"(--remove-destination|--no-clobber|(?:^|\s)-[a-zA-Z]*n\b)"));
    static const QRegularExpression commandEnd(QStringLiteral(R"([;&|()])"));
    static const QRegularExpression hereDocument(QStringLiteral(R"((?<!<)<<(?!<)(-?)\s*['"]?(\w+)['"]?)"));
    // A process substitution (<(...), >(...)) is a pipe to a command of the line, no file.
    static const QStringList allowedTargets{"/dev/null", "/dev/stderr", "/dev/stdout", "\"$(board_output ", "<(", ">("};
    // The steps the rule's own operations are made of, each of which alone keeps none of their
    // promises (a new file never renamed or removed).
    static const QRegularExpression ownStep(
        QStringLiteral(R"((?:^|[\s;&|(){}!])(board_(?:new_name|new_file|rename_new))(?=\s|$|[;&|)]))"));
    // A database is used through the store tool alone (use_store, board_copy_databases), which
    // opens it under the terminal's store rule: sqlite3 opens what stands there, and rolls back
    // whatever journal it finds beside it, a super-journal it names included, anywhere.
    // Read from the line itself: it runs in command substitutions inside quotes too, which the
    // mask blanks.
    static const QRegularExpression sqlite3(QStringLiteral(
        R"((?:^\s*|[;&|({]\s*|\$\(\s*)(?:(?:then|do|else|elif|if|while|until|exec|command|xargs|env|time)\s+)*)"
        R"((?:\w+=\S*\s+)*sqlite3(?=\s|$|\)))"));
    // Nor is one copied as a plain file, which takes a writer's commit part way and leaves its
    // journal behind: a copy, a read or a replacement of a file that names a database.
    static const QRegularExpression plainCopy(QStringLiteral(
        R"((?:^|[\s;&|(){}!])(cp|dd|cat|install|rsync|board_install|board_replace|board_write|board_append)(?=\s))"));
    static const QRegularExpression database(QStringLiteral(R"(\.db(?:-journal|-wal|-shm)?\b)"));
    // A set of databases is copied whole or not at all only when the copy names all of it: a
    // name from a variable (a loop's) copies it one by one.
    static const QRegularExpression databaseSet(
        QStringLiteral(R"re((?:^|[\s;&|(){}!])board_copy_databases\s+(?:"[^"]*"|\S+)\s+(?:"[^"]*"|\S+)([^;&|)]*))re"));

    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    QString hereEnd;
    bool hereIndented = false;
    QChar quote;
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        if (!hereEnd.isEmpty()) {
            if ((hereIndented ? line.trimmed() : line) == hereEnd)
                hereEnd.clear();
            continue;
        }
        const QString masked = maskShellLine(line, &quote);
        const auto found = [&](const QString& what) {
            if (!excused(file, line))
                findings->append({file, n + 1, what, line.trimmed()});
        };
        const auto folderFound = [&](const QString& what) {
            if (!excusedBy(std::begin(kFolderExceptions), std::end(kFolderExceptions), file, line))
                findings->append({file, n + 1, what, line.trimmed()});
        };
        for (auto m = redirection.globalMatch(masked); m.hasNext();) {
            const auto match = m.next();
            if (line.mid(match.capturedEnd(1), 1) == QLatin1String("("))
                continue;  // a process substitution's own >(
            QString target = line.mid(match.capturedEnd(1)).trimmed();
            if (target.startsWith(QLatin1Char('&')))
                continue;  // a descriptor made a copy of another
            bool allowed = false;
            for (const QString& t : allowedTargets)
                allowed = allowed || target.startsWith(t);
            if (!allowed)
                found(QStringLiteral("a redirection into a file"));
        }
        for (auto m = commands.globalMatch(masked); m.hasNext();) {
            const auto command = m.next();
            // A case's pattern (touch), a|touch)) is none: a command ends in ) only inside a
            // ( that the line opened.
            const bool pattern = masked.mid(command.capturedEnd(1), 1) == QLatin1String(")")
                                 && !masked.left(command.capturedStart(1)).contains(QLatin1Char('('));
            if (pattern)
                continue;
            // install -d makes the folders it names.
            const int end = masked.indexOf(commandEnd, command.capturedEnd(1));
            const QString words = masked.mid(command.capturedEnd(1), end < 0 ? -1 : end - command.capturedEnd(1));
            static const QRegularExpression directories(QStringLiteral(R"((?:^|\s)(?:-[a-zA-Z]*d\b|--directory\b))"));
            if (command.captured(1) == QLatin1String("mkdir"))
                folderFound(QLatin1String(folderMadeInAScript));
            else if (command.captured(1) == QLatin1String("install") && directories.match(words).hasMatch())
                folderFound(QLatin1String(folderMadeByInstall));
            else
                found(command.captured(1));
        }
        if (dd.match(masked).hasMatch())
            found(QStringLiteral("dd of="));
        for (auto m = ownStep.globalMatch(masked); m.hasNext();)
            found(m.next().captured(1) + QStringLiteral(", a step of the rule's own"));
        if (sqlite3.match(line).hasMatch())
            found(QStringLiteral("sqlite3 on a database, around the store rule"));
        if (plainCopy.match(masked).hasMatch() && database.match(line).hasMatch())
            found(QStringLiteral("a database copied as a plain file"));
        if (masked.contains(QLatin1String("board_copy_databases"))) {
            const auto copy = databaseSet.match(line);
            if (copy.hasMatch() && copy.captured(1).contains(QLatin1Char('$')))
                found(QStringLiteral("a database set named by a variable"));
        }
        if (sedInPlace.match(masked).hasMatch())
            found(QStringLiteral("sed -i"));
        for (auto m = cp.globalMatch(masked); m.hasNext();) {
            const auto copy = m.next();
            const int end = masked.indexOf(commandEnd, copy.capturedEnd());
            if (!cpSafe.match(masked.mid(copy.capturedEnd(), end < 0 ? -1 : end - copy.capturedEnd())).hasMatch())
                found(QStringLiteral("cp onto a file that stands there"));
        }
        const auto here = hereDocument.match(line);
        if (here.hasMatch() && masked.mid(here.capturedStart(), 2) == QLatin1String("<<")) {
            hereEnd = here.captured(2);
            hereIndented = !here.captured(1).isEmpty();
        }
    }
}

struct CText {
    QString code;      // comments and the insides of literals blanked
    QString literals;  // comments and the insides of character literals blanked
};

// Blanks the comments and literals' insides as CText says, keeping every line break and
// position. Raw string literals are taken whole.
CText splitC(const QString& text)
{
    CText out{text, text};
    const auto blank = [&](QString& in, int at) {
        if (text.at(at) != QLatin1Char('\n'))
            in[at] = QLatin1Char(' ');
    };
    enum { Code, Line, Block, String, Char } state = Code;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                --i;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                blank(out.code, i);
                blank(out.literals, i);
                ++i;
                blank(out.code, i);
                blank(out.literals, i);
            } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                       && (i == 0 || !(text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == QLatin1Char('_')))) {
                const int open = text.indexOf(QLatin1Char('('), i + 2);
                const QString end = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
                const int close = open < 0 ? -1 : text.indexOf(end, open);
                const int last = close < 0 ? text.size() : close + end.size() - 1;
                for (int k = i + 2; k < last; ++k)
                    blank(out.code, k);
                i = last;
            } else if (c == QLatin1Char('"')) {
                state = String;
            } else if (c == QLatin1Char('\'')) {
                state = Char;
            }
            break;
        case Line:
            if (c == QLatin1Char('\n')) {
                state = Code;
            } else {
                blank(out.code, i);
                blank(out.literals, i);
            }
            break;
        case Block:
            blank(out.code, i);
            blank(out.literals, i);
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                ++i;
                blank(out.code, i);
                blank(out.literals, i);
                state = Code;
            }
            break;
        case String:
        case Char:
            if ((state == String && c == QLatin1Char('"')) || (state == Char && c == QLatin1Char('\''))) {
                state = Code;
                break;
            }
            blank(out.code, i);
            if (state == Char)
                blank(out.literals, i);
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                ++i;
                blank(out.code, i);
                if (state == Char)
                    blank(out.literals, i);
            }
            break;
        }
    }
    return out;
}

// The findings in one C or C++ source: one a line at most, none on a line an exception of
// [begin, end) names. found(offset, what) notes one at an offset of the text.
struct CSourceFindings {
    CSourceFindings(const QString& file, const QByteArray& bytes, const Exception* begin, const Exception* end,
                    QVector<Finding>* findings)
        : file(file)
        , text(QString::fromUtf8(bytes))
        , parts(splitC(text))
        , lines(text.split(QLatin1Char('\n')))
        , begin(begin)
        , end(end)
        , findings(findings)
    {
    }

    void operator()(int offset, const QString& what)
    {
        const int n = parts.code.left(offset).count(QLatin1Char('\n'));
        if (reported.contains(n) || excusedBy(begin, end, file, lines.value(n)))
            return;
        reported.insert(n);
        findings->append({file, n + 1, what, lines.value(n).trimmed()});
    }

    const QString file;
    const QString text;
    const CText parts;
    const QStringList lines;
    const Exception* const begin;
    const Exception* const end;
    QVector<Finding>* const findings;
    QSet<int> reported;
};

void scanC(const QString& file, const QByteArray& bytes, QVector<Finding>* findings)
{
    CSourceFindings found(file, bytes, std::begin(kExceptions), std::end(kExceptions), findings);
    const CText& parts = found.parts;

    // Opens that write: with a writing flag, a writing QIODevice mode, a writing stream or stdio
    // mode, or a file made new.
    static const QRegularExpression flags(QStringLiteral(R"(\bO_(WRONLY|RDWR|ACCMODE|CREAT|TRUNC|APPEND)\b)"));
    static const QRegularExpression qtOpen(
        QStringLiteral(R"(\bopen\s*\([^;{}]*?\b(WriteOnly|ReadWrite|Append|Truncate)\b)"));
    static const QRegularExpression stream(QStringLiteral(R"(\b(?:std::)?(ofstream|fstream)\b)"));
    static const QRegularExpression made(QStringLiteral(
        R"(\b(creat|mkstemp|mkostemp|mkstemps|mkostemps|QSaveFile|QTemporaryFile|stbi_write_(?:png|bmp|tga|jpg|hdr))\b)"));
    // The mode is the second argument (the path, descriptor or command is the first).
    static const QRegularExpression stdio(QStringLiteral(R"(\b(fopen|freopen|fdopen|popen)\s*\([^,;]*,\s*"([^"]*)\")"));
    // A file cut by its path, through a link there too (a member truncate() or resize() is none).
    static const QRegularExpression truncated(
        QStringLiteral(R"((?:^|[=(,;!{}&|?:])\s*(truncate|QFile::resize)\s*\()"), QRegularExpression::MultilineOption);
    // A folder made by its path, through a link on its way too: the programs make theirs through
    // the root folders rule (vnq_rootfolders.h, TakenRoot::makeFolders).
    static const QRegularExpression folderMade(
        QStringLiteral(R"(\b(mkpath|mkdir|mkdirat|create_directories|create_directory)\s*\()"));
    for (auto m = flags.globalMatch(parts.code); m.hasNext();) {
        const auto match = m.next();
        found(match.capturedStart(), QStringLiteral("an open with ") + match.captured(0));
    }
    for (auto m = qtOpen.globalMatch(parts.code); m.hasNext();) {
        const auto match = m.next();
        found(match.capturedStart(), QStringLiteral("a QIODevice opened ") + match.captured(1));
    }
    for (auto m = stream.globalMatch(parts.code); m.hasNext();) {
        const auto match = m.next();
        const int lineStart = parts.code.lastIndexOf(QLatin1Char('\n'), match.capturedStart()) + 1;
        if (!parts.code.mid(lineStart, match.capturedStart() - lineStart).trimmed().startsWith(QLatin1Char('#')))
            found(match.capturedStart(), QStringLiteral("a ") + match.captured(1));
    }
    for (auto m = made.globalMatch(parts.code); m.hasNext();) {
        const auto match = m.next();
        found(match.capturedStart(), QStringLiteral("a file made by ") + match.captured(1));
    }
    for (auto m = truncated.globalMatch(parts.code); m.hasNext();) {
        const auto match = m.next();
        found(match.capturedStart(1), QStringLiteral("a file truncated by ") + match.captured(1));
    }
    CSourceFindings folderFound(file, bytes, std::begin(kFolderExceptions), std::end(kFolderExceptions), findings);
    for (auto m = folderMade.globalMatch(parts.code); m.hasNext();) {
        const auto match = m.next();
        folderFound(match.capturedStart(), QStringLiteral("a folder made by ") + match.captured(1) + QStringLiteral(", around the root folders rule"));
    }
    for (auto m = stdio.globalMatch(parts.literals); m.hasNext();) {
        const auto match = m.next();
        if (match.captured(2).contains(QRegularExpression(QStringLiteral("[wa+]"))))
            found(match.capturedStart(), match.captured(1) + QStringLiteral(" \"") + match.captured(2) + '"');
    }

    // Shell lines the programs run: a command that writes a file (touch, cp, ...), or a
    // redirection into a file named after it (the literal ends there and a path is added) or in
    // it.
    if (file.startsWith(QLatin1String("sim/")))
        return;
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    // The command before a path or an option, or at the end of the literal, where the path is
    // added.
    static const QRegularExpression writer(
        QStringLiteral(R"re((?:^|[\s;&|(])(?:(touch|cp|tee|truncate|mktemp|install|ln|mkdir)(?:\s+(?:$|[/$%'"-])|$))re"
                       R"re(|(dd)\s[^;|&]*\bof=|(sed)\s+-[a-zA-Z]*i\b))re"));
    static const QRegularExpression redirect(QStringLiteral(R"((?:^|[\s;(|])(>>|>)\s*(\S*))"));
    for (auto m = literal.globalMatch(parts.literals); m.hasNext();) {
        const auto match = m.next();
        const QString inside = match.captured(1);
        const auto command = writer.match(inside);
        if (command.hasMatch()) {
            found(match.capturedStart(),
                  QStringLiteral("a shell ") + command.captured(1) + command.captured(2) + command.captured(3));
        }
        for (auto r = redirect.globalMatch(inside); r.hasNext();) {
            const auto to = r.next();
            const QString target = to.captured(2);
            static const QRegularExpression aFile(QStringLiteral(R"(^($|[/$%'"]))"));
            if (target != QLatin1String("/dev/null") && aFile.match(target).hasMatch())
                found(match.capturedStart(), QStringLiteral("a shell ") + to.captured(1) + QStringLiteral(" into a file"));
        }
    }
}

// The reads of a C or C++ source that open a file by its path around the rule (vnq_open_existing
// and the C++ calls on it): they would wait on a FIFO there or follow a link.
void scanCReads(const QString& file, const QByteArray& bytes, QVector<Finding>* findings)
{
    CSourceFindings found(file, bytes, std::begin(kReadExceptions), std::end(kReadExceptions), findings);
    const CText& parts = found.parts;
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
        if (isCSource(it.key()))
            scanCReads(it.key(), it.value(), &findings);
        else if (isShellScript(it.key(), it.value()))
            scripts.append({it.key(), QString::fromUtf8(it.value())});
    }
    scanShellReads(scripts, &findings);
    return findings;
}

QStringList readCoveredFiles(const QString& root)
{
    QStringList files;
    const QDir base(root);
    if (QFileInfo(base.filePath(QStringLiteral("vq"))).isFile())
        files << QStringLiteral("vq");
    for (const char* area : {"app", "reader", "Vistrel", "tools", "sim", "common", "scripts"}) {
        QDirIterator it(base.filePath(QLatin1String(area)), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = base.relativeFilePath(it.next());
            QFile f(it.filePath());
            if (isCSource(file) || (f.open(QIODevice::ReadOnly) && isShellScript(file, f.read(256))))
                files << file;
        }
    }
    files.sort();
    return files;
}

QVector<Finding> scanText(const QString& file, const QByteArray& text)
{
    QVector<Finding> findings;
    if (isCSource(file))
        scanC(file, text, &findings);
    else if (isShellScript(file, text))
        scanShell(file, text, &findings);
    return findings;
}

QStringList coveredFiles(const QString& root)
{
    QStringList files;
    const QDir base(root);
    if (QFileInfo(base.filePath(QStringLiteral("vq"))).isFile())
        files << QStringLiteral("vq");
    for (const char* area : {"app", "reader", "Vistrel", "tools", "sim", "scripts"}) {
        QDirIterator it(base.filePath(QLatin1String(area)), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = base.relativeFilePath(it.next());
            if (isCSource(file)) {
                files << file;
                continue;
            }
            QFile f(it.filePath());
            if (f.open(QIODevice::ReadOnly) && isShellScript(file, f.read(256)))
                files << file;
        }
    }
    files.sort();
    return files;
}

QString codeOf(const QString& text)
{
    return splitC(text).code;
}

QString literalsOf(const QString& text)
{
    return splitC(text).literals;
}

QString describe(const Finding& finding)
{
    return QStringLiteral("%1:%2: %3: %4").arg(finding.file).arg(finding.line).arg(finding.kind, finding.text);
}

}  // namespace boardwritescan
