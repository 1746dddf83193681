#include "programrun.h"

#include <QProcess>

namespace vnq::test {

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment, int msAtMost)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun ran;
    ran.ended = process.waitForFinished(msAtMost);
    if (!ran.ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    ran.status = ran.ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.output = QString::fromUtf8(process.readAllStandardOutput());
    ran.said = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

}  // namespace vnq::test
