#include "vnq_boardroot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace boardroot_c_test {

TEST(CBoardPath, PrefixesTheRootAndRefusesWhatDoesNotFit)
{
    char out[64];
    unsetenv("VNQ_ROOT");
    ASSERT_NE(vnq_board_path(out, sizeof out, "/tmp/iccard.uds"), nullptr);
    EXPECT_STREQ(out, "/tmp/iccard.uds");

    setenv("VNQ_ROOT", "/tmp/vnq-abc/", 1);
    ASSERT_NE(vnq_board_path(out, sizeof out, "/var/log/iccard_start"), nullptr);
    EXPECT_STREQ(out, "/tmp/vnq-abc/var/log/iccard_start");
    ASSERT_NE(vnq_board_path(out, sizeof out, "relative/file"), nullptr);
    EXPECT_STREQ(out, "relative/file");

    char small[16];
    EXPECT_EQ(vnq_board_path(small, sizeof small, "/var/log/iccard_start"), nullptr);
    EXPECT_STREQ(small, "");
    unsetenv("VNQ_ROOT");
}

// A folder of folders for the rule to judge, each a kind of folder a board root may be given as,
// under a temporary folder.
class BoardRootFolders {
public:
    BoardRootFolders()
    {
        made = dir.isValid() && folder("empty") && folder("marked") && file("marked/.vnq-board-root")
            && folder("laid-out/VnQo/app/App") && folder("laid-out/VnQo/app/DB") && file("laid-out/tmp/x")
            && file("users/notes.txt") && folder("vnqo-link/Documents") && link("../laid-out/VnQo", "vnqo-link/VnQo")
            && folder("mark-link") && file("mark-link/a") && link("../marked/.vnq-board-root", "mark-link/.vnq-board-root")
            && folder("mark-folder/.vnq-board-root") && file("a-file") && link("/", "to-slash")
            && link("users", "to-users") && link("missing", "dangling") && link("loop-b", "loop-a") && link("loop-a", "loop-b")
            && folder("checkout/build") && link("../../users", "checkout/build/board-root") && folder("real-checkout/build/board-root")
            && file("real-checkout/build/board-root/left-by-a-run") && link("real-checkout", "checkout-link");
    }
    bool isValid() const { return made; }
    QString path(const QString& name = QString()) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }

private:
    bool folder(const char* name) { return QDir(dir.path()).mkpath(QLatin1String(name)); }
    bool file(const char* name)
    {
        QFile f(dir.filePath(QLatin1String(name)));
        return QDir(dir.path()).mkpath(QFileInfo(f.fileName()).path()) && f.open(QIODevice::WriteOnly) && f.write("x\n") == 2;
    }
    bool link(const char* target, const char* name) { return QFile::link(QLatin1String(target), dir.filePath(QLatin1String(name))); }

    QTemporaryDir dir;
    bool made = false;
};

// What the rule says of one folder for one use: its path resolved, and its refusal (empty when
// it takes the folder). %1 in a row stands for the temporary folder, %2 for the folder as given.
struct Judged {
    std::string path;
    std::string refusal;
};

Judged judge(const QString& given, const QString& defaultRoot, vnq_board_root_use use)
{
    const auto root = std::make_unique<vnq_board_root>();
    const QByteArray defaultName = QFile::encodeName(defaultRoot);
    const int taken = vnq_board_root_take(root.get(), QFile::encodeName(given).constData(),
                                          defaultRoot.isEmpty() ? nullptr : defaultName.constData(), use, "VNQ_ROOT=<dir>");
    EXPECT_EQ(taken == 0, root->refusal[0] == '\0') << root->refusal;
    return {root->path, root->refusal};
}

// The rule's refusals, as it words them (%1 the folder resolved, %2 what holds it, %3 the folder
// as given).
const char otherFiles[] = "%1 holds other files and no board root (no .vnq-board-root in it); a board is laid out, and written in, "
                          "only in a folder that is not there or empty or in a board root (VNQ_ROOT=<dir>)";
const char otherFilesThroughALink[] = "%1 (where %3 leads) holds other files and no board root (no .vnq-board-root in it); a board is laid "
                                      "out, and written in, only in a folder that is not there or empty or in a board root (VNQ_ROOT=<dir>)";
const char noBoardRoot[] = "no board root at %1; ./vq run lays one out there";
const char noFolder[] = "board root %1 is no folder; a board root is a folder (VNQ_ROOT=<dir>)";
const char underAFile[] = "board root %1 cannot be a folder: %2 is no folder; a board root is a folder (VNQ_ROOT=<dir>)";
const char machineRoot[] = "board root / is the machine's own root folder; a board root is a folder of its own (VNQ_ROOT=<dir>)";
const char machineRootThroughALink[] = "board root / (where %3 leads) is the machine's own root folder; a board root is a folder of its "
                                       "own (VNQ_ROOT=<dir>)";
const char unresolved[] = "board root %3 cannot be resolved: Too many levels of symbolic links; a board root is a folder (VNQ_ROOT=<dir>)";

struct RootCase {
    const char* what;
    const char* given;        // under the temporary folder, or absolute
    const char* defaultRoot;  // under the temporary folder, or nullptr for none
    const char* resolved;     // under the temporary folder, or absolute
    const char* look;         // the refusal for each use, or nullptr where the folder is taken
    const char* write;
    const char* lay;
    const char* holder = "";  // what %2 stands for, under the temporary folder
};

// The rule takes a folder for each use as the table says, and resolves its path as `realpath -m`
// does, every link followed, whatever the use.
TEST(CBoardRoot, TakesAFolderForEachUseAsTheRuleSays)
{
    BoardRootFolders folders;
    ASSERT_TRUE(folders.isValid());
    const RootCase cases[] = {
        {"a folder that is not there", "missing", nullptr, "missing", noBoardRoot, noBoardRoot, nullptr},
        {"an empty folder", "empty", nullptr, "empty", nullptr, noBoardRoot, nullptr},
        {"a folder with the mark", "marked", nullptr, "marked", nullptr, nullptr, nullptr},
        {"a folder an earlier layout made", "laid-out", nullptr, "laid-out", nullptr, nullptr, nullptr},
        {"a user's folder", "users", nullptr, "users", nullptr, otherFiles, otherFiles},
        {"a user's folder with a VnQo link to a board tree", "vnqo-link", nullptr, "vnqo-link", nullptr, otherFiles, otherFiles},
        {"a folder whose mark is a link to one", "mark-link", nullptr, "mark-link", nullptr, otherFiles, otherFiles},
        {"a folder whose mark is a folder", "mark-folder", nullptr, "mark-folder", nullptr, otherFiles, otherFiles},
        {"a file", "a-file", nullptr, "a-file", noFolder, noFolder, noFolder},
        {"a folder under a file", "a-file/sub", nullptr, "a-file/sub", underAFile, underAFile, underAFile, "a-file"},
        {"the machine's root folder", "/", nullptr, "/", nullptr, machineRoot, machineRoot},
        {"a link to the machine's root folder", "to-slash", nullptr, "/", nullptr, machineRootThroughALink, machineRootThroughALink},
        {"a link to a user's folder", "to-users", nullptr, "users", nullptr, otherFilesThroughALink, otherFilesThroughALink},
        {"a dangling link", "dangling", nullptr, "missing", noBoardRoot, noBoardRoot, nullptr},
        {"a path with dots through a link", "to-users/../marked/./", nullptr, "marked", nullptr, nullptr, nullptr},
        {"links in a loop", "loop-a", nullptr, "", unresolved, unresolved, unresolved},
        {"the default root, a link to a user's folder", "checkout/build/board-root", "checkout/build/board-root", "users", nullptr,
         otherFilesThroughALink, otherFilesThroughALink},
        {"the default root, a real folder holding anything", "real-checkout/build/board-root", "real-checkout/build/board-root",
         "real-checkout/build/board-root", nullptr, nullptr, nullptr},
        {"the default root, given through a link to it", "checkout-link/build/board-root", "real-checkout/build/board-root",
         "real-checkout/build/board-root", nullptr, nullptr, nullptr},
        {"the default root, named through a link on its way", "real-checkout/build/board-root", "checkout-link/build/board-root",
         "real-checkout/build/board-root", nullptr, otherFiles, otherFiles},
    };
    const vnq_board_root_use uses[] = {VNQ_BOARD_ROOT_LOOK, VNQ_BOARD_ROOT_WRITE, VNQ_BOARD_ROOT_LAY_OUT};
    const auto under = [&](const char* name) {
        return name[0] == '/' || name[0] == '\0' ? QString::fromUtf8(name) : folders.path(QString::fromUtf8(name));
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString given = under(c.given);
        const QString resolved = QDir::cleanPath(under(c.resolved));
        const char* const refusals[] = {c.look, c.write, c.lay};
        for (int use = 0; use < 3; ++use) {
            SCOPED_TRACE(use);
            const Judged judged = judge(given, c.defaultRoot ? under(c.defaultRoot) : QString(), uses[use]);
            EXPECT_EQ(judged.path, resolved.toStdString());
            const QString refusal = refusals[use] ? QString::fromUtf8(refusals[use])
                                                        .replace(QStringLiteral("%1"), resolved)
                                                        .replace(QStringLiteral("%2"), under(c.holder))
                                                        .replace(QStringLiteral("%3"), given)
                                                  : QString();
            EXPECT_EQ(judged.refusal, refusal.toStdString());
        }
    }
}

// A relative path is taken from the working directory, as the scripts give it.
TEST(CBoardRoot, ResolvesARelativePathFromTheWorkingDirectory)
{
    BoardRootFolders folders;
    ASSERT_TRUE(folders.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folders.path(QStringLiteral("empty"))));
    const Judged judged = judge(QStringLiteral("../to-users/./../missing/new"), QString(), VNQ_BOARD_ROOT_LAY_OUT);
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(judged.path, folders.path(QStringLiteral("missing/new")).toStdString());
    EXPECT_EQ(judged.refusal, "");
}

// A socket's file is made from the root as the rule resolves it, whatever the working directory
// and however VNQ_ROOT is spelled: what a server binds and its clients reach, and what a Qt socket
// takes as it is (it would look for a relative name in its temporary folder).
TEST(CBoardRoot, MakesSocketPathsFromTheResolvedRoot)
{
    BoardRootFolders folders;
    ASSERT_TRUE(folders.isValid());
    const QByteArray before = qgetenv("VNQ_ROOT");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folders.path(QStringLiteral("empty"))));
    struct Case {
        const char* root;  // nullptr: unset
        const char* socket;
        QString expected;  // empty: refused
    };
    const Case cases[] = {
        {nullptr, "/tmp/iccard.uds", QStringLiteral("/tmp/iccard.uds")},
        {"", "/tmp/iccard.uds", QStringLiteral("/tmp/iccard.uds")},
        {"/", "/tmp/iccard.uds", QStringLiteral("/tmp/iccard.uds")},
        {"../marked/", "/tmp/vistrel-stand-in.ctl", folders.path(QStringLiteral("marked/tmp/vistrel-stand-in.ctl"))},
        {"../to-users/./", "/tmp/vnq_sim_reader.ctl", folders.path(QStringLiteral("users/tmp/vnq_sim_reader.ctl"))},
        {"../missing", "/tmp/vistrel.uds", folders.path(QStringLiteral("missing/tmp/vistrel.uds"))},
        {"../marked", "relative.uds", QStringLiteral("relative.uds")},
        {"../loop-a", "/tmp/vistrel.uds", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root ? c.root : "(unset)");
        if (c.root)
            setenv("VNQ_ROOT", c.root, 1);
        else
            unsetenv("VNQ_ROOT");
        char out[VNQ_BOARD_ROOT_PATH_MAX];
        const char* made = vnq_board_socket_path(out, sizeof out, c.socket);
        EXPECT_EQ(made != nullptr, !c.expected.isEmpty());
        EXPECT_EQ(std::string(out), c.expected.toStdString());
    }
    setenv("VNQ_ROOT", "../marked", 1);
    char small[16];
    EXPECT_EQ(vnq_board_socket_path(small, sizeof small, "/tmp/iccard.uds"), nullptr);
    EXPECT_STREQ(small, "");
    ASSERT_TRUE(QDir::setCurrent(previous));
    if (before.isNull())
        unsetenv("VNQ_ROOT");
    else
        setenv("VNQ_ROOT", before.constData(), 1);
}

// The mark is written only at the top of a folder taken for laying out, as a file of its own: a
// link in its place is replaced, and what it led to stays as it was.
TEST(CBoardRoot, MarksOnlyAFolderTakenForLayingOut)
{
    BoardRootFolders folders;
    ASSERT_TRUE(folders.isValid());
    const auto root = std::make_unique<vnq_board_root>();
    const QByteArray empty = QFile::encodeName(folders.path(QStringLiteral("empty")));
    const QString mark = folders.path(QStringLiteral("empty/.vnq-board-root"));

    ASSERT_EQ(vnq_board_root_take(root.get(), empty.constData(), nullptr, VNQ_BOARD_ROOT_LOOK, "VNQ_ROOT=<dir>"), 0);
    EXPECT_EQ(vnq_board_root_mark(root.get()), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(QFileInfo::exists(mark));
    const QByteArray users = QFile::encodeName(folders.path(QStringLiteral("users")));
    ASSERT_EQ(vnq_board_root_take(root.get(), users.constData(), nullptr, VNQ_BOARD_ROOT_LAY_OUT, "VNQ_ROOT=<dir>"), -1);
    EXPECT_EQ(vnq_board_root_mark(root.get()), -1);
    EXPECT_FALSE(QFileInfo::exists(folders.path(QStringLiteral("users/.vnq-board-root"))));

    // A link put at the mark once the folder was taken.
    ASSERT_EQ(vnq_board_root_take(root.get(), empty.constData(), nullptr, VNQ_BOARD_ROOT_LAY_OUT, "VNQ_ROOT=<dir>"), 0);
    const QString outside = folders.path(QStringLiteral("users/notes.txt"));
    ASSERT_TRUE(QFile::link(outside, mark));
    ASSERT_EQ(vnq_board_root_mark(root.get()), 0);
    EXPECT_FALSE(QFileInfo(mark).isSymLink());
    EXPECT_TRUE(QFileInfo(mark).isFile());
    QFile notes(outside);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("x\n"));
    // From then on the folder is a board root for every use.
    ASSERT_EQ(vnq_board_root_take(root.get(), empty.constData(), nullptr, VNQ_BOARD_ROOT_WRITE, "VNQ_ROOT=<dir>"), 0);
}

}  // namespace boardroot_c_test
