// Every operation page of every edition against the pictures the build draws for it: the
// buttons its background draws answer a touch on any of their points with their own item,
// and the labels sit in their frames. The pages are those the page table lists, opened
// through the clock screen as the terminal opens them.

#include "clockfixture.h"

#include "operationpages.h"
#include "picturelayout.h"

namespace {

class OperationPictures : public ClockFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        OperationPages::install();
        // The clock starts in the basic edition; the pages take the edition as they open.
        startActiveClock();
        if (GetParam() != ZSystem::Basic)
            useCloudEdition(GetParam());
    }

    static void expectSoundLayout(const QStringList& updates)
    {
        const QStringList faults = vnq::test::pictureLayoutFaults(updates.join(QString()));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_P(OperationPictures, EveryPageAnswersTouchesWhereItsBackgroundDrawsButtons)
{
    for (int number = 1; number < 100; ++number) {
        if (!PageTable::contains(PageTable::MovePage, number))
            continue;
        SCOPED_TRACE(number);
        const QStringList updates = updatesOf([&] { clock->movePage(number, probe->currentPage()); }, 0);
        ASSERT_NE(probe->currentPage(), nullptr);
        expectSoundLayout(updates);
    }
}

std::string editionName(const ::testing::TestParamInfo<int>& info)
{
    const char* const names[] = {"basic", "cloud", "merid"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Editions, OperationPictures,
                         ::testing::Values(int(ZSystem::Basic), int(ZSystem::Cloud), int(ZSystem::Merid)), editionName);

}  // namespace
