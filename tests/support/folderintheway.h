#pragma once

#include "programrun.h"

#include <QString>
#include <QTemporaryDir>

#include <ostream>

namespace vnq::test {

class TempBoardRoot;

// What a test puts in a board root where a program makes a folder it writes in: a link to a
// folder outside the root, a link to a folder not there (which a folder made through it would
// make outside), or a file.
enum class InTheWay { Link, DanglingLink, File };

// A row of a table of what stands in the way of a program's folders.
struct FolderInTheWay {
    const char* name;
    const char* at;  // the board path of what stands in the way
    InTheWay what;
    const char* said;  // the program's refusal, after "<program>: <root>"
};

inline void PrintTo(const FolderInTheWay& row, std::ostream* os)
{
    *os << row.name;
}

// What the row says stands in the way, put in the board root, beside a folder outside the root
// (holding a file of its own), for the life of the object: what both held once it was put.
class PlacedInTheWay {
public:
    PlacedInTheWay(const TempBoardRoot& board, const FolderInTheWay& row);

    bool placed() const { return isPlaced; }

    // The program ended by itself at once with status 1, printing nothing but the refusal the
    // row says on standard error; nothing changed outside the root, nor in it.
    void expectRefusedAtStart(const ProgramRun& run, const QString& program) const;

private:
    const TempBoardRoot& board;
    const FolderInTheWay& row;
    QTemporaryDir outside{QStringLiteral("/tmp/vnq-outside-XXXXXX")};
    bool isPlaced = false;
    QString outsideBefore;
    QString rootBefore;
};

}  // namespace vnq::test
