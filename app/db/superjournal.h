#pragma once

#include <QByteArray>

namespace vnq {

// The super-journal a rollback journal names at its end, as SQLite reads it before it rolls a
// hot journal back: the journal's magic in its last 8 bytes, before them a checksum and the
// name's length, and the name before those. The checksum is not held to, nor SQLite's bound on
// the length, so a name SQLite would pass over is found too. name is set to the name (empty when
// the journal names none). Returns 0, or the errno of a read of journal that failed.
int superJournalNamedBy(int journal, QByteArray* name);

}  // namespace vnq
