#pragma once

#include <QString>
#include <QVector>

// The simple commands of a shell script, as far as a scan of the checkout's scripts needs them:
// each command's words and redirections as they are written, the commands run inside a word
// ($(...), <(...), "$(...)") as commands of their own. Comments, here documents, arithmetic and
// the insides of quotes and ${...} are no commands; in [[ ... ]] a < or > compares.
namespace shellcommands {

struct Word {
    QString text;  // as written, quotes and expansions included
    int offset;    // of its first character in the script
};

struct Redirection {
    QString op;   // "<", ">>", "<<<", "<&", ...; a descriptor before it is left out
    Word target;  // the file, descriptor, here document's end or here string
};

struct Command {
    QVector<Word> words;
    QVector<Redirection> redirections;
};

QVector<Command> commandsOf(const QString& script);

// The 0-based line of an offset of the script.
int lineAt(const QString& script, int offset);

}  // namespace shellcommands
