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

// The minute of the day 12 hours from now, which the test main sets as VNQ_REBOOT_MINUTE: the
// daily reboot of every setting.db the layout lays out for a test, which a terminal the test runs
// then never meets. (The shipped databases a test copies itself keep 03:00: the screens and the
// scheduler under a fake clock are tested with them as shipped.)
int rebootMinuteAwayFromNow();

}  // namespace vnq::test
