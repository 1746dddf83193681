#pragma once

#include <QtGlobal>

#include <ostream>

namespace vnq::test {

// A store that cannot write what a download brought, as on a full or failing file system, or
// cannot read the stamps it holds. The fault hits only the files it names (the user master's reload copy, master.temp.db, the
// settings, setting.db, or the stamps, dakoku.db, each with its journal) and comes through the two ways the store
// writes: SQLite's own file layer (a wrapping VFS, made the default) and the store's own file
// steps (vnq::FileCalls). Everything else passes through, and so does everything while no
// fault is set.
namespace fullstore {

enum class Fault {
    None,
    CopyFull,      // the copy of the empty master meets a full disk (ENOSPC)
    RowsFull,      // the disk runs full while the users go in, after the copy took some room
    ReplaceFails,  // the filled copy cannot be moved over master.db (EIO)
    SettingsFull,  // setting.db meets a full disk: every write to it or its journal fails
    StampsFull,    // dakoku.db meets a full disk: every write to it or its journal fails
    StampsUnreadable,  // dakoku.db cannot be read: every read of it or its journal fails (EIO)
    SettingsUnreadable,  // setting.db cannot be read: every read of it or its journal fails (EIO)
};

inline void PrintTo(Fault fault, std::ostream* out)
{
    const char* names[] = {"None",       "CopyFull",         "RowsFull",          "ReplaceFails",
                           "SettingsFull", "StampsFull", "StampsUnreadable", "SettingsUnreadable"};
    *out << names[int(fault)];
}

// Makes the VFS SQLite's default and installs the file-call table, with the fault for the
// writes from then on (RowsFull lets roomBytes of SQLite's writes to the copy through first);
// uninstall() puts the real ones back. Databases opened meanwhile stay usable.
void install(Fault fault, qint64 roomBytes = 0);
void uninstall();

// Changes the fault of the installed VFS and file calls from now on, on any thread: for a fault
// that comes at a given point of a run (the mock server's receipt of a request).
void strike(Fault fault);

// The fault for the time the scope lives.
class Scope {
public:
    explicit Scope(Fault fault, qint64 roomBytes = 0) { install(fault, roomBytes); }
    ~Scope() { uninstall(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

}  // namespace fullstore
}  // namespace vnq::test
