#pragma once

#include <QString>

// Presses on the running terminal's screen through ./vq press, as a person would: until the
// terminal has acted on the touch, or until the next screen shows.
namespace vnq::test {

// Presses the item until the terminal acts on the touch, which it logs as a line with `taken`
// before the touch's own line, four times at most. It presses again only when the terminal
// never got the touch (the display server drops a touch on an item its screen no longer shows)
// or got it without acting on it (a touch that reaches it while it redraws its screen, its
// settings just reloaded, is dropped, as on the board); never while a touch is on its way,
// which on a busy machine takes seconds.
bool pressUntilTaken(const QString& root, const QString& id, const QString& taken);

// Waits, half a minute at most, until half a minute is left before the clock's next whole
// minute. The terminal's schedule falls on whole minutes of its clock, the host's in a run (an
// upload, the start or end of a kind's hours), and drops a kind picked on the clock screen: a
// walk that picks a kind and then presents a card begins so, or a pick at 11:59:59 meets the
// upload of 12:00 and the card finds no kind.
bool waitForAQuietHalfMinute();

// Whether the display server's table of the screen lists the item (the table names it with
// the screen's generation digit in front).
bool onScreen(const QString& root, const QString& id);

// Presses the item once it is on the screen, as a person would, until the screen shows `next`.
// It presses again only when the terminal never got the touch (the display server drops a touch
// on an item its screen no longer shows), never while a touch it got is still opening the next
// screen: on a busy machine that takes seconds, and a second touch would land on that screen.
bool pressUntilShown(const QString& root, const QString& id, const QString& next);

}  // namespace vnq::test
