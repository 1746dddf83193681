#pragma once

#include "context.h"
#include "saying.h"

#include <string>
#include <vector>

#include <sys/types.h>

struct vnq_board_root;

namespace vnq::supervise {

// The hold of a board root by a run: one terminal per board root. The root's folder itself is
// locked (flock) on descriptor 8 for as long as the run or anything it started lives (the
// programs inherit it; the kernel lets the lock go when the last of them ends, however it ended),
// so no file removed or replaced under the root frees it. Who holds it is recorded in
// <root>/sim/vq-run.holder, "<what holds it>, pid <pid>, since <time>", which ./vq pid, card, set
// and cloud read (sim/root-lock.sh): the record is taken only for a process that holds the lock
// and runs this checkout's vq, and goes as the run ends.
class RootHold {
public:
    RootHold(Context& context, const vnq_board_root& taken);

    // Makes the root where it is not there, and takes its lock. A root held already is refused,
    // with status 2, naming what holds it: the run or the cloud request recorded, or the programs
    // that outlived their run, with how to end them. Where the record names no live holder, the
    // lock is waited for up to 5 s first: the programs of a run killed outright end by themselves.
    Refused hold();
    bool isHeld() const { return held; }

    // Takes over the lock and the record of the supervisor this one runs in place of: its lock is
    // the one descriptor 8 carries on, passed on through the exec (passOn(); keep() takes that back
    // where the exec failed).
    Refused adopt();
    void passOn() const;
    void keep() const;

    // Records what holds the root ("./vq run -Cloud"), made anew: a link in its place is replaced.
    Refused record(const std::string& what);
    // Removes the record where it names this run; anything else at its place is left as it is.
    void dropRecord();

    // Lets the root go and waits up to 5 s for what else holds it to let it go too. Returns what
    // still holds it then ("1234 VantroQo, ..."; "a process vq cannot see" where no look finds
    // it), empty where the root is free.
    std::string release();

private:
    bool tryLock();
    Refusal refusalOfTheHolder();

    Context& context;
    const vnq_board_root& taken;
    std::string root;
    bool held = false;
    bool recorded = false;
};

// Whether that process holds this board root as a ./vq run or ./vq cloud of the checkout does
// (its descriptor 8 on the root, and this checkout's vq with run or cloud among its arguments).
bool holdsRoot(const Context& context, pid_t pid, const std::string& root);

// A process that holds a folder's lock, as the look names it ("pid group name").
struct LockHolder {
    std::string pid;
    std::string group;
    std::string name;
};

// Each process that holds the folder's lock, by the one look at a lock (lock_holders of
// sim/root-lock.sh), in a bash of its own.
std::vector<LockHolder> lockHolders(Context& context, const std::string& folder);

// Whether a lock is held on the folder, by the same look (lock_held).
bool lockHeld(Context& context, const std::string& folder);

}  // namespace vnq::supervise
