#pragma once

#include "filestates.h"

#include <QString>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vnq::test {

// Crash points of one operation, the way SQLite tests itself. A wrapping VFS (registered as
// SQLite's default) and a wrapping vnq::FileCalls table see every write, sync, truncate,
// rename (a swap of two names too), link and unlink of the process, and the sync of a folder
// after a removal; each such call made under the watched directory is a point where the process
// may be stopped, or the call fail. A Recording runs the operation once in a forked child, which
// notes before each point what a stop there would leave in the directory: under Kill its files
// as they are; under PowerLoss what a power cut would leave, every file as of its last sync
// (empty if never synced) and the directory's entries as of its last directory sync. Under Fail
// the operation runs once for each point, in a child of its own, and the call at that point
// fails with EIO, as SQLite's unix layer says it (a folder's sync after a removal: the file
// removed, and SQLITE_IOERR_DIR_FSYNC). Once installed, syncs reach only this model, never the
// disk, so a sweep costs no real flushes.
namespace crashdisk {

enum class Mode { Kill, PowerLoss, Fail };

// How GoogleTest names a mode (in test listings and failure messages).
inline const char* nameOf(Mode mode)
{
    return mode == Mode::Kill ? "Kill" : mode == Mode::PowerLoss ? "PowerLoss" : "Fail";
}

inline void PrintTo(Mode mode, std::ostream* out)
{
    *out << nameOf(mode);
}

enum class Outcome {
    Stopped,       // stopped at the point (the operation did not return)
    Acknowledged,  // the operation returned true after its last point (under PowerLoss,
                   // the power is cut right after it returned)
    Refused,       // the operation returned false
    Broken,        // the child ended some other way
};

// The file system's refusals the sweep's file calls make, as some file systems make them: flags
// of renameat2 refused with EINVAL (the Linux NFS client takes none; exFAT takes RENAME_NOREPLACE
// but not RENAME_EXCHANGE), and hard links refused with EPERM (vfat, exFAT). Set before a sweep
// (its children take them); none by default.
struct Refusals {
    unsigned renameFlags = 0;
    bool links = false;
};
void refuse(const Refusals& refusals);

// Registers the wrapping VFS and file-call table; call before any database is opened.
void install();

// The most points a recording takes: an operation with more is taken for one that does not end.
constexpr int MostPoints = 10000;

// One run of op under Kill or PowerLoss, in a forked child so that it leaves this process as it
// was. The files of
// dir at each point are kept here. A recording that does not hold a state for every point the
// child counted (a state it could not write whole, or could not read back, or an operation past
// MostPoints) fails the test, saying why, and holds no point.
class Recording {
public:
    Recording(const QString& dir, Mode mode, const std::function<bool()>& op);

    // Whether it holds the state of every point op came to.
    bool whole() const { return m_failure.empty(); }
    // The points op came to (its counted calls, numbered from 1) before it ended.
    int points() const;
    // How op ended after its last point: Acknowledged, Refused or Broken.
    Outcome outcome() const;
    // Puts into dir the files a stop at point (1 .. points()) leaves, or for points() + 1
    // the files op's end left (under PowerLoss, cut right after op returned).
    void put(int point) const;

private:
    std::string m_dir;
    std::vector<Files> m_states;  // one per point, then the end
    Outcome m_outcome = Outcome::Broken;
    std::string m_failure;
};

// Records op once (restore puts the files back first), then for each point 1, 2, ... puts
// the files a stop there leaves into dir and calls check(Stopped, point); after the last
// point, puts what op's end left and calls check with how op ended. Ends at the first
// failure of the test, and checks nothing when the recording is not whole. Under Fail, counts
// op's points once, then for each point runs op again (restore first) with that point's call
// failing, and calls check with how op ended (Acknowledged or Refused) on the files it left.
void sweep(const QString& dir, Mode mode, const std::function<void()>& restore, const std::function<bool()>& op,
           const std::function<void(Outcome, int)>& check);

// Keeps the regular files of dir, and puts them back.
class Snapshot {
public:
    explicit Snapshot(const QString& dir);
    void restore() const;

private:
    std::string m_dir;
    Files m_files;
};

}  // namespace crashdisk
}  // namespace vnq::test
