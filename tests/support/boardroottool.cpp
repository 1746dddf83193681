#include "boardroottool.h"

#include "tempboardroot.h"
#include "treepaths.h"

#include <QFile>

namespace vnq::test {

bool installBoardRootTool(const TempBoardRoot& board)
{
    const QString target = board.path(QStringLiteral("/sim/tools/vnq_boardroot"));
    // A link to it: the tests lay out many roots.
    return board.makeDir(QStringLiteral("/sim/tools")) && (QFile::exists(target) || QFile::link(builtFile(VNQ_BOARDROOT_TOOL), target));
}

}  // namespace vnq::test
