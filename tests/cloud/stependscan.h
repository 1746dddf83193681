#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The source check of the step-end rule of both cloud clients (CloudAPI and MeridAPI). Each
// client ends its steps through a few functions of its own (endStep and its neighbours), which
// take the code, the text and the cascade from stepend's verdict. The scan finds, in the
// member functions of a client, each way around them: another function that hands a code to
// the cascade, sets the code a request reports, emits an end signal, ends the chain or the
// mode, sets the upload's failure code, shows or picks a step's end text, or decides, stores
// and decides again; and an answer handler that can leave without ending its step through
// them on one of its paths.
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

// The functions the scan holds to end their step on every path.
QStringList handlers(const QString& className, const QList<Function>& functions);

QString describe(const Finding& finding);

}  // namespace stependscan
