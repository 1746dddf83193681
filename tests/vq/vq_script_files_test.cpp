// The shell scripts of the checkout (vq, sim/ and scripts/) reach the rules of sim/own-processes.sh
// only through it: a temporary file or folder through own_private_folder (own_output's file too),
// what a script does as it ends through own_at_exit, under own_exit, which takes a signal noted
// first. And the file's header names every script that sources it.
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace vnq::test {
namespace vq_script_files_test {

// The shell scripts of the checkout, relative to it: vq, and every file under sim/ and scripts/
// that begins with "#!" or ends in .sh.
QStringList shellScripts()
{
    const QString tree = sourceTree() + QLatin1Char('/');
    QStringList scripts{QStringLiteral("vq")};
    for (const char* folder : {"sim", "scripts"}) {
        QDirIterator it(tree + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (path.endsWith(QLatin1String(".sh")) || (file.open(QIODevice::ReadOnly) && file.peek(2) == "#!"))
                scripts << path.mid(tree.size());
        }
    }
    return scripts;
}

// The lines of a script, "<line>: <text>", that match the pattern, but for comments.
QStringList linesMatching(const QString& text, const QRegularExpression& pattern)
{
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (pattern.match(lines[i].section(QRegularExpression(QStringLiteral(R"(\s#)")), 0, 0)).hasMatch())
            found << QStringLiteral("%1: %2").arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

// A temporary file or folder made around own_private_folder, and a trap on EXIT but own_exit (which
// own_end_by takes back as it ends the script by a signal).
const QRegularExpression madeByMktemp(QStringLiteral(R"re((^|[\s;&|(`])mktemp(\s|$|\)))re"));
const QRegularExpression trapOnExit(QStringLiteral(R"re(\btrap\s+\S.*\s(EXIT|0)(\s|;|$))re"));
const QRegularExpression ownExitTrap(QStringLiteral(R"re(^\s*trap (own_exit|-) EXIT( "\$1")?$)re"));
// A script that sources sim/own-processes.sh.
const QRegularExpression sourcesOwnProcesses(QStringLiteral(R"re(^\s*(\.|source)\s+"?[^"\s]*/own-processes\.sh"?\s*$)re"));

// Every script makes a temporary file or folder through own_private_folder (sim/own-processes.sh),
// which takes the first place that can take one, TMPDIR, /dev/shm or /tmp, names it itself and
// proves it the folder made (scripts/build-tree.sh --quiet made its file with mktemp, and failed
// where TMPDIR could take none). A script that sources the file does what it must as it ends
// through own_at_exit, whose one trap on EXIT takes a signal noted first, so that a failure the
// signal caused ends the script by the signal (a trap of the script's own on EXIT took none, and
// own_trap's would have replaced it). scripts/install-deps.sh, which sources nothing and takes no
// signal, keeps a trap of its own.
TEST(ScriptFiles, TemporaryFilesAndEndsGoThroughOwnProcesses)
{
    for (const char* line : {"log=$(mktemp)", "work=$(mktemp -d)", "  (exec mktemp -p \"$folder\" x.XXXXXX) >&3", "mktemp"})
        EXPECT_EQ(linesMatching(QString::fromLatin1(line), madeByMktemp).size(), 1) << line;
    for (const char* line : {"# mktemp makes it", "own_private_folder work probe", "echo mktemps"})
        EXPECT_TRUE(linesMatching(QString::fromLatin1(line), madeByMktemp).isEmpty()) << line;
    for (const char* line : {"trap end_probe EXIT", "  trap 'rm -f \"$log\"' EXIT", "trap drop_holder EXIT INT", "trap 'x' 0"})
        EXPECT_EQ(linesMatching(QString::fromLatin1(line), trapOnExit).size(), 1) << line;
    for (const char* line : {"own_at_exit end_probe", "trap '' INT TERM HUP", "  trap - \"$1\"", "# trap x EXIT"})
        EXPECT_TRUE(linesMatching(QString::fromLatin1(line), trapOnExit).isEmpty()) << line;

    const QStringList scripts = shellScripts();
    EXPECT_TRUE(scripts.contains(QStringLiteral("scripts/build-tree.sh")) && scripts.contains(QStringLiteral("sim/root-lock.sh"))
                && scripts.contains(QStringLiteral("sim/board/VnQo/bin/_boardfile.sh")))
        << scripts.join(QLatin1Char(' ')).toStdString();
    QStringList around;
    for (const QString& script : scripts) {
        const QString text = fileText(sourceTree() + QLatin1Char('/') + script);
        for (const QString& line : linesMatching(text, madeByMktemp))
            around << script + QLatin1Char(':') + line;
        if (linesMatching(text, sourcesOwnProcesses).isEmpty() && script != QLatin1String("sim/own-processes.sh"))
            continue;
        for (const QString& line : linesMatching(text, trapOnExit)) {
            if (script != QLatin1String("sim/own-processes.sh") || !ownExitTrap.match(line.section(QStringLiteral(": "), 1)).hasMatch())
                around << script + QLatin1Char(':') + line;
        }
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QLatin1Char('\n')).toStdString();
}

// The header of sim/own-processes.sh names every script that sources it, and no other: a reader of
// the file sees who takes its rules (it named four of eight).
TEST(ScriptFiles, TheHeaderOfOwnProcessesNamesEveryScriptThatSourcesIt)
{
    QSet<QString> sourcing;
    for (const QString& script : shellScripts()) {
        if (!linesMatching(fileText(sourceTree() + QLatin1Char('/') + script), sourcesOwnProcesses).isEmpty())
            sourcing << script;
    }
    EXPECT_TRUE(sourcing.contains(QStringLiteral("vq")) && sourcing.contains(QStringLiteral("scripts/build-tree.sh")))
        << QStringList(sourcing.values()).join(QLatin1Char(' ')).toStdString();

    QString header;
    for (const QString& line : fileText(sourceTree() + QStringLiteral("/sim/own-processes.sh")).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('#')))
            break;
        header += line.mid(1) + QLatin1Char(' ');
    }
    QSet<QString> named;
    const QRegularExpression script(QStringLiteral(R"re((?<![\w/.-])(vq|(sim|scripts)/[\w/.-]+\.sh)(?![\w/-]))re"));
    for (auto it = script.globalMatch(header); it.hasNext();)
        named << it.next().captured(1);
    QStringList unnamed = QStringList(QSet<QString>(sourcing).subtract(named).values());
    QStringList notSourcing = QStringList(QSet<QString>(named).subtract(sourcing).values());
    unnamed.sort();
    notSourcing.sort();
    EXPECT_TRUE(unnamed.isEmpty()) << "source it, unnamed: " << unnamed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(notSourcing.isEmpty()) << "named, not sourcing it: " << notSourcing.join(QLatin1Char(' ')).toStdString();
}

}  // namespace vq_script_files_test
}  // namespace vnq::test
