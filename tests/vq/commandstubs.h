#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vnq::test {

// Stand-ins, first on PATH, for programs that ./vq and its scripts run: each is a bash script that
// runs the test's lines (the body), then is the real program. The body sees the program's name in
// $name and its arguments in "$@", and has these functions:
//   first <mark>   true at its first call of all the stand-ins' (a mark the test can look for,
//                  marked), false after;
//   send <signal> <vq | group>
//                  sends the signal to ./vq, or to every process of its process group as Ctrl-C
//                  on a terminal does, where the test started ./vq in a session of its own
//                  (SessionProcess): the session's id is ./vq's pid, and its group's;
//   real [args]    runs the real program, with these arguments, and returns its status.
// So a test acts at the very call it means, however fast or slow the machine is.
class CommandStubs {
public:
    CommandStubs(const QStringList& names, const QByteArray& body);
    bool isReady() const { return ready; }
    // PATH with the stand-ins first.
    QString path() const;
    // The same stand-in, for the program of that path (one that vq runs by its path).
    bool installAt(const QString& program) const;
    // Whether the body took that mark (first); forget gives it back, for the next case.
    bool marked(const QString& mark) const;
    void forget(const QString& mark) const;

private:
    QTemporaryDir bin;
    QByteArray script;
    bool ready = false;
};

}  // namespace vnq::test
