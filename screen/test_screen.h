// A screen for tests: the shipped screen fonts, a driver image naming the
// headless driver, and scripted keys, in either build's calling convention.
#pragma once

#include <gtest/gtest.h>

#include "platform/pl_keys.h"
#include "screen/dr_config.h"
#include "screen/dr_sysdir.h"
#include "screen/dv_headless.h"
#include "screen/ft_fonts.h"
#include "screen/gr_call.h"
#include "screen/sc_build.h"
#include "screen/sc_screen.h"
#include "tests/e2e_support.h"

inline const ScreenBuild testStackBuild = {DriverCall::Stack, 5, false, true, true};
inline const ScreenBuild testRegisterBuild = {DriverCall::Registers, '\\', true, false, false};

// Scripted keys that, once the script is used up, report it and answer Esc
// and Y in turn, which ends every dialog, instead of ending the test
// program as a lost keyboard would.
class TestKeys : public ScriptedKeys {
  public:
    bool read(BiosKey& key) override {
        if (ScriptedKeys::read(key)) return true;
        if (overrun++ == 0) ADD_FAILURE() << "the test's keys ran out";
        if (overrun > 1000) return false;
        key = overrun % 2 ? BiosKey{1, 27} : BiosKey{21, 'Y'};
        return true;
    }
    int overrun = 0;
};

class TestScreen {
  public:
    explicit TestScreen(const ScreenBuild& build = testStackBuild) {
        ft_reset();
        dr_resetConfig();
        sc_setBuild(build);
        sextname = ".SFN";
        sc_hsize = 640;
        sc_vsize = 320;
        dr_useSysdir(QT_SOURCE_DIR "/sys");
        ScreenFailure failure;
        EXPECT_EQ(ft_readGlyphs("SYSTEM", ' ', failure), 0);
        EXPECT_EQ(ft_readGlyphs("STANDARD", '1', failure), 0);
        dir.write("HEADLESS.DRV", "QUILLMARK DRIVER HEADLESS\n");
        dv_register(driver);
        EXPECT_EQ(dr_load(dir.file("HEADLESS"), failure), 0);
        pl_setKeySource(&keys);
        sc_init();
        sc_graph();
        driver.calls.clear();
    }
    ~TestScreen() {
        pl_setKeySource(nullptr);
        dv_unregister(driver);
        gr_setImage(nullptr, 0);
        sc_driver = {};
        gr_init({});
        ft_reset();
        dr_resetConfig();
        dr_useSysdir("");
        sc_setBuild(testStackBuild);
    }

    // A key the way kb_waitch reports it, as the BIOS pair that gives it.
    void key(uint16_t code) {
        if (code < 256)
            keys.add({pl_scanOfChar(static_cast<unsigned char>(code)), static_cast<uint8_t>(code)});
        else
            keys.add({static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code & 0xFF)});
    }
    void type(std::string_view text) { keys.type(text); }

    // Terminal row `line` of the screen, as text and as its reversed cells.
    std::string text(int line) const { return driver.text(line); }
    std::string reversed(int line) const { return driver.reversed(line); }

    e2e::ScratchDir dir;
    HeadlessDriver driver;
    TestKeys keys;
};
