/*
 * Gives tests a temporary board root with /dev and /var/log, where they write the simulated RTC
 * file and system-clock log, and runs a built tool as a child process against that root. run
 * passes the root, the time zone and an optional simulated start time through the environment. It
 * waits up to 15 s and collects output, errors, elapsed time and exit code into a ToolRun. A test
 * writes the files, calls run, and then reads the files back to see what the tool changed.
 */
#include "simclockboard.h"

#include "treepaths.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace vnq::test {

namespace {
// Both paths are relative to the board root and are resolved through m_root.path before any file
// access.
const char kRtc[] = "/dev/rtc0";
const char kSystemClockLog[] = "/var/log/sim-systime.log";
}  // namespace

SimClockBoard::SimClockBoard()
{
    // Creating both folders up front lets setRtc and setSystemClockLog write without making
    // parents first.
    m_root.makeDir(QStringLiteral("/dev"));
    m_root.makeDir(QStringLiteral("/var/log"));
}

QString SimClockBoard::seconds(qint64 us)
{
    // Whole seconds, then the remainder zero-padded to six digits: 1000400000 gives "1000.400000"
    // and 5 gives "0.000005".
    return QString::asprintf("%lld.%06lld", us / 1000000, us % 1000000);
}

void SimClockBoard::setRtc(const QByteArray& lines) const
{
    m_root.writeFile(kRtc, lines);
}

void SimClockBoard::removeRtc() const
{
    // Deleting the file lets a test run the tool with no RTC present; removal of an absent file is
    // ignored.
    QFile::remove(m_root.path(kRtc));
}

QMap<QString, QString> SimClockBoard::rtcState() const
{
    QMap<QString, QString> state;
    // Each line is whitespace-collapsed and kept only if it splits into exactly two fields. A
    // repeated key keeps its last value, and an empty or missing file gives an empty map.
    for (const QByteArray& line : m_root.readFile(kRtc).split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 2)
            state.insert(QString::fromLatin1(parts[0]), QString::fromLatin1(parts[1]));
    }
    return state;
}

void SimClockBoard::setSystemClockLog(const QByteArray& lines) const
{
    m_root.writeFile(kSystemClockLog, lines);
}

QByteArray SimClockBoard::systemClockLog() const
{
    return m_root.readFile(kSystemClockLog);
}

QString SimClockBoard::rtcFile() const
{
    return m_root.path(kRtc);
}

QString SimClockBoard::systemClockLogFile() const
{
    return m_root.path(kSystemClockLog);
}

ToolRun SimClockBoard::run(const char* program, const QStringList& args, qint64 worldUs,
                           const QString& tz) const
{
    ToolRun result;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a board root the tools would use the host's RTC and clock.
    if (!m_root.isValid() || m_root.root().isEmpty()) {
        // The test is marked failed but carries on; the returned ToolRun keeps its status of
        // -1000.
        ADD_FAILURE() << "no board root";
        return result;
    }
    env.insert(QStringLiteral("VNQ_ROOT"), m_root.root());
    env.insert(QStringLiteral("TZ"), tz);
    // When no simulated time is wanted, the variable is removed so a value inherited from the
    // test's own environment cannot reach the tool.
    if (worldUs >= 0)
        env.insert(QStringLiteral("VNQ_SIM_TIME"), seconds(worldUs));
    else
        env.remove(QStringLiteral("VNQ_SIM_TIME"));

    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(vnq::test::builtFile(program), args);
    // After the 15 s limit the child is killed and reaped before returning, and status stays
    // -1000.
    if (!process.waitForFinished(15000)) {
        ADD_FAILURE() << program << " did not finish";
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.elapsedMs = timer.elapsed();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // A crashed child leaves status at -1000, which no real exit code can produce.
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

}  // namespace vnq::test
