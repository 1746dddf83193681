#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace vnq {

// The terminal's side of the rule for the files it writes on the board (vnq_boardfile.h): no
// write follows a link. Both take a file as boardPath() gives it.

// Writes content as the whole new file: a new file renamed into place, which replaces a link
// at the path rather than writing through it. False (with the reason in *error) when it failed.
bool replaceFile(const QString& file, const QByteArray& content, QString* error = nullptr);

// Opens file for appending without following a link: a link there is refused. False (with the
// reason in *error) when it failed; file is then closed.
bool openForAppending(QFile* file, QString* error = nullptr);

}  // namespace vnq
