#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

// The developer command ./vq of the checkout under test, as the tests of ./vq run it.
namespace vnq::test {

// The checkout whose vq the tests run (the shared test main sets VNQ_SOURCE_DIR, and names the
// build tree of the test in VNQ_BUILD_DIR, whose programs ./vq runs).
QString sourceTree();

// The environment of ./vq on that board root, marked as the test's own: the test may signal
// what ./vq started (vnq::test::OwnProcess::marked). An empty root names none: VNQ_ROOT is
// unset, and ./vq takes its default root.
QProcessEnvironment withRoot(const QString& root);

// Runs ./vq with these arguments on the board root; the exit status, or -1 when it did not end.
int runVq(const QString& root, const QStringList& args, QByteArray* errors = nullptr, QByteArray* output = nullptr);

// The same with the ./vq of another checkout, run in its folder (an empty root: its default).
int runVqIn(const QString& checkout, const QString& root, const QStringList& args, QByteArray* errors = nullptr,
            QByteArray* output = nullptr);

// README's way to end a run from another shell, the last step of its first walk, which
// docs/run.md explains: SIGINT to the pid that ./vq pid says, which it says only while that
// process holds the board root. Its exit status.
int endTheRunAsReadmeSays(const QString& root);

// What a file holds, as text; empty for anything but a file that can be read.
QString fileText(const QString& path);

// A folder's files and folders, each with what a file holds, one a line: what the tests compare
// to see that nothing in it changed.
QString treeOf(const QString& dir);

// Polls done() every 50 ms of real time, until it holds or the bound has passed: the terminal and
// its card service are real processes with their own clocks. True once a look saw it hold, also
// where it has stopped holding since (a screen shown for a moment).
bool pollUntil(const std::function<bool()>& done, int timeoutMs);

// The last lines of a text file, for a failure's message.
std::string tailOf(const QString& path, int lines = 30);

}  // namespace vnq::test
