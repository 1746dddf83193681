#pragma once

// The build's board root tool (tools/boardroot/main.c), through which the stand-ins make and look
// at the folders they write in (board_folders of sim/board/VnQo/bin/_boardfile.sh).
namespace vnq::test {

class TempBoardRoot;

// The tool linked where the layout installs it, <root>/sim/tools/vnq_boardroot. False when it
// could not be.
bool installBoardRootTool(const TempBoardRoot& board);

}  // namespace vnq::test
