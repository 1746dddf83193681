#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QtGlobal>

#include <sys/types.h>

namespace vnq::test {

// A process the test has proven to be its own, held by a pidfd: the one way the tests send a
// signal (TestSignals.GoThroughOwnProcessAlone holds them to it). A pidfd stays bound to the
// process it was opened for: a signal through it reaches that process until it has been waited
// for, and none after, never another process that got its number since. Each way of taking one
// proves, while the process is known to be there, that it is the test's. One that cannot be taken
// fails the test, naming the process and why, and gives an OwnProcess that is not valid and
// signals nothing; a test that asks whether a process is its own takes it Quietly.
class OwnProcess {
public:
    enum IfNotOwn { FailTheTest, Quietly };

    OwnProcess() = default;
    ~OwnProcess();
    OwnProcess(OwnProcess&& other) noexcept;
    OwnProcess& operator=(OwnProcess&& other) noexcept;
    OwnProcess(const OwnProcess&) = delete;
    OwnProcess& operator=(const OwnProcess&) = delete;

    // A child of this test program: a QProcess's while it runs, one the test forked and has not
    // waited for.
    static OwnProcess child(qint64 pid, IfNotOwn ifNot = FailTheTest);
    // A child of a process of the test's own.
    static OwnProcess childOf(const OwnProcess& parent, qint64 pid, IfNotOwn ifNot = FailTheTest);
    // A process whose environment holds this test program's mark (markAsOwn): one the test
    // started with it, or one started by such a process in turn, also after it left the
    // session and its parent ended. (A process shows no environment for the moment it takes
    // to start a program: one that may be starting one is looked at again.)
    static OwnProcess marked(qint64 pid, IfNotOwn ifNot = FailTheTest);

    bool isValid() const { return fd >= 0; }
    pid_t pid() const { return number; }
    // Whether it has not been waited for yet (one that ended and is not collected yet counts).
    bool isThere() const;
    // Sends the signal to the process; false when it has been waited for, or is not valid.
    bool signal(int signal) const;
    // Sends the signal to the process group this process leads (a session's leader leads one,
    // so does a shell's job), also after it ended while a member of the group lives; false when
    // there is no such group. (On a kernel older than 6.9, a group whose leader has ended only
    // while a member of it is marked as the test's own.)
    bool signalGroup(int signal) const;

private:
    OwnProcess(int fd, pid_t number)
        : fd(fd)
        , number(number)
    {
    }
    template <typename IsOurs>
    static OwnProcess proven(qint64 pid, IfNotOwn ifNot, const char* way, IsOurs isOurs);

    int fd = -1;
    pid_t number = 0;
};

// How a failure names a process: its command line, its arguments apart by spaces, or "no such
// process".
QByteArray commandLineOf(qint64 pid);

// Marks the environment of a process the test starts as the test's own (OwnProcess::marked):
// an entry whose value no other program has, one per test program.
void markAsOwn(QProcessEnvironment& environment);

}  // namespace vnq::test
