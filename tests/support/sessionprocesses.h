#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string>
#include <vector>

namespace vnq::test {

// What a look at a session reads of the kernel's table of processes: /proc on the machine
// (kernelProcesses()), a script in a test.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // The numbers of the processes a listing finds.
    virtual std::vector<qint64> listed() const = 0;
    // The number given to the newest process or thread, -1 where it cannot be told.
    virtual qint64 newestNumber() const = 0;
    // The numbers are given in turn below this limit, then again from the lowest.
    virtual qint64 numberLimit() const = 0;
    // "pid name" of that process while it is a live one of the session, empty otherwise.
    virtual QString liveMember(qint64 pid, qint64 session) const = 0;
    // Whether the number is a process's rather than a thread's of one.
    virtual bool isProcess(qint64 pid) const = 0;
};

const ProcessTable& kernelProcesses();

// The rounds of a look in which the session starts a process more before the look gives up: a
// session that starts one in every round never lets a look settle.
constexpr int kMostRoundsASessionStartsIn = 1000;

// The rounds of a look before it gives up whoever starts the processes: while other sessions start
// one in every round, the look never settles either. A round takes a look at each number given in
// the one before, so a machine that starts no process for a moment lets it settle long before.
constexpr int kMostRoundsOfALook = 100 * kMostRoundsASessionStartsIn;

// The processes of a session that have not ended, as "pid name" (an ended one that nobody has
// collected yet, a zombie, is left out, and so is one on its way out): every one alive as the look
// ends, also one that started while the look went on and whose parent ended meanwhile, and any seen
// alive that ended during it. A session seen empty has ended for good: only a process of the
// session starts another in it. A session that keeps starting processes through
// kMostRoundsASessionStartsIn rounds of the look, or a machine that does through
// kMostRoundsOfALook, fails the test, naming the processes the session started in the last of
// them, and gives those seen.
QStringList liveProcessesOf(qint64 session, const ProcessTable& table = kernelProcesses());

// The live processes of a session (liveProcessesOf), a line each: "pid name [what it waits in]
// arguments". Where a run is slow to end, it tells which part of its end the run had come to.
std::string describedProcessesOf(qint64 session);

}  // namespace vnq::test
