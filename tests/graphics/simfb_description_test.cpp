// The numbers of the simulated screen's description, as the display server takes them: each form
// of the table the layout's check is held to as well.
#include <gtest/gtest.h>

#include "fb_info.h"
#include "screennumberforms.h"

namespace {

using vnq::test::ScreenNumberForm;

class ScreenDescriptionNumbers : public ::testing::TestWithParam<ScreenNumberForm> {};

TEST_P(ScreenDescriptionNumbers, EachFormIsTakenAsTheTableSays)
{
    const ScreenNumberForm& form = GetParam();
    const std::string described = vnq::test::withSmemLen(simfb::formatFbInfo(simfb::boardScreen()), form.written);
    ASSERT_NE(described.find(std::string("\nsmem_len ") + form.written + "\n"), std::string::npos) << described;
    simfb::FbInfo info;
    info.smemLen = 7;
    EXPECT_EQ(simfb::parseFbInfo(described, info), form.taken);
    EXPECT_EQ(info.smemLen, form.taken ? form.value : 7u) << "a description refused changed what was read before";
}

INSTANTIATE_TEST_SUITE_P(Forms, ScreenDescriptionNumbers, ::testing::ValuesIn(vnq::test::kScreenNumberForms),
                         [](const ::testing::TestParamInfo<ScreenNumberForm>& info) { return std::string(info.param.name); });

}  // namespace
