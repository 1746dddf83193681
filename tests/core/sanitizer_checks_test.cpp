// The sanitizer build checks all the code under test, also a library's function defined in its
// header, of which the test's own objects hold a copy that the linker may keep for the library's
// calls (tests/core/headercheck, compiled as the code under test).
#include "headercheck/checkedsum.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vnq::test {
namespace sanitizer_checks_test {

// The check stops the process either way it is made: by UBSan's report in the library's own
// copy, or by a trap in the test's copy, which AddressSanitizer reports with the stack of the
// check (test_main.cpp).
const char* const checkStopped = "runtime error: signed integer overflow|AddressSanitizer: ILL";

TEST(SanitizerBuildDeathTest, ChecksTheHeaderCodeOfTheCodeUnderTestInATestProgram)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "it checks what the sanitizers catch, and only the sanitizer build has them; it runs there, in build-asan/";
#endif
    // Numbers the compiler cannot know, and a sum it must keep.
    volatile int most = INT_MAX;
    volatile int total = 0;
    // The test's own call, which gives its objects their copy.
    total = checkedheader::sum(most - 1, 1);
    EXPECT_EQ(total, INT_MAX);
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(total = checkedheader::sumInLibrary(most, 1), checkStopped);
    EXPECT_DEATH(total = checkedheader::sum(most, 1), checkStopped);
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace sanitizer_checks_test
}  // namespace vnq::test
