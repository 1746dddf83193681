#pragma once

#include <QByteArray>
#include <QString>

namespace vnq::test {

// Copies the file from into the new file to, with from's permissions, as QFile::copy() does but
// without syncing the copy to storage: QFile::copy() syncs each one, which a busy disk makes
// slow, and a test's own copies need not outlive a power loss. False when something stands at to
// already or a step failed.
bool copyUnsynced(const QString& from, const QString& to);

// Copies the files of the folder from (not its subfolders) into the folder to, made when it is
// not there, as copyUnsynced() copies each, and its links as links: a program stays a program,
// as `cp -a` leaves them.
bool copyFilesUnsynced(const QString& from, const QString& to);

// Writes the file at path with the content, unsynced, and where size is not -1 sets its size
// then: a size past the content adds NUL bytes the file system keeps sparse (a file of 8 GiB
// costs no disk). False when a step failed.
bool writeUnsynced(const QString& path, const QByteArray& content, qint64 size = -1);

}  // namespace vnq::test
