#include "boardwritescan.h"

#include <QRegularExpression>

#include <iterator>

namespace boardwritescan {

namespace {

using sourcescan::CSourceFindings;
using sourcescan::Exception;
using sourcescan::excusedBy;
using sourcescan::Finding;

// The writes that stay as they are, each with its reason.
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
    {"tools/supervisor/childstart.cpp", "open((dir + \"/started\").c_str()",
     "a test's own folder, named by VNQ_TEST_HOLD_START: the held start says it is there"},
    {"tools/supervisor/testholds.cpp", "open((folder + \"/reached\").c_str()",
     "a test's own folder, named by VNQ_TEST_HOLD_MOMENT: the held supervisor says it is there"},
    {"tools/supervisor/testrun.cpp", "open(\"/dev/null\", O_WRONLY", "the null device, which takes the background build's lines"},
    // The build and test scripts write in build trees and the host's temporary folder, never
    // under a board root.
    {"scripts/build-tree.sh", "exec 9>\"$dir/.vq-build.lock\"", "the build tree's own lock file"},
    {"scripts/build-tree.sh", "exec >\"$dir/$log_name\" 2>&1", "the build tree's own log of a build in the background"},
    {"scripts/check-object-paths.sh", ">\"$objects\"", "a list in that temporary folder"},
    {"scripts/check-object-paths.sh", ">\"$work/", "lists in that temporary folder"},
    {"scripts/soak-suite.sh", ">\"$folder/", "the soak run's logs under build/Testing/soak"},
    {"scripts/soak-suite.sh", "\"$folder/$name.log\"", "the soak run's logs under build/Testing/soak"},
    {"scripts/soak-stamping.sh", "\"$out/", "the stamping soak's lines, samples and report under build/soak-stamping"},
    {"scripts/early-signal-probe.sh", ">\"$1\" 2>&1 &", "a run's output, in the probe's temporary folder"},
    {"scripts/early-signal-probe.sh", "exec {keys_fd}>\"$work/keys\"", "the FIFO of a run's keys, in the probe's temporary folder"},
    // own_output's file, the shell's own, in a private folder of its own in the host's temporary
    // folder: made new where nothing stands, its name and the folder removed at once, then written
    // through its descriptor.
    {"sim/own-processes.sh", "exec {own_output_fd}>\"$folder/output\"", "own_output's file, made new in its own private folder"},
    {"sim/own-processes.sh", "\"$@\") >\"/proc/self/fd/$own_output_fd\"", "own_output's file, through the shell's descriptor of it"},
    {"sim/own-processes.sh", "\"$@\" >\"/proc/self/fd/$own_output_fd\"", "own_output's file, through the shell's descriptor of it"},
    {"sim/own-processes.sh", "printf '%s' \"$own_output_probe\" >&\"$own_output_fd\"", "own_output's file, the probe of its folder's room"},
};

// The folders made around the root folders rule that stay as they are, each with its reason: the
// build trees' own, a board root itself, and a script's private temporary folder. The rule's own files are none of them: the shell's
// side of the board's rule (_boardfile.sh) makes its folders through the rule too.
const Exception kFolderExceptions[] = {
    {"scripts/install-deps.sh", "mkdir -p \"${found_file%/*}\"", "build/ of the checkout"},
    {"vq", "install -d -m 0700 \"$1/runtime\"", "the build tree's own runtime folder for the Qt programs vq starts"},
    {"tools/supervisor/childstart.cpp", "mkdir(folder.c_str(), 0700)", "the build tree's own runtime folder for the Qt programs the supervisor starts"},
    {"scripts/soak-suite.sh", "mkdir -p \"$", "the soak run's log folders under build/Testing/soak"},
    {"scripts/soak-stamping.sh", "mkdir -p \"$out\"", "the stamping soak's folder, build/soak-stamping"},
    {"scripts/build-tree.sh", "mkdir -p \"$dir\"", "the build tree itself"},
    {"sim/own-processes.sh", "exec mkdir -m 0700 -- \"$at\"", "a script's private temporary folder in the host's temporary folder"},
    {"scripts/test-tree.sh", "mkdir -p \"$logs\"", "the one-process runs' log folder under the build tree"},
    {"scripts/early-signal-probe.sh", "mkdir \"$work/tmp\"", "the runs' temporary folder, in the probe's own temporary folder"},
    // The folders under a board root are made through the root folders rule; the root itself is
    // the folder the board root rule took, resolved, where no link is left to follow.
    {"sim/make-board-root.sh", "mkdir -p \"$root\"", "the board root itself, as the board root rule took it"},
    {"tools/supervisor/roothold.cpp", "mkdir(root.c_str(), 0755)", "the board root itself, as the board root rule took it"},
    {"tools/supervisor/roothold.cpp", "mkdir(made.c_str(), 0755)",
     "the folders on the way to the board root, as the board root rule took it, where no link is left to follow"},
};

// What a script's mkdir, and its install -d, are found as.
const char folderMadeInAScript[] = "mkdir, a folder made around the root folders rule";
const char folderMadeByInstall[] = "install -d, a folder made around the root folders rule";

bool excused(const QString& file, const QString& lineText)
{
    return excusedBy(std::begin(kExceptions), std::end(kExceptions), file, lineText);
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

void scanC(const QString& file, const QByteArray& bytes, QVector<Finding>* findings)
{
    CSourceFindings found(file, bytes, std::begin(kExceptions), std::end(kExceptions), findings);
    const sourcescan::CSourceFindings& parts = found;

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

}  // namespace

QVector<Finding> scanWrites(const QString& file, const QByteArray& text)
{
    QVector<Finding> findings;
    if (sourcescan::isCSource(file))
        scanC(file, text, &findings);
    else if (sourcescan::isShellScript(file, text))
        scanShell(file, text, &findings);
    return findings;
}

QStringList coveredFiles(const QString& root)
{
    return sourcescan::sourcesIn(root, {QStringLiteral("app"), QStringLiteral("reader"), QStringLiteral("Vistrel"),
                                        QStringLiteral("tools"), QStringLiteral("sim"), QStringLiteral("scripts")});
}

}  // namespace boardwritescan
