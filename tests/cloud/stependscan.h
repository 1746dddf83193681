#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The source check of what the compiler cannot see of the step-end rule of both cloud clients
// (CloudAPI and MeridAPI). What ends a step is private to each client's ending piece, and an
// answer handler returns what only that piece makes (tests/cloudreq/stepend_compile_test.cpp);
// the scan finds, in the member functions of a client, the rest: an end signal emitted with a
// key made by {}, the ending piece's chain ends, hand-on and upload reset called from beside the
// few functions whose job they are, a step's end text shown or a shown text picked beside the
// ending piece, a step's end dropped on purpose, a conditional used as a statement (which drops
// the ends on both its branches, unseen by the compiler), and a step that decides, stores and
// decides again; and, in the whole of a source, an end signal named in a string (literals
// written next to each other as the one the compiler joins them into), which emits it beside
// its key.
namespace stependscan {

// A member function: its name and its body (from its opening brace to the matching one),
// comments removed; code is the same with the contents of string and character literals
// blanked, position for position.
struct Function {
    QString name;
    QString text;
    QString code;
};

// The member functions of the class defined in a source text.
QList<Function> memberFunctions(const QString& className, const QString& source);

struct Finding {
    QString function;
    QString what;
};

// Every way around the rule in the functions of the client named by className ("CloudAPI" or
// "MeridAPI").
QList<Finding> scan(const QString& className, const QList<Function>& functions);

// The functions the scan's rules name as the ones allowed what they guard: each must be a
// member function of the client, or its rule guards nothing.
QStringList allowedFunctions(const QString& className);

// Every end signal of either client that a source names in a string literal (joined with the
// literals written next to it), or in a macro that makes one (SIGNAL, SLOT, METHOD); the
// finding's function is its line.
QList<Finding> namedEndSignals(const QString& source);

QString describe(const Finding& finding);

}  // namespace stependscan
