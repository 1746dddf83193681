#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vnq::test {

// How a program the test ran ended.
struct ProgramRun {
    bool ended = false;  // within the time given; else it was killed
    int status = -1;     // its exit status; -1 when it did not end by itself
    QString output;      // standard output
    QString said;        // standard error
};

// Runs program with arguments in environment, for msAtMost at the most.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int msAtMost = 20000);

}  // namespace vnq::test
