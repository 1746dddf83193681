#pragma once

#include "context.h"

namespace vnq::supervise {

// The life of ./vq test: the packages; the sanitizer build in the background, in the idle
// scheduling class and a process group of its own; the normal build and its tests, each in its own
// process; then, once the background build has ended (its progress said meanwhile), the sanitizer
// build again in the foreground and its one-process pass. A step that fails ends the test run with
// its status, the background build with it; a signal ends every process of every step, however
// deep, says "vq test: ended on <signal>", and ends the supervisor by it.
[[noreturn]] void runTests(Context& context);

}  // namespace vnq::supervise
