#pragma once

// The window system keeps one display per process. Tests of one program share the process, so
// each leaves that display closed for the next, and the framebuffer device as a new process
// finds it: its log empty, no failure scripted and no request counted.

#include <VX/vxlib.h>

#include "simfb.h"
#include "winsys/vxlib_records.h"

namespace vnq::test {

inline void closeWindowSystemDisplay()
{
    if (VXINLIB_DisplayIsOpen())
        VXCloseDisplay(VXOpenDisplay(nullptr));
    simfb::device().clearLog();
    simfb::device().forgetFailures();
    simfb::device().resetRequestCounts();
}

}  // namespace vnq::test
