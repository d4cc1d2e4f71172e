/*
 * Tests the screen primitives at two levels. The first tests compare the exact words or registers
 * that reach the recording driver, one calling convention each. The BothConventions tests then
 * draw through either convention and compare the resulting screen, so the two forms may differ in
 * their arguments but not in their effect. TestScreen selects the build and provides the driver
 * whose calls and grid are examined.
 */
#include "screen/sc_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/test_screen.h"

namespace {

using Words = std::vector<uint16_t>;

TEST(ScreenPrimitives, TheStackFormDoublesRowsAndSkipsEmptyRectangles) {
    TestScreen screen(testStackBuild);
    FarPtr a = pl_far(ft_addr(1, 'A'));
    sc_or(9, 3, 1, 'A', 8, 22);
    sc_xor(9, 3, 0, GLYPH_SOLID, 8, 9);
    sc_erase(8, 0, 22, 79);
    sc_move(10, 2, 22, 79, -2, 0);
    sc_erase(9, 5, 8, 5); // empty: not passed on
    sc_move(9, 6, 9, 5, 0, 1);
    sc_or(9, 3, 1, 0xB0, 8, 22); // no glyph: passed on with a null address
    sc_text();
    sc_term();
    std::vector<Words> words;
    // Takes the calls in order and stops at the first that did not arrive in stack form.
    for (const auto& call : screen.driver.calls) {
        ASSERT_TRUE(call.stacked);
        words.push_back(call.words);
    }
    FarPtr solid = pl_far(ft_addr(0, GLYPH_SOLID));
    std::vector<Words> expected = {
        {5, a.off, a.seg, 17, 3, 14, 43},
        {6, solid.off, solid.seg, 17, 3, 14, 17},
        {7, 14, 0, 43, 79},
        {8, 18, 2, 43, 79, static_cast<uint16_t>(-4), 0},
        {5, 0, 0, 17, 3, 14, 43},
        {2},
        {1},
    };
    // Nine primitives were called and seven calls are expected, so comparing whole lists also
    // proves that the two empty rectangles were dropped.
    EXPECT_EQ(words, expected);
    // Makes sure the first entry held a real address; a null one would look just like the missing
    // glyph's.
    EXPECT_FALSE(a.isNull());
}

TEST(ScreenPrimitives, TheRegisterFormPassesHalfLinesAndColumnsFromOne) {
    TestScreen screen(testRegisterBuild);
    FarPtr a = pl_far(ft_addr(1, 'A'));
    sc_or(9, 3, 1, 'A', 8, 22);
    sc_or(9, 3, 1, 0xB0, 8, 22); // no glyph: no call at all
    sc_erase(8, 0, 22, 79);
    sc_move(10, 2, 22, 79, -2, 1);
    sc_erase(9, 5, 8, 5); // passed on as it is
    const auto& calls = screen.driver.calls;
    // Five primitives, four calls: the character without a glyph is the one left out.
    ASSERT_EQ(calls.size(), 4u);
    const DriverRegs& glyph = calls[0].regs;
    // The function number travels in the high byte of AX.
    EXPECT_EQ(glyph.ax, 0x0500);
    EXPECT_EQ(glyph.bx, 9);
    EXPECT_EQ(glyph.di, 4);
    EXPECT_EQ(glyph.dx, 8);
    EXPECT_EQ(glyph.cx, 22);
    EXPECT_EQ(glyph.ds, a.seg);
    EXPECT_EQ(glyph.si, a.off);
    EXPECT_EQ(calls[1].regs.ax, 0x0700);
    EXPECT_EQ(calls[1].regs.bx, 8 << 8 | 22);
    // Columns 0 to 79 become 1 to 80.
    EXPECT_EQ(calls[1].regs.cx, 1 << 8 | 80);
    EXPECT_EQ(calls[2].regs.ax, 0x0800);
    // Row distance -2 is 0xFE in the high byte, column distance 1 is the low byte.
    EXPECT_EQ(calls[2].regs.dx, 0xFE01);
    EXPECT_EQ(calls[3].regs.bx, 9 << 8 | 8);
}

// The same drawing reaches the same screen through either convention.
class BothConventions : public ::testing::TestWithParam<const ScreenBuild*> {};

TEST_P(BothConventions, DrawEraseMoveAndClip) {
    TestScreen screen(*GetParam());
    for (int col = 0; col < 4; ++col)
        sc_or(2, col, 1, "ABCD"[col], 0, 6);
    sc_or(4, 0, 1, 'E', 0, 6);
    sc_or(8, 0, 1, 'F', 0, 6); // outside the band
    sc_or(0, 10, 0, GLYPH_RULE, 0, 6);
    EXPECT_EQ(screen.text(0), std::string(10, ' ') + "\u2500");
    EXPECT_EQ(screen.text(1), "ABCD");
    EXPECT_EQ(screen.text(2), "E");
    EXPECT_EQ(screen.text(4), "");
    sc_xor(2, 1, 0, GLYPH_SOLID, 1, 2);
    sc_xor(2, 2, 0, GLYPH_SOLID, 1, 2);
    EXPECT_EQ(screen.reversed(1), " ##");
    // The same XOR again removes the mark from column 2 and leaves column 1 marked.
    sc_xor(2, 2, 0, GLYPH_SOLID, 1, 2);
    EXPECT_EQ(screen.reversed(1), " #");
    // The move copies: column 1 is not cleared, so its B appears twice until the erase below.
    sc_move(1, 1, 2, 3, 0, 1); // "BCD" one right: "ABBCD"
    EXPECT_EQ(screen.text(1), "ABBCD");
    sc_erase(1, 1, 2, 1);
    EXPECT_EQ(screen.text(1), "A BCD");
    sc_move(1, 0, 4, 4, 2, 0); // both lines one line down
    EXPECT_EQ(screen.text(2), "A BCD");
    EXPECT_EQ(screen.text(3), "E");
    sc_erase(3, 0, 3, 79); // half-line 3 only: the glyphs at 4 stay
    EXPECT_EQ(screen.text(2), "A BCD");
    sc_erase(4, 0, 4, 79);
    EXPECT_EQ(screen.text(2), "");
}

TEST_P(BothConventions, ModesAndTheDriversStart) {
    TestScreen screen(*GetParam());
    EXPECT_TRUE(screen.driver.started());
    EXPECT_TRUE(screen.driver.graphics());
    sc_text();
    EXPECT_FALSE(screen.driver.graphics());
    sc_graph();
    EXPECT_TRUE(screen.driver.graphics());
    sc_term();
    EXPECT_FALSE(screen.driver.started());
    // The grid keeps its size after sc_term has stopped the driver.
    EXPECT_EQ(screen.driver.grid().rows(), 46);
    EXPECT_EQ(screen.driver.grid().cols(), 80);
}

// Runs each BothConventions test twice, once per build; the parameters are pointers to the two
// descriptions.
INSTANTIATE_TEST_SUITE_P(Builds, BothConventions,
                         ::testing::Values(&testStackBuild, &testRegisterBuild));

TEST(ScreenPrimitives, StackStartPassesTheConfiguredModes) {
    TestScreen screen(testStackBuild);
    sc_co1 = 3;
    sc_co2 = 5;
    sc_gm = 0x12;
    sc_init();
    // The single entry is this sc_init; the start that TestScreen made itself is not in the list.
    ASSERT_EQ(screen.driver.calls.size(), 1u);
    EXPECT_EQ(screen.driver.calls[0].words, (Words{0, 3, 5, 0x12}));
    EXPECT_EQ(screen.driver.mode()[2], 0x12);
}

TEST(ScreenPrimitives, NothingIsCalledBeforeADriverIsLoaded) {
    HeadlessDriver terminal("TERMINAL");
    dv_register(terminal);
    // Clears both the image and the driver address, so that the registered terminal could only be
    // reached by mistake.
    gr_setImage(nullptr, 0);
    sc_driver = {};
    sc_term();
    sc_or(1, 1, 1, 'A', 0, 4);
    EXPECT_TRUE(terminal.calls.empty());
    // Unregistered by hand because the terminal is local to this test and no TestScreen manages
    // it.
    dv_unregister(terminal);
}

} // namespace
