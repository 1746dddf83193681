#pragma once

#include <QString>

#include <cerrno>

// File steps that are on storage when they return, done through vnq::fileCalls(). Each returns
// 0 on success or the errno of the call that failed.
namespace vnq {

// Removes a file; a file that is not there counts as removed. Not synced: a later
// syncDirectoryOf of the same directory makes the removal durable.
int removeFileIfPresent(const QString& path);

// Flushes the directory that holds path, so its created, removed and renamed entries survive
// a power loss.
int syncDirectoryOf(const QString& path);

// Copies from into the new file to (EEXIST when anything stands there), syncs the copy and then
// its directory.
int copyFileDurably(const QString& from, const QString& to);

// Renames from over to (both in the same directory). Not synced: a later syncDirectoryOf of the
// directory makes it durable.
int renameFile(const QString& from, const QString& to);

// Makes a new, empty file beside file, named as the board's file rule names a replacement's
// (vnq_replacement_name(): a leftover once this process ended), by one exclusive open that follows
// no link, and gives its name and a descriptor open for writing, which the caller ends with
// closeSynced(). Not synced: its name is durable with the rename that gives it its place.
int makeReplacementFile(const QString& file, QString* made, int* descriptor);

// Gives the file open at descriptor the owner and group of the file at of, then its mode (its
// permission bits), each where it differs: a file that takes another's place keeps what it had.
// Returns 0, or the errno of the step that failed (EPERM where the process may not give that
// owner), with *step naming it: "owner" or "mode".
int takeOwnerAndMode(int descriptor, const QString& of, QString* step);

// The same for the file at file, opened without following a link.
int takeOwnerAndModeOf(const QString& file, const QString& of, QString* step);

// Syncs the file open at descriptor and closes it, whatever the sync gave.
int closeSynced(int descriptor);

// The errno of a step that the file system takes in none of the ways there are to it.
constexpr int stepRefused = EOPNOTSUPP;

// Renames from to to where nothing stands at to (EEXIST else), both in the same directory: by a
// rename that replaces nothing (RENAME_NOREPLACE), or where the file system takes no such flag
// (the Linux NFS client), by a second name, a link, and the first one's removal. Where it takes
// no link either, stepRefused. Not synced: a later syncDirectoryOf of the directory makes it
// durable.
int renameOverNothing(const QString& from, const QString& to);

// Puts the new file fresh in the place of the file at target, both in the same directory, so
// that the old file stays whole at a known name, *old, until fresh stands at target: in one swap
// of the two names (RENAME_EXCHANGE), the old file then at fresh's name; or where the file system
// takes no such flag (NFS, exFAT, vfat before Linux 6.0), by two renames, the old file's to a
// name that says it is kept (vnq_kept_name()), then fresh's to target. A stop between the two
// leaves nothing at target and the old file kept, which putBackKeptStores() (storefolder.h) puts
// back. A rename that fails leaves both as they were, the old file put back at target. Not
// synced: a later syncDirectoryOf of the directory makes it durable.
int swapIntoPlace(const QString& fresh, const QString& target, QString* old);

}  // namespace vnq
