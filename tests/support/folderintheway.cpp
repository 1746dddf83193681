#include "folderintheway.h"

#include "tempboardroot.h"
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vnq::test {

PlacedInTheWay::PlacedInTheWay(const TempBoardRoot& board, const FolderInTheWay& row)
    : board(board)
    , row(row)
{
    const QString at = board.path(QLatin1String(row.at));
    if (!board.isValid() || !outside.isValid() || !QFile(outside.filePath(QStringLiteral("mine.txt"))).open(QIODevice::WriteOnly)
        || !QDir().mkpath(QFileInfo(at).path()))
        return;
    switch (row.what) {
    case InTheWay::Link:
        isPlaced = QFile::link(outside.path(), at);
        break;
    case InTheWay::DanglingLink:
        isPlaced = QFile::link(outside.filePath(QStringLiteral("not-there")), at);
        break;
    case InTheWay::File:
        isPlaced = board.writeFile(QLatin1String(row.at), "a file\n");
        break;
    }
    outsideBefore = treeOf(outside.path());
    rootBefore = treeOf(board.root());
}

void PlacedInTheWay::expectRefusedAtStart(const ProgramRun& run, const QString& program) const
{
    EXPECT_TRUE(run.ended) << program.toStdString() << " served the root";
    EXPECT_EQ(run.status, 1);
    const QString refusal = program + QStringLiteral(": ") + board.root() + QLatin1String(row.said) + QLatin1Char('\n');
    EXPECT_EQ(run.said.toStdString(), refusal.toStdString());
    EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
    EXPECT_EQ(treeOf(outside.path()).toStdString(), outsideBefore.toStdString()) << "written outside the root";
    EXPECT_EQ(treeOf(board.root()).toStdString(), rootBefore.toStdString()) << "written in the root it refused";
}

}  // namespace vnq::test
