// The end of a run's processes: SIGTERM, SIGKILL to what is left once the wait for SIGTERM is
// over, and a bound on the wait for SIGKILL, on a table of processes and a clock of the test's own.
#include "sweep.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace vnq::supervise {
namespace {

// A process of the fake table: how it takes each signal.
struct FakeProcess {
    FakeProcess() = default;
    explicit FakeProcess(const ProcessEntry& entry)
        : entry(entry)
    {
    }
    ProcessEntry entry;
    bool endsOnTerm = true;
    bool endsOnKill = true;
    // A process it leaves behind as it ends, which its parent's end gives to the supervisor.
    std::vector<ProcessEntry> leavesBehind;
    std::vector<int> got;
};

constexpr pid_t kSupervisor = 100;

ProcessEntry entry(pid_t pid, pid_t parent, const char* name, unsigned long long start = 7)
{
    ProcessEntry e;
    e.pid = pid;
    e.parent = parent;
    e.state = 'S';
    e.start = start;
    e.name = name;
    return e;
}

class FakeTable : public ProcessTable {
public:
    std::vector<ProcessEntry> list() const override
    {
        std::vector<ProcessEntry> listed = {entry(kSupervisor, 1, "vnq_supervisor")};
        for (const auto& [pid, process] : processes)
            listed.push_back(process.entry);
        return listed;
    }
    bool signal(const ProcessEntry& process, int signal) override
    {
        auto found = processes.find(process.pid);
        if (found == processes.end() || found->second.entry.start != process.start)
            return false;
        FakeProcess& p = found->second;
        p.got.push_back(signal);
        received[p.entry.named()].push_back(signal);
        if ((signal == SIGTERM && p.endsOnTerm) || (signal == SIGKILL && p.endsOnKill)) {
            const std::vector<ProcessEntry> left = p.leavesBehind;
            processes.erase(found);
            for (ProcessEntry orphan : left) {
                orphan.parent = kSupervisor;
                processes[orphan.pid] = FakeProcess{orphan};
            }
        }
        return true;
    }
    void add(const FakeProcess& process) { processes[process.entry.pid] = process; }

    std::map<pid_t, FakeProcess> processes;
    std::map<std::string, std::vector<int>> received;
};

class FakePauser : public Pauser {
public:
    long long nowMs() const override { return now; }
    void pause(int ms) override { now += ms; }
    long long now = 5000;
};

// Each row: the processes under the supervisor and how they take signals, what each gets, what
// is named as left, and how long the end takes on the test's clock.
TEST(EndProcesses, EachProcessGetsSigtermThenSigkillOnceAndWhatOutlivesBothIsNamed)
{
    struct Case {
        const char* what;
        std::vector<FakeProcess> processes;
        std::map<std::string, std::vector<int>> received;
        std::vector<std::string> left;
        long long atMostMs;
    };
    FakeProcess stubborn{entry(201, kSupervisor, "stubborn")};
    stubborn.endsOnTerm = false;
    FakeProcess asleep{entry(202, kSupervisor, "asleep")};
    asleep.endsOnTerm = false;
    asleep.endsOnKill = false;
    FakeProcess parent{entry(203, kSupervisor, "parent")};
    parent.leavesBehind = {entry(204, 203, "orphan")};
    const Case cases[] = {
        {"nothing to end", {}, {}, {}, 0},
        {"ends on SIGTERM", {FakeProcess{entry(200, kSupervisor, "polite")}}, {{"200 polite", {SIGTERM}}}, {}, 100},
        {"a grandchild too", {FakeProcess{entry(200, kSupervisor, "polite")}, FakeProcess{entry(205, 200, "deep")}},
         {{"200 polite", {SIGTERM}}, {"205 deep", {SIGTERM}}}, {}, 100},
        {"ends on SIGKILL only", {stubborn}, {{"201 stubborn", {SIGTERM, SIGKILL}}}, {}, 5100},
        {"what it left as it ended gets its own", {parent},
         {{"203 parent", {SIGTERM}}, {"204 orphan", {SIGTERM}}}, {}, 200},
        {"outlives SIGKILL", {asleep, FakeProcess{entry(200, kSupervisor, "polite")}},
         {{"202 asleep", {SIGTERM, SIGKILL}}, {"200 polite", {SIGTERM}}}, {"202 asleep"}, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTable table;
        for (const FakeProcess& process : c.processes)
            table.add(process);
        FakePauser clock;
        const long long start = clock.now;
        EXPECT_EQ(endProcesses(table, clock, everyDescendant(kSupervisor)), c.left);
        EXPECT_EQ(table.received, c.received);
        EXPECT_LE(clock.now - start, c.atMostMs);
    }
}

// The selections: what the supervisor spares (its guard, and anything under it) gets nothing, and
// a process is that process only while its number and start are the ones noted.
TEST(EndProcesses, TheSparedAndAProcessWhoseNumberAnotherTookGetNothing)
{
    FakeTable table;
    table.add(FakeProcess{entry(300, kSupervisor, "guard")});
    table.add(FakeProcess{entry(301, kSupervisor, "program")});
    table.add(FakeProcess{entry(302, 300, "under the guard")});
    FakePauser clock;
    EXPECT_TRUE(endProcesses(table, clock, everyDescendant(kSupervisor, {300})).empty());
    EXPECT_EQ(table.received, (std::map<std::string, std::vector<int>>{{"301 program", {SIGTERM}}}));

    // The terminal as noted, and a stranger that took its number since.
    FakeTable strangers;
    strangers.add(FakeProcess{entry(400, kSupervisor, "stranger", 99)});
    EXPECT_TRUE(endProcesses(strangers, clock, theProcess(entry(400, kSupervisor, "VantroQo", 7))).empty());
    EXPECT_TRUE(strangers.received.empty());
}

}  // namespace
}  // namespace vnq::supervise
