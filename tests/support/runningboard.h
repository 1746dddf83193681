#pragma once

#include "ownprocess.h"
#include "runbounds.h"
#include "sessionprocesses.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <string>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

// `./vq run` started by a test, and what the test sees of a run from outside: the processes of
// its session and the lock it holds on the board root.
namespace vnq::test {

// A process that is the leader of a session of its own from before it runs its program, so a
// signal to that session reaches it and all it starts, however soon after the start it is sent.
// It takes the signals that end a program as a shell with job control starts one: a shell that
// starts its program with SIGINT ignored cannot catch it (nor can this test program, when its
// own caller ignored it).
class SessionProcess : public QProcess {
protected:
    void setupChildProcess() override
    {
        ::setsid();
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            ::signal(signal, SIG_DFL);
    }
};

// A process in a session of its own (SessionProcess) that holds SIGINT, SIGTERM and SIGHUP
// blocked: one sent to it stays pending (signalPending), so that a test sees at once whether one
// was sent, however busy the machine, not whether the process has ended after a while.
class SignalHoldingProcess : public SessionProcess {
protected:
    void setupChildProcess() override
    {
        SessionProcess::setupChildProcess();
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        ::sigprocmask(SIG_BLOCK, &held, nullptr);
    }
};

// Whether the signal was sent to that process and waits to be taken (for good, where the process
// holds it blocked).
bool signalPending(qint64 pid, int signal);

// How a test starts ./vq run: in a session of its own, as a shell with job control starts a
// program, or as a script starts it in the background (with SIGINT and SIGQUIT ignored, as a
// shell without job control starts a job), in a session of its own too (setsid).
enum class RunStart { InASession, InTheBackgroundOfAScript };

// `./vq run` in a session of its own, so the terminal and its helpers end together when the
// object goes. What vq prints goes to a file, readable while it runs.
class RunningBoard {
public:
    // Starts ./vq run with these arguments (an edition) on the root (relative to the source
    // tree or absolute) with the display server of the build, or with the display named.
    explicit RunningBoard(const QString& root, const QStringList& args = {}, const QString& display = QString(),
                          RunStart start = RunStart::InASession);
    ~RunningBoard() { stop(); }

    bool started() const { return session > 0; }
    // The process id of ./vq run, which also names its session.
    qint64 pid() const { return session; }
    // Whether ./vq run has ended (it only ends by itself when it fails).
    bool ended() { return vq.state() == QProcess::NotRunning || vq.waitForFinished(0); }
    // Its exit status once it has ended, -1 before or after a signal.
    int exitStatus() { return ended() && vq.exitStatus() == QProcess::NormalExit ? vq.exitCode() : -1; }
    // Ends vq and everything it started: with SIGTERM as Ctrl-C would, with SIGKILL leaving
    // whatever vq would have cleaned up. Returns once vq has ended, within the bounds vq keeps to
    // as it ends (each program, the pause, the step and the guard of the steps 8 to 10 s, the root's
    // lock 5 s; a minute in all), however busy the machine: what vq said last is there then.
    void stop(int signal = SIGTERM);
    // The signal to ./vq run alone, as from another shell; to its process group (all it
    // started, but what left the group), also after vq itself has ended.
    bool signal(int signal) const { return leader.signal(signal); }
    bool signalGroup(int signal) const { return leader.signalGroup(signal); }
    std::string output() const;
    // All that ./vq run has printed so far, the terminal's log lines among vq's own.
    QString printed() const;
    // Waits up to 30 s for ./vq run to end by itself (a refusal) and gives its output.
    QString refusal();

private:
    QTemporaryDir outputDir;
    SessionProcess vq;
    // ./vq run, and the script that started it in the background.
    OwnProcess leader, script;
    qint64 session = 0;
};

// Waits for the terminal's card socket (the first ./vq run of a tree builds first) and for the
// card service, which polls once the terminal has written its start gate at its settings load.
// A failure shows what vq printed and the ends of the board's logs.
::testing::AssertionResult boardIsUp(const QString& root, RunningBoard& board);

// The pid of the program of that name among "pid name" entries, 0 when none.
pid_t pidNamed(const QStringList& processes, const QString& name);

// The pid of a live process of the session that runs the program of that file name itself (its
// first argument is the program, or a shell's script of that name is), 0 when none.
pid_t pidRunning(qint64 session, const QString& program);

// Whether no run holds the board root: ./vq run locks the root's folder while it or anything
// it started lives. The look is vq's own, lock_held of sim/root-lock.sh, which takes no lock.
bool rootIsFree(const QString& root);

// The processes ("pid group name") that hold the board root's lock, the run's: lock_holders of
// sim/root-lock.sh.
QStringList rootHolders(const QString& root);

}  // namespace vnq::test
