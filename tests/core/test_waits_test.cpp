// How the tests wait for what another process or thread does (vnq::test::pollUntil and
// vnq::test::waitUntil): a wait ends true once a look saw its condition hold, also one that holds
// for a moment only (a screen shown, the first half of a minute), and false once its bound has
// passed without.
#include "vqcommand.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test_waits_test {

struct Wait {
    const char* name;
    bool (*until)(const std::function<bool()>&, int);
};

class TestWaits : public ::testing::TestWithParam<Wait> {};

TEST_P(TestWaits, EndTrueOnceALookSawTheConditionHold)
{
    int looks = 0;
    EXPECT_TRUE(GetParam().until([&] { return ++looks == 3; }, 10000));
    EXPECT_EQ(looks, 3);
    EXPECT_FALSE(GetParam().until([] { return false; }, 100));
}

INSTANTIATE_TEST_SUITE_P(Waits, TestWaits,
                         ::testing::Values(Wait{"pollUntil", &vnq::test::pollUntil}, Wait{"waitUntil", &vnq::test::waitUntil}),
                         [](const ::testing::TestParamInfo<Wait>& info) { return std::string(info.param.name); });

}  // namespace test_waits_test
