#pragma once

namespace vnq::supervise {

// How a test puts a signal at a moment of the supervisor's own on purpose: with
// VNQ_TEST_HOLD_MOMENT=<moment>:<folder> in its environment, the supervisor, as it comes to that
// moment, writes <folder>/reached and waits until <folder>/go is there (or the folder is gone),
// taking nothing meanwhile: a signal sent then waits to be read, as one that comes at that moment
// on a busy machine does. The moments are named where the supervisor comes to them.
void holdForTheTestAt(const char* moment);

}  // namespace vnq::supervise
