#pragma once

#include <QByteArray>
#include <QString>

namespace vnq {

// How the 100-byte header of a database (held) differs from that of the shipped store (wanted),
// for the first field that differs; empty when every byte SQLite reads as a property of the file
// is the shipped store's. Those are every byte but the counters SQLite moves as it writes (the
// change counter, the page count, the free list's first page and length, the schema cookie, the
// version-valid-for number and the version of SQLite that wrote it last). A field is named as
// "its <field> is <held>, not <wanted>": "its page_size is 512, not 4096", "its write version is
// 3, not 1", "its header byte 80 is 1, not 0" for a byte of the space kept for later formats.
// A header that is not whole (shorter than 100 bytes) is none: "its header is cut short".
QString headerDifference(const QByteArray& held, const QByteArray& wanted);

}  // namespace vnq
