/*
 * Tests CCommandTable, which pairs a command id with a handler and an optional rule that fills a
 * CCmdUI; Execute runs the handler only when the rule enables it, and Query reports the enabled
 * and checked state.
 */
#include "framework/CCommandTable.h"

#include <gtest/gtest.h>

TEST(CCommandTable, RuleIsCheckedBeforeEveryDispatch) {
    CCommandTable table;
    bool enabled = false;
    int runs = 0;
    table.Add(1, [&] { ++runs; }, [&](CCmdUI& ui) { ui.Enable(enabled); });

    EXPECT_FALSE(table.Execute(1));
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_TRUE(table.Execute(1));
    EXPECT_EQ(runs, 1);
}

TEST(CCommandTable, CommandWithoutHandlerIsDisabledAndCheckStateComesFromTheRule) {
    CCommandTable table;
    table.Add(2, [] {}, [](CCmdUI& ui) { ui.SetCheck(true); });
    // With no rule, a command that has a handler counts as enabled and unchecked.
    table.Add(3, [] {});

    EXPECT_FALSE(table.Query(4).enabled);
    EXPECT_FALSE(table.Execute(4));
    EXPECT_TRUE(table.Query(2).enabled);
    EXPECT_TRUE(table.Query(2).checked);
    EXPECT_TRUE(table.Query(3).enabled);
    EXPECT_FALSE(table.Query(3).checked);
}
