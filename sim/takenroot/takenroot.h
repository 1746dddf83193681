#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct vnq_board_root;

namespace vnq::sim {

// A folder that a program of the simulated board writes in under the board root it took: it, and
// each folder on its way, was a real folder of the root's own when TakenRoot::makeFolders() made
// it (vnq_rootfolders.h). Only that makes one, so every file such a program writes is named
// through a folder the rule made.
class RootFolder {
public:
    // The folder, absolute.
    const QString& path() const { return folderPath; }
    // The file of that name in the folder.
    QString file(const QString& name) const { return folderPath + QLatin1Char('/') + name; }

private:
    friend class TakenRoot;
    explicit RootFolder(const QString& path)
        : folderPath(path)
    {
    }

    QString folderPath;
};

// The board root a program of the simulated board writes in (the mock cloud, the display
// stand-in), as the board root rule takes it for writing in (vnq_boardroot.h), and as ./vq takes
// one for its commands on a board: the folder every link on its way leads to, and a board root
// that is there. Only take() makes one, and it hands out no path to write at but the folders it
// makes.
class TakenRoot {
public:
    // The root given (relative to the working directory, or absolute), or nothing with why the
    // rule refuses it in *refusal. naming is how a refusal's advice names a root ("--root <dir>",
    // "VNQ_ROOT=<dir>"); who is the program as a refusal of a folder names it ("the mock cloud").
    static std::optional<TakenRoot> take(const QString& given, const QString& naming, const QString& who, QString* refusal);

    // The folder, absolute.
    const QString& path() const { return rootPath; }

    // Makes each folder (a path under the root: "var/mock-cloud") and the folders on its way,
    // every one a real folder of the root's own; every folder is looked at before the first is
    // made. Returns them in the order given, or nothing with the line that says why in
    // *refusal, which names the path at fault: "<path> is a link where <who> puts its own
    // <folder> folder; ..." for a link on the way, "<path> is no folder where <who> puts its
    // <folder> folder; ..." for anything else in the place of a folder, "cannot make <path>:
    // <reason>" for a folder the system did not make. Nothing is made then.
    std::optional<std::vector<RootFolder>> makeFolders(const QStringList& folders, QString* refusal) const;

private:
    TakenRoot(std::shared_ptr<const vnq_board_root> taken, const QString& path, const QString& naming, const QString& who)
        : taken(std::move(taken))
        , rootPath(path)
        , naming(naming)
        , who(who)
    {
    }

    std::shared_ptr<const vnq_board_root> taken;
    QString rootPath;
    QString naming;
    QString who;
};

}  // namespace vnq::sim
