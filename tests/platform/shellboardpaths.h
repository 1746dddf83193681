#pragma once

#include "shellcommands.h"

#include <QString>
#include <QVector>

// Which words of a set of shell scripts name a path under the board root: a word that begins with
// the root ($VNQ_ROOT, or $root as the stand-ins and the layout call it), with a variable the
// script set to such a path (log="$VNQ_ROOT/var/log/x", for file in "$root/dev/fb0" ...), or
// with a parameter of a shell function that some command of the set calls with such a path. The
// scripts are read together, since one sources another's functions. A word may carry its path
// after an option's = (--file=..., if=...).
namespace shellboardpaths {

struct Script {
    QString file;  // relative to the checkout
    QString text;
};

// One simple command, with what it runs and which of its words name a board path.
struct BoardCommand {
    shellcommands::Command command;
    // The word it runs, past the variables set for it, the shell's keywords and the commands that
    // run the next (exec, env, setpriv, ...); an array's first element where it runs one
    // ("${copy[@]}"); the command a shell function runs for its caller where it runs one
    // (run_program ./VantroQo). Empty for a command of assignments alone, and for one that runs
    // what its function's caller gives it ("$@"), which that caller is held to.
    QString name;
    int nameAt;             // the index of that word in command.words; words.size() when none
    bool function;          // name is a shell function of the set, whose body is held to it
    bool projectsOwn;       // name is one of the project's own programs: one the build made or the
                            // checkout holds ($build/..., $here/..., ./...), or one installed in the
                            // board root (the stand-ins, <board root>/sim/tools/...)
    QVector<bool> onBoard;  // for each word: whether it names a path under the board root
};

// The commands of each script, in the order of scripts.
QVector<QVector<BoardCommand>> commandsOf(const QVector<Script>& scripts);

}  // namespace shellboardpaths
