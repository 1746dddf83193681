#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vnq::test {

// A fresh, short board root under /tmp (socket paths must stay under 108 bytes), set as
// VNQ_ROOT for the life of the object. In a death test's child (any process started while a root of
// another process lives), roots are made inside that root, which its process removes with its own.
// It holds the mark of a board root (markAsBoardRoot) and nothing else.
class TempBoardRoot {
public:
    TempBoardRoot();
    // A root made from a QTemporaryDir template ("/tmp/vnq x-XXXXXX"), for roots whose path
    // holds characters a shell line must not take as its own.
    explicit TempBoardRoot(const QString& dirTemplate);
    ~TempBoardRoot();

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }

    // The real path of a board path ("/tmp/iccard.status" -> "<root>/tmp/iccard.status").
    QString path(const QString& boardPath) const;

    // Writes a file at a board path, making its directories.
    bool writeFile(const QString& boardPath, const QByteArray& content) const;
    QByteArray readFile(const QString& boardPath) const;
    bool exists(const QString& boardPath) const;
    bool makeDir(const QString& boardPath) const;

private:
    // Where a root is made, and the process that removes it.
    struct Placement {
        QString dirTemplate;
        qint64 owner = 0;
    };
    static Placement placement(const QString& dirTemplate);
    explicit TempBoardRoot(const Placement& placement);

    QTemporaryDir m_dir;
    QByteArray m_previousRoot;
    bool m_hadRoot = false;
    QByteArray m_previousEnclosing;
    bool m_hadEnclosing = false;
};

// Writes the mark of a board root into the folder, as ./vq run does into a root it lays out
// (.vnq-board-root, sim/root-folders.sh): ./vq and the layout write in it as in a board root of
// theirs, whatever else it holds.
bool markAsBoardRoot(const QString& folder);

}  // namespace vnq::test
