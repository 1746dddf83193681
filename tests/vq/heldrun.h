#pragma once

#include "runningboard.h"
#include "tempboardroot.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// `./vq run` held at one of the commands it runs, at a moment of the test's choosing, and what
// the run leaves once it has ended.
namespace vnq::test {

// A stand-in, first on PATH, for a command that ./vq runs: the first call whose arguments match
// the pattern (a shell case pattern of "$*", its blanks taken as they are) holds ./vq at that
// command until the test lets it go on, then runs the real command, as every other call does at
// once; or, held after its output, runs the real command first, closes its standard output, and
// ends with the real command's status once let go. A test holds ./vq so at a moment of its
// choosing, however fast or slow the machine is. The folder takes other stand-ins beside it
// (addStandIn).
class HeldCommand {
public:
    enum Hold { BeforeItRuns, AfterItsOutput };
    HeldCommand(const QString& command, const QString& pattern, Hold hold = BeforeItRuns);
    bool isReady() const { return ready; }
    // A shell script of that name in the folder.
    bool addStandIn(const QString& name, const QByteArray& script) const;
    // PATH with the stand-ins first.
    QByteArray path() const;
    bool reached() const;
    // Lets ./vq go on with the real command.
    void release() const;

private:
    QTemporaryDir bin;
    bool ready = false;
};

// A moment of the supervisor's own that a test holds ./vq run at (VNQ_TEST_HOLD_MOMENT, see
// tools/supervisor/testholds.h): the run comes to it, says so, and takes nothing until the test
// lets it go on, so that a signal sent meanwhile waits there as one that comes at that moment.
class HeldMoment {
public:
    explicit HeldMoment(const QString& moment);
    bool isReady() const { return folder.isValid(); }
    // The environment entry that holds a run there.
    QByteArray hold() const;
    bool reached() const;
    void release() const;

private:
    QString moment;
    QTemporaryDir folder;
};

// `./vq run` with these arguments on the root (its default one where empty) and display, held at
// that moment.
std::unique_ptr<RunningBoard> runHeldAt(const HeldMoment& held, const QString& root, const QStringList& args = {},
                                        const QString& display = QStringLiteral("stand-in"));

// `./vq run` with these arguments on the root, the stand-ins first on its PATH.
std::unique_ptr<RunningBoard> runBeside(const HeldCommand& held, const QString& root, const QStringList& args = {});

// Whether ./vq run has come to the held command or moment (however long a busy machine takes).
bool heldAtIt(RunningBoard& board, const HeldCommand& held);
bool heldAtIt(RunningBoard& board, const HeldMoment& held);

// Whether ./vq run has ended, with all it started before it did, and left nothing on the root:
// the root free, no record of the run, no socket, and ./vq pid naming no run.
::testing::AssertionResult endedLeavingNothing(const TempBoardRoot& root, RunningBoard& board);

}  // namespace vnq::test
