/*
 * Tests the sssys job runner with a three-entry table of template jobs that each record their
 * prologue, main step and epilogue in one shared log. A step that finds a requested switch in
 * runner.next runs the left job's epilogue, then the new job's prologue, and then its main step
 * unless that prologue requested another switch. Afterwards current holds the job index with
 * SSSYS_PROLOGUE_DONE set, and previous holds the plain index of the job that was left.
 */
#include "sssys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vistrel;

namespace {

// Jobs that write what ran into one log; job 2's prologue may request a switch to job 0.
std::vector<std::string> ran;
// Set by a test so that job 2's prologue writes 0 into runner.next.
bool switchFromPrologue = false;

template <int N>
void prologue(sssys_s* runner)
{
    ran.push_back("prologue " + std::to_string(N));
    if (N == 2 && switchFromPrologue)
        runner->next = 0;
}
template <int N>
void mainStep(sssys_s*, void* argument)
{
    ran.push_back("main " + std::to_string(N) + (argument ? " arg" : ""));
}
template <int N>
void epilogue(sssys_s*)
{
    ran.push_back("epilogue " + std::to_string(N));
}

const SSSysJob_s job0 = {prologue<0>, mainStep<0>, epilogue<0>};
const SSSysJob_s job1 = {prologue<1>, mainStep<1>, nullptr};
const SSSysJob_s job2 = {prologue<2>, mainStep<2>, epilogue<2>};
// Four entries with a null last one, so index 3 names no job and index 7 lies past the count
// passed to sssysInit.
const SSSysJob_s* const table[] = {&job0, &job1, &job2, nullptr};

class Runner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ran.clear();
        switchFromPrologue = false;
        // The count of 4 includes the null entry.
        sssysInit(&runner, table, 4, work);
    }
    std::vector<std::string> step(void* argument = nullptr)
    {
        // The log is cleared first, so each step returns only what that step ran.
        ran.clear();
        sssysMain(&runner, argument);
        return ran;
    }

    sssys_s runner;
    unsigned char work[16];
};

using Lines = std::vector<std::string>;

TEST_F(Runner, FirstStepSwitchesWithoutTheFirstJobsPrologueThenRunsMainOnly)
{
    EXPECT_EQ(runner.current, 0);
    EXPECT_EQ(runner.next, SSSYS_NO_SWITCH);
    EXPECT_EQ(runner.previous, SSSYS_NO_SWITCH);
    EXPECT_EQ(runner.work, work);
    runner.next = 1;
    // Job 0's epilogue runs on leaving it, but its prologue never ran.
    EXPECT_EQ(step(), (Lines{"epilogue 0", "prologue 1", "main 1"}));
    // The prologue-done flag is or-ed into current, while previous below holds only the plain
    // index.
    EXPECT_EQ(runner.current, 1 | SSSYS_PROLOGUE_DONE);
    EXPECT_EQ(runner.previous, 0);
    int argument = 0;
    EXPECT_EQ(step(&argument), (Lines{"main 1 arg"}));
    EXPECT_EQ(step(), (Lines{"main 1"}));
}

TEST_F(Runner, SwitchRunsTheLeftJobsEpilogueAndAPrologueRequestingASwitchSkipsMain)
{
    runner.next = 1;
    step();
    switchFromPrologue = true;
    runner.next = 2;
    // Job 1's epilogue is null, so nothing runs on leaving it; job 2's prologue sets next to 0,
    // which skips main 2, and that switch happens on the following step.
    EXPECT_EQ(step(), (Lines{"prologue 2"}));  // job 1 has no epilogue
    EXPECT_EQ(runner.next, 0);
    EXPECT_EQ(step(), (Lines{"epilogue 2", "prologue 0", "main 0"}));
    EXPECT_EQ(runner.previous, 2);
}

TEST_F(Runner, NoTableOrNoJobStopsTheStep)
{
    runner.next = 3;  // a null entry
    EXPECT_EQ(step(), Lines{});
    runner.next = 7;  // past the table
    EXPECT_EQ(step(), Lines{});
    // A null table with a count of zero also makes the step run nothing.
    sssysInit(&runner, nullptr, 0, nullptr);
    EXPECT_EQ(step(), Lines{});
}

}  // namespace
