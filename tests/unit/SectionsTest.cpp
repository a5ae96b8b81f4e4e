// The window's sections, from each parameter's symbol: the gate's controls
// stand in a Gate section of their own, the other sections keep theirs.
#include "Parameters.h"
#include "Sections.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ui::Section;
using ui::sectionOf;

TEST(Sections, TheGateControlsAreInTheGateSection)
{
    EXPECT_EQ(sectionOf(params::kIds[params::kGateMode]), Section::gate);
    EXPECT_EQ(sectionOf(params::kIds[params::kGate]), Section::gate);
    EXPECT_EQ(sectionOf(params::kIds[params::kGateOpen]), Section::gate);
}

TEST(Sections, OnlyTheGateParametersAreInTheGateSection)
{
    for (uint32_t id = 0; id < params::kCount; ++id) {
        if (std::strncmp(params::kIds[id], "gate", 4) == 0) continue;
        EXPECT_NE(sectionOf(params::kIds[id]), Section::gate) << params::kIds[id];
    }
}

TEST(Sections, TheOutputSectionKeepsMixAndGain)
{
    EXPECT_EQ(sectionOf(params::kIds[params::kMix]), Section::output);
    EXPECT_EQ(sectionOf(params::kIds[params::kGain]), Section::output);
}

TEST(Sections, TheGateSectionIsNamedGateAndStandsLast)
{
    EXPECT_STREQ(ui::sectionName(Section::gate), "Gate");
    EXPECT_EQ(static_cast<int>(Section::gate) + 1, static_cast<int>(Section::count));
}

} // namespace
