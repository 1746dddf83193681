// The developer's programs of the build (the tools, the simulated board's programs and the build's
// drawing tools) answer -h and --help with their usage (vnq_usage) and nothing else.
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Every program the build makes in the folders of the developer's programs, found in the build
// tree, so that a new one is held to the rule as soon as it is built. The board's clock tools
// (tools/rtc) keep the command lines of the board's own programs, as do the terminal, the display
// server and the card service, which live elsewhere.
QStringList developerPrograms()
{
    QStringList programs;
    for (const char* folder : {"tools", "sim", "assets"}) {
        QDirIterator it(vnq::test::builtFile(folder), QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QStringLiteral("/CMakeFiles/")) && !path.contains(QStringLiteral("/tools/rtc/")))
                programs << path;
        }
    }
    programs.sort();
    return programs;
}

// -h or --help as the first argument prints the program's usage on standard output, with status
// 0, and does nothing else: it says nothing on standard error, and writes nothing in its working
// folder or its board root, here both empty (a root that no board was laid out in, where a program
// that went on would refuse or write).
TEST(DeveloperPrograms, HelpPrintsTheUsageAndDoesNothingElse)
{
    const QStringList programs = developerPrograms();
    // The folders are the build's: a few programs known to be built there are found.
    for (const char* known : {"tools/sendcard", "tools/cloudreq", "sim/cloud/vnq_mock_cloud"})
        ASSERT_TRUE(programs.contains(vnq::test::builtFile(known))) << programs.join(QLatin1Char(' ')).toStdString();
    for (const QString& program : programs) {
        for (const QString& help : {QStringLiteral("-h"), QStringLiteral("--help")}) {
            const QString name = QFileInfo(program).fileName();
            SCOPED_TRACE((name + QLatin1Char(' ') + help).toStdString());
            QTemporaryDir folder, root;
            ASSERT_TRUE(folder.isValid() && root.isValid());
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VNQ_ROOT"), root.path());
            process.setProcessEnvironment(env);
            process.setWorkingDirectory(folder.path());
            process.start(program, {help});
            ASSERT_TRUE(process.waitForFinished(60000)) << "it did not end";
            const QString out = QString::fromUtf8(process.readAllStandardOutput());
            const QString err = QString::fromUtf8(process.readAllStandardError());
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
            const QString usage = QStringLiteral("usage: ") + name + QLatin1Char(' ');
            EXPECT_TRUE(out.startsWith(usage)) << out.toStdString();
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            for (const QTemporaryDir* untouched : {&folder, &root})
                EXPECT_TRUE(QDir(untouched->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                    << untouched->path().toStdString() << ": "
                    << QDir(untouched->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
        }
    }
}

}  // namespace
