#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// A case run in a process of its own, for the parts of the supervisor that change their process
// (the signals blocked, a child subreaper): the process exits with 0 where every check of it held,
// or with the number of the first that did not.
template <class Body>
void runAlone(Body body)
{
    EXPECT_EXIT(
        {
            body();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
#define CHECK(n, condition) \
    if (!(condition))       \
    std::_Exit(n)
