#pragma once

#include <QString>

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

// Syncs the file open at descriptor and closes it, whatever the sync gave.
int closeSynced(int descriptor);

// Renames from to to where nothing stands at to (EEXIST else), both in the same directory. Not
// synced: a later syncDirectoryOf of the directory makes it durable.
int renameOverNothing(const QString& from, const QString& to);

// Swaps the files at from and to in one step, both in the same directory, so that each name
// always holds one of them. A file system that cannot swap names refuses it (EINVAL). Not synced:
// a later syncDirectoryOf of the directory makes it durable.
int exchangeFiles(const QString& from, const QString& to);

}  // namespace vnq
