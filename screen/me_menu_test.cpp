#include "screen/me_menu.h"

#include <gtest/gtest.h>

#include "screen/kb_keys.h"
#include "screen/test_screen.h"
#include "screen/wn_window.h"

namespace {

// Terminal rows of the menu area with sc_bot 40: the rule on half-line 41
// (row 21), line 1 on 43 (row 22), line 2 on 45 (row 23).
constexpr int RULE_ROW = 21, LINE1 = 22, LINE2 = 23;

class Menus : public ::testing::Test {
  protected:
    Menus() { sc_bot = static_cast<int16_t>(psc_bot - 5); }
    TestScreen screen;
};

TEST_F(Menus, ListPicksWithEnterHotKeysOrGivesUpWithEsc) {
    struct Case {
        const char* keys;
        int result;
        int choice;
    } cases[] = {{"\r", 1, 1}, {"y", 1, 0}, {"N", 1, 1}, {"\x1b", 0, 1}, {"xY", 1, 0}};
    for (const Case& c : cases) {
        screen.type(c.keys);
        int16_t choice = 1;
        long bells = pl_bellCount();
        EXPECT_EQ(me_list("Yes   No", choice), c.result) << c.keys;
        EXPECT_EQ(choice, c.choice) << c.keys;
        EXPECT_EQ(pl_bellCount() - bells, c.keys[0] == 'x' ? 1 : 0) << c.keys;
        EXPECT_EQ(screen.text(LINE1), "Yes   No");
        EXPECT_EQ(screen.reversed(LINE1), ""); // left plain
    }
}

TEST_F(Menus, ListHighlightsTheWholeItemAndWrapsAround) {
    const char* line = "No   1: xxx, xxx xxx  2: xxx xxx, xxx";
    screen.key(KEY_LEFT_CODE); // from item 1 to the last
    screen.type("\r");
    int16_t choice = 0;
    ASSERT_EQ(me_list(line, choice), 1);
    EXPECT_EQ(choice, 2);
    // While the key was awaited the last item was highlighted in full.
    screen.key(KEY_RIGHT_CODE);
    screen.key(KEY_RIGHT_CODE); // from the last to item 1
    screen.type("\r");
    choice = 1;
    ASSERT_EQ(me_list(line, choice), 1);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(me_match('1', line), 2);
    EXPECT_EQ(me_match('x', line), 0);
    EXPECT_EQ(me_match('2', "One Two"), 0); // single blanks: one item
    EXPECT_EQ(me_match('O', "One Two"), 1);
}

TEST_F(Menus, TheHighlightCoversTheItemWhileAKeyIsAwaited) {
    struct Probe : KeySource {
        TestScreen* screen;
        std::string seen;
        bool read(BiosKey& key) override {
            seen = screen->reversed(LINE1);
            key = {28, 13};
            return true;
        }
        bool waiting() override { return true; }
    } probe;
    probe.screen = &screen;
    pl_setKeySource(&probe);
    int16_t choice = 1;
    ASSERT_EQ(me_list("No   1: xxx, xxx xxx  2: xxx", choice), 1);
    EXPECT_EQ(probe.seen, "     ###############");
    pl_setKeySource(&screen.keys);
}

const char* const helpMaybe = "Ask again later.";
const char* const helpQuit = "Quit the program.";
const me_line subMenu[] = {
    {0, "Alpha  Beta"},
    {1, "The first letter."},
    {1, "The second letter."},
};
const me_line menu[] = {
    {0, "Maybe   Letters   Quit"},
    {1, helpMaybe},
    {0, subMenu},
    {1, helpQuit},
};

TEST_F(Menus, HotKeysAndAltKeysChooseAndOthersRingTheBell) {
    unsigned char path[4] = {};
    screen.type("q");
    EXPECT_EQ(me_nu(menu, path, 0), 1);
    EXPECT_EQ(path[0], 3);
    screen.key(16 * 256); // Alt+Q
    EXPECT_EQ(me_nu(menu, path, 0), 1);
    EXPECT_EQ(path[0], 3);
    long bells = pl_bellCount();
    screen.type("xm");
    EXPECT_EQ(me_nu(menu, path, 0), 1);
    EXPECT_EQ(path[0], 1);
    EXPECT_EQ(pl_bellCount(), bells + 1);
}

TEST_F(Menus, APendingLeafKeyReturnsWithoutDrawing) {
    unsigned char path[4] = {};
    screen.driver.calls.clear();
    EXPECT_EQ(me_nu(menu, path, 'm'), 1);
    EXPECT_EQ(path[0], 1);
    EXPECT_TRUE(screen.driver.calls.empty());
    // A pending key naming a submenu opens it.
    screen.type("b");
    EXPECT_EQ(me_nu(menu, path, 'L'), 1);
    EXPECT_EQ(path[0], 2);
    EXPECT_EQ(path[1], 2);
}

TEST_F(Menus, MovingShowsEachItemsHelpLine) {
    unsigned char path[4] = {};
    struct Probe : KeySource {
        TestScreen* screen;
        std::vector<std::string> help;
        std::vector<BiosKey> keys{{15, 9}, {57, ' '}, {77, 0}, {75, 0}, {15, 0}, {1, 27}};
        size_t next = 0;
        bool read(BiosKey& key) override {
            help.push_back(screen->text(LINE2));
            key = keys[next++];
            return true;
        }
        bool waiting() override { return true; }
    } probe;
    probe.screen = &screen;
    pl_setKeySource(&probe);
    EXPECT_EQ(me_nu(menu, path, 0), 0); // Esc
    pl_setKeySource(&screen.keys);
    // Tab, blank and Right go on (wrapping); Left and Shift+Tab go back.
    EXPECT_EQ(probe.help, (std::vector<std::string>{helpMaybe, "Alpha  Beta", helpQuit, helpMaybe,
                                                    helpQuit, "Alpha  Beta"}));
}

TEST_F(Menus, SubmenusUpEscAndDown) {
    unsigned char path[4] = {};
    screen.key(KEY_UP_CODE);
    EXPECT_EQ(me_nu(menu, path, 0), -1); // Up in the top menu
    // Down opens a submenu, Up there returns to this menu on the same item,
    // Enter opens it again, and Enter there chooses Alpha.
    screen.key(KEY_RIGHT_CODE);
    screen.key(KEY_DOWN_CODE);
    screen.key(KEY_UP_CODE);
    screen.type("\r\r");
    EXPECT_EQ(me_nu(menu, path, 0), 1);
    EXPECT_EQ(path[0], 2);
    EXPECT_EQ(path[1], 1);
    // Down on a leaf does nothing; Esc in a submenu leaves the whole menu.
    screen.key(KEY_DOWN_CODE);
    screen.type("l\x1b");
    EXPECT_EQ(me_nu(menu, path, 0), 0);
}

TEST_F(Menus, TheHelpKeyBracketsTextModeAndRedrawsOnlyTheMenu) {
    unsigned char path[4] = {};
    me_frame();
    Window other;
    wn_open(other, 7, 22, 0, 79);
    wn_putstring(other, "keep me");
    screen.key(35 * 256); // Alt+H
    screen.type("q");
    screen.driver.calls.clear();
    EXPECT_EQ(me_nu(menu, path, 0), 1);
    std::vector<int> functions;
    for (const auto& call : screen.driver.calls)
        if (call.function() == 2 || call.function() == 3) functions.push_back(call.function());
    EXPECT_EQ(functions, (std::vector<int>{2, 3}));
    EXPECT_EQ(screen.text(5), "keep me");
    EXPECT_NE(screen.text(RULE_ROW), "");
    EXPECT_EQ(screen.text(LINE1), "Maybe   Letters   Quit");
}

TEST_F(Menus, DispShowsTwoLinesAndNullLeavesALineEmpty) {
    me_disp("first", "second");
    EXPECT_EQ(screen.text(LINE1), "first");
    EXPECT_EQ(screen.text(LINE2), "second");
    me_disp(nullptr, "only");
    EXPECT_EQ(screen.text(LINE1), "");
    EXPECT_EQ(screen.text(LINE2), "only");
}

TEST_F(Menus, GetstrAndGetnum) {
    std::string buf = "OLD";
    screen.type("\r");
    EXPECT_EQ(me_getstr("Name? ", buf, 10), 1);
    EXPECT_EQ(buf, "OLD"); // Enter first keeps the old value
    screen.type("new\bw\r");
    EXPECT_EQ(me_getstr("Name? ", buf, 10), 1);
    EXPECT_EQ(buf, "NEW"); // capitals; Backspace removed the last
    screen.type("abc\x1b");
    EXPECT_EQ(me_getstr("Name? ", buf, 2), 0);
    EXPECT_EQ(buf, "NEW");
    int16_t n = 12;
    long bells = pl_bellCount();
    screen.type("-4x-2\r");
    EXPECT_EQ(me_getnum("Count? ", n), 1);
    EXPECT_EQ(n, -42);
    EXPECT_EQ(pl_bellCount(), bells + 2);
}

} // namespace
