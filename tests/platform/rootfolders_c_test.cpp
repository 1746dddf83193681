#include "vnq_rootfolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace rootfolders_c_test {

// What a row puts in the board root before the folders are made or looked at.
enum class Kind { Folder, File, Fifo, LinkOutside, DanglingLinkOutside };

struct Placed {
    const char* at;  // under the root
    Kind kind;
};

// A board root (marked) and a folder outside it, under a temporary folder.
class RootAndOutside {
public:
    RootAndOutside()
    {
        made = dir.isValid() && QDir().mkpath(root()) && QDir().mkpath(outside()) && write(root() + QStringLiteral("/.vnq-board-root"))
            && write(outside() + QStringLiteral("/mine.txt"));
    }
    bool isValid() const { return made; }
    QString root() const { return dir.filePath(QStringLiteral("root")); }
    QString outside() const { return dir.filePath(QStringLiteral("outside")); }

    bool place(const Placed& p) const
    {
        const QString path = root() + QLatin1Char('/') + QLatin1String(p.at);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        switch (p.kind) {
        case Kind::Folder:
            return QDir().mkpath(path);
        case Kind::File:
            return write(path);
        case Kind::Fifo:
            return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
        case Kind::LinkOutside:
            return QFile::link(outside(), path);
        case Kind::DanglingLinkOutside:
            return QFile::link(outside() + QStringLiteral("/not-there"), path);
        }
        return false;
    }

private:
    static bool write(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x\n") == 2;
    }

    QTemporaryDir dir;
    bool made = false;
};

// Every entry under the folder, a link itself and never what it leads to, with its kind.
std::string entriesOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        const char kind = S_ISLNK(info.st_mode) ? 'l' : S_ISDIR(info.st_mode) ? 'd' : S_ISREG(info.st_mode) ? 'f' : 'o';
        entries << QDir(folder).relativeFilePath(path) + QLatin1Char(' ') + QLatin1Char(kind);
    }
    entries.sort();
    return entries.join(QLatin1Char('\n')).toStdString();
}

struct FoldersCase {
    const char* name;
    std::vector<Placed> placed;
    std::vector<const char*> folders;
    vnq_root_folders_step step;
    int error;          // 0 where the folders are taken
    const char* fault;  // under the root ("" the root itself), or the folder as given for EINVAL
    std::vector<const char*> made;  // each a real folder afterwards, where taken
};

void PrintTo(const FoldersCase& c, std::ostream* os)
{
    *os << c.name;
}

class RootFolders : public ::testing::TestWithParam<FoldersCase> {};

// Each folder, and each on its way, is a real folder of the root's own: a link on the way, to a
// folder outside or to one not there, is refused and never followed, and so is anything but a
// folder; the path at fault is named. Nothing outside the root changes, and a refusal makes
// nothing in it either: every folder is looked at before the first is made.
TEST_P(RootFolders, MakesOnlyRealFoldersOfTheRoot)
{
    const FoldersCase& c = GetParam();
    RootAndOutside dirs;
    ASSERT_TRUE(dirs.isValid());
    for (const Placed& p : c.placed)
        ASSERT_TRUE(dirs.place(p)) << p.at;
    const auto root = std::make_unique<vnq_board_root>();
    ASSERT_EQ(vnq_board_root_take(root.get(), QFile::encodeName(dirs.root()).constData(), nullptr, VNQ_BOARD_ROOT_WRITE, "--root <dir>"),
              0)
        << root->refusal;
    const std::string outsideBefore = entriesOf(dirs.outside());
    const std::string rootBefore = entriesOf(dirs.root());

    char fault[VNQ_BOARD_ROOT_PATH_MAX + 64];
    std::memset(fault, 'x', sizeof fault);
    errno = 0;
    const int result = vnq_board_root_folders(root.get(), c.folders.data(), c.folders.size(), c.step, fault, sizeof fault);
    const int error = errno;

    EXPECT_EQ(entriesOf(dirs.outside()), outsideBefore) << "written outside the root";
    if (c.error == 0) {
        EXPECT_EQ(result, 0) << std::strerror(error) << " at " << fault;
        EXPECT_STREQ(fault, "");
        for (const char* folder : c.made) {
            struct stat info {};
            const QByteArray path = QFile::encodeName(dirs.root() + QLatin1Char('/') + QLatin1String(folder));
            EXPECT_TRUE(::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) << folder << " is no folder of the root's own";
        }
        if (c.step == VNQ_ROOT_FOLDERS_LOOK) {
            EXPECT_EQ(entriesOf(dirs.root()), rootBefore) << "a look made something";
        }
        return;
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, c.error) << std::strerror(error);
    const std::string expectedFault = c.error == EINVAL ? std::string(c.fault)
                                    : c.fault[0] == '\0' ? dirs.root().toStdString()
                                                         : (dirs.root() + QLatin1Char('/') + QLatin1String(c.fault)).toStdString();
    EXPECT_EQ(std::string(fault), expectedFault);
    EXPECT_EQ(entriesOf(dirs.root()), rootBefore) << "a refusal made something";
}

constexpr auto Look = VNQ_ROOT_FOLDERS_LOOK;
constexpr auto Make = VNQ_ROOT_FOLDERS_MAKE;

INSTANTIATE_TEST_SUITE_P(
    Rows, RootFolders,
    ::testing::Values(
        FoldersCase{"NothingThereMadeParentsFirst", {}, {"var/mock-cloud", "VnQo/etc/ssl"}, Make, 0, "",
                    {"var", "var/mock-cloud", "VnQo", "VnQo/etc", "VnQo/etc/ssl"}},
        FoldersCase{"ThereAlready", {{"var/log", Kind::Folder}}, {"var/log"}, Make, 0, "", {"var/log"}},
        FoldersCase{"SlashesDoubledAndAtTheEnd", {}, {"var//log/"}, Make, 0, "", {"var/log"}},
        FoldersCase{"ALinkAtTheFirstFolder", {{"var", Kind::LinkOutside}}, {"var/mock-cloud"}, Make, ELOOP, "var", {}},
        FoldersCase{"ALinkOnTheWay", {{"VnQo/etc", Kind::LinkOutside}}, {"VnQo/etc/ssl"}, Make, ELOOP, "VnQo/etc", {}},
        FoldersCase{"ALinkAtTheFolderItself", {{"VnQo/etc/ssl", Kind::LinkOutside}}, {"VnQo/etc/ssl"}, Make, ELOOP, "VnQo/etc/ssl", {}},
        FoldersCase{"ALinkToAFolderNotThere", {{"var/log", Kind::DanglingLinkOutside}}, {"var/log"}, Make, ELOOP, "var/log", {}},
        FoldersCase{"AFileOnTheWay", {{"VnQo/etc", Kind::File}}, {"VnQo/etc/ssl"}, Make, ENOTDIR, "VnQo/etc", {}},
        FoldersCase{"AFileAtTheFolderItself", {{"var/mock-cloud", Kind::File}}, {"var/mock-cloud"}, Make, ENOTDIR, "var/mock-cloud", {}},
        FoldersCase{"AFifoAtTheFolderNeverWaitedOn", {{"var/log", Kind::Fifo}}, {"var/log"}, Make, ENOTDIR, "var/log", {}},
        FoldersCase{"TheSecondFolderRefusedTheFirstNotMade", {{"VnQo/var", Kind::LinkOutside}},
                    {"var/mock-cloud", "VnQo/var"}, Make, ELOOP, "VnQo/var", {}},
        FoldersCase{"ALookNothingThereIsNoFault", {}, {"var/mock-cloud"}, Look, 0, "", {}},
        FoldersCase{"ALookALinkOnTheWay", {{"var", Kind::LinkOutside}}, {"var/log"}, Look, ELOOP, "var", {}},
        FoldersCase{"ALookAFileAtTheFolder", {{"var/log", Kind::File}}, {"var/log"}, Look, ENOTDIR, "var/log", {}},
        FoldersCase{"AFolderWithADotDotPart", {}, {"var/../../outside"}, Make, EINVAL, "var/../../outside", {}},
        FoldersCase{"AFolderWithADotPart", {}, {"./var"}, Make, EINVAL, "./var", {}},
        FoldersCase{"AnAbsoluteFolder", {}, {"/tmp"}, Make, EINVAL, "/tmp", {}},
        FoldersCase{"AnEmptyFolder", {}, {""}, Make, EINVAL, "", {}}),
    [](const ::testing::TestParamInfo<FoldersCase>& info) { return std::string(info.param.name); });

// Only a root the rule took for writing in or laying out is written in; the root itself is not
// made, and a look at a root not there finds nothing in the way.
TEST(RootFoldersRoot, TakesOnlyARootTakenForWritingOrLayingOut)
{
    RootAndOutside dirs;
    ASSERT_TRUE(dirs.isValid());
    const char* const folders[] = {"var/log"};
    const auto root = std::make_unique<vnq_board_root>();
    const QByteArray rootName = QFile::encodeName(dirs.root());
    char fault[VNQ_BOARD_ROOT_PATH_MAX + 64];

    ASSERT_EQ(vnq_board_root_take(root.get(), rootName.constData(), nullptr, VNQ_BOARD_ROOT_LOOK, "--root <dir>"), 0);
    EXPECT_EQ(vnq_board_root_folders(root.get(), folders, 1, Make, fault, sizeof fault), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(std::string(fault), dirs.root().toStdString());
    const QByteArray outsideName = QFile::encodeName(dirs.outside());
    ASSERT_EQ(vnq_board_root_take(root.get(), outsideName.constData(), nullptr, VNQ_BOARD_ROOT_WRITE, "--root <dir>"), -1);
    EXPECT_EQ(vnq_board_root_folders(root.get(), folders, 1, Make, fault, sizeof fault), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(QFileInfo::exists(dirs.outside() + QStringLiteral("/var")));

    const QString missing = dirs.root() + QStringLiteral("/new-root");
    ASSERT_EQ(vnq_board_root_take(root.get(), QFile::encodeName(missing).constData(), nullptr, VNQ_BOARD_ROOT_LAY_OUT, "--root <dir>"), 0);
    EXPECT_EQ(vnq_board_root_folders(root.get(), folders, 1, Look, fault, sizeof fault), 0);
    EXPECT_EQ(vnq_board_root_folders(root.get(), folders, 1, Make, fault, sizeof fault), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(std::string(fault), missing.toStdString());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace rootfolders_c_test
