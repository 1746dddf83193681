#pragma once

#include <QString>

#include <optional>

// The board root the mock cloud serves, as the board root rule (vnq_boardroot.h) takes it for
// writing in, and as ./vq takes one for its commands on a board: the folder every link on its way
// leads to, and a board root that is there. Only take() makes one, so every file the mock writes
// is under a root the rule took.
class MockBoardRoot {
public:
    // The root given (relative to the working directory, or absolute), or nothing with why the
    // rule refuses it in refusal, in its words with the option that names a root (--root <dir>).
    static std::optional<MockBoardRoot> take(const QString& given, QString* refusal);

    // The folder, absolute.
    const QString& path() const { return root; }

    // The file at the board path ("/var/log/mock-cloud.log") under the root.
    QString file(const QString& boardPath) const { return root + boardPath; }

private:
    explicit MockBoardRoot(const QString& resolved)
        : root(resolved)
    {
    }

    QString root;
};
