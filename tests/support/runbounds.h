#pragma once

namespace vnq::test {

// How long a test waits for ./vq run to come to a moment before it takes the run for one that
// hangs. These guard against a hang and measure no speed: each lies well past the longest the
// run's own bounds let that part of it take, on a machine as busy as a test pass makes it (eight
// tests at once on two cores, and a test's runs all sharing one core), where every look of the
// run takes ten times as long as on an idle one.

// From ./vq run's start until its clock screen is up, with the root laid out and the build done.
constexpr int kRunComesUpWithinMs = 240000;

// From the moment a run is asked to end (a signal, its terminal's end, a program of it gone, a
// refusal) until vq has ended with every process of the run. Ending a run waits for each of its
// parts in turn, and each wait has a bound of its own: the step under way and its guard (up to
// 34 s), the terminal (8 s), the sweep of marked processes (8 s), the programs beside the
// terminal (8 s), the second sweep (8 s) and the root's lock (5 s), about 71 s in all, besides the
// time the looks themselves take.
constexpr int kRunEndsWithinMs = 150000;

}  // namespace vnq::test
