/*
 * Checks that a reset restores presets that are not all zero: lastDynamicSubMode and
 * monitorFinished return to 1, while SeriesNumber and ShuttingDown return to 0.
 */
#include "base/global_state.h"
#include "support/program_state.h"

#include <gtest/gtest.h>

namespace nelvo {

TEST(GlobalState, ResetRestoresThePresets) {
    globalState.lastDynamicSubMode = 3;
    globalState.monitorFinished = 0;
    globalState.SeriesNumber = 12;
    test::resetGlobalState();
    EXPECT_EQ(globalState.lastDynamicSubMode, 1);
    EXPECT_EQ(globalState.monitorFinished.load(), 1);
    EXPECT_EQ(globalState.SeriesNumber, 0u);
    EXPECT_EQ(globalState.ShuttingDown.load(), 0);
}

}  // namespace nelvo
