#include "tempboardroot.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

using vnq::test::TempBoardRoot;

// A death test's child ends without removing its roots, so it makes them inside the root its
// parent holds, which the parent removes; in the parent, roots stay side by side under /tmp.
class TempBoardRootInADeathTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TempBoardRootInADeathTest, TheChildsRootsLieInsideTheParentsRoot)
{
    GTEST_FLAG_SET(death_test_style, GetParam());
    TempBoardRoot parent;
    ASSERT_TRUE(parent.isValid());
    const std::string inside = QRegularExpression::escape(parent.root() + "/death-test-").toStdString();
    EXPECT_EXIT(
        {
            TempBoardRoot first;
            TempBoardRoot second;
            std::fprintf(stderr, "roots %s %s\n", qPrintable(first.root()), qPrintable(second.root()));
            std::fflush(stderr);
            std::_Exit(first.isValid() && second.isValid() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "roots " + inside + "[^ ]* " + inside);

    TempBoardRoot sibling;
    EXPECT_FALSE(sibling.root().startsWith(parent.root()))
        << "a second root of the same process, " << qPrintable(sibling.root());
}

INSTANTIATE_TEST_SUITE_P(Styles, TempBoardRootInADeathTest, ::testing::Values("fast", "threadsafe"));
