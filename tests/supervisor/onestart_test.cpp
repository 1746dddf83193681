// Every process the supervisor starts is its child through its one start, startChild
// (childstart.h): with the signals at their default actions, its parent-death signal, only the
// descriptors asked for, and noted from the moment it exists. The guard, a fork of the supervisor
// itself, and the supervisor's run of the build's new supervisor in its own place (an exec, no
// new process) are the two others.
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace vnq::supervise {
namespace {

const QRegularExpression processStart(QStringLiteral(R"re(\b(fork|vfork|clone3?|posix_spawnp?|system|popen|exec[lv]p?e?)\s*\()re"));

// The lines of the text, "<line>: <text>", that start a process or run a program, but comments.
QStringList startsIn(const QString& text)
{
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
        if (processStart.match(code).hasMatch())
            found << QStringLiteral("%1: %2").arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

TEST(OneStart, TheScanFindsEachWayToStartAProcess)
{
    for (const char* line : {"const pid_t pid = fork();", "if (vfork() == 0)", "posix_spawnp(&pid, \"sh\", nullptr, nullptr, argv, envp);",
                             "std::system(\"rm -rf x\");", "FILE* out = popen(\"ls\", \"r\");", "execvp(argv[0], argv);",
                             "    execl(\"/bin/sh\", \"sh\", nullptr);"})
        EXPECT_EQ(startsIn(QString::fromLatin1(line)).size(), 1) << line;
    for (const char* line : {"// fork() the child", "const pid_t pid = startChild(launch, &error);", "forked = true;",
                             "context.saying.say(\"the system's own error\");"})
        EXPECT_TRUE(startsIn(QString::fromLatin1(line)).isEmpty()) << line;
}

TEST(OneStart, TheSupervisorStartsEveryProcessThroughItsOneStart)
{
    const QDir folder(QString::fromStdString(vnq::test::inSourceTree("tools/supervisor")));
    const QStringList sources = folder.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
    ASSERT_TRUE(sources.contains(QStringLiteral("boardrun.cpp")) && sources.contains(QStringLiteral("testrun.cpp"))) << sources.join(QLatin1Char(' ')).toStdString();
    const struct {
        const char* file;
        const char* line;
    } known[] = {
        {"childstart.cpp", "const pid_t pid = fork();"},
        {"childstart.cpp", "execve(candidate.c_str(), argv.data(), envp.data());"},
        {"guard.cpp", "const pid_t pid = fork();"},
        {"boardrun.cpp", "execve(built.c_str(), argv.data(), envp.data());"},
    };
    QStringList around;
    for (const QString& source : sources) {
        QFile file(folder.filePath(source));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << source.toStdString();
        for (const QString& start : startsIn(QString::fromUtf8(file.readAll()))) {
            bool excused = false;
            for (const auto& k : known)
                excused = excused || (source == QLatin1String(k.file) && start.endsWith(QLatin1String(k.line)));
            if (!excused)
                around << source + QLatin1Char(':') + start;
        }
    }
    EXPECT_TRUE(around.isEmpty()) << around.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace vnq::supervise
