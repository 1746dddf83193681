#pragma once

// The window system keeps one display per process. Tests of one program share the process, so
// each leaves that display closed (and the framebuffer device's log empty) for the next.

#include <VX/vxlib.h>

#include "simfb.h"
#include "winsys/vxlib_records.h"

namespace vnq::test {

inline void closeWindowSystemDisplay()
{
    if (VXINLIB_DisplayIsOpen())
        VXCloseDisplay(VXOpenDisplay(nullptr));
    simfb::device().clearLog();
}

}  // namespace vnq::test
