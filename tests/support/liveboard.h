#pragma once

#include <QString>

// Board roots for the tests that run the terminal itself and stamp with it.
namespace vnq::test {

// Lays out the simulated board under the root as ./vq run does: sim/make-board-root.sh with
// the test's build tree. False when the layout failed.
bool layOutBoardRoot(const QString& root);

// A stamp kind picked on the clock screen stays picked for "タッチ選択優先秒数" seconds of the
// terminal's real time, 10 as shipped. The card a test presents after its pick reaches the
// terminal through ./vq card or the card service, which a busy machine can hold up for longer:
// this sets the item in the laid-out root's setting.db to the longest hold it allows, for the
// terminal to read at its start. False when setting.db has no such item or cannot be written.
bool holdKindPicksLongest(const QString& root);

}  // namespace vnq::test
