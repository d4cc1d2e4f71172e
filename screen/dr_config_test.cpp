/*
 * Checks the configuration parser on plain text, then driver loading and start-up on real files.
 * The parser cases go through parse, which begins with a fresh ScreenConfig, so an untouched field
 * shows its default. The DriverLoading tests run inside a scratch directory and reset the global
 * settings before and after, because dr_config keeps the earlier value of a key that is absent.
 */
#include "screen/dr_config.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/pl_files.h"
#include "screen/dr_sysdir.h"
#include "screen/dv_headless.h"
#include "screen/ft_fonts.h"
#include "screen/gr_call.h"
#include "tests/e2e_support.h"

namespace {

ScreenConfig parse(std::string_view text, bool modeKeys = true) {
    ScreenConfig c;
    dr_parseConfig(text, modeKeys, c);
    return c;
}

TEST(ScreenConfiguration, KeysInAnyOrderRepeatedOrMixed) {
    ScreenConfig plain = parse("GR EGA GX .FNT GH 640 GV 350");
    EXPECT_EQ(plain.driver, "EGA");
    EXPECT_EQ(plain.sextname, ".FNT");
    EXPECT_EQ(plain.hsize, 640);
    EXPECT_EQ(plain.vsize, 350);
    // The unknown XX and ZZ are skipped, and their values are read as keys in turn: "12", then
    // "wo" and "rd". Of repeated keys the last one wins, so EGA replaces VGA and 350 replaces 200.
    ScreenConfig mixed = parse("XX 12\nGV 200 GH 640\nGR VGA ZZ word GR EGA\n  GX .FNT GV 350\n");
    EXPECT_EQ(mixed.driver, plain.driver);
    EXPECT_EQ(mixed.sextname, plain.sextname);
    EXPECT_EQ(mixed.hsize, plain.hsize);
    EXPECT_EQ(mixed.vsize, plain.vsize);
}

TEST(ScreenConfiguration, WordsAreReadTwoCharactersAtATime) {
    // A skipped value beginning with "GR" is that key and a driver name.
    EXPECT_EQ(parse("ZZ GRAPHIC").driver, "APHIC");
    // A longer key word is pieces of two; "GHGV" is GH with no number, then
    // GV reading the next token.
    ScreenConfig c = parse("GHGV 480");
    EXPECT_EQ(c.hsize, 0);
    EXPECT_EQ(c.vsize, 480);
    // The name is at most 8 characters; the rest is read as keys.
    EXPECT_EQ(parse("GR LONGNAMEGX").driver, "LONGNAME");
    EXPECT_EQ(parse("GR LONGNAMEGX.F").sextname, ".F");
    EXPECT_EQ(parse("gr EGA").driver, ""); // keys are case-sensitive
    EXPECT_EQ(parse("GR").driver, "");
}

TEST(ScreenConfiguration, AValueThatDoesNotConvertIsReadAsKeys) {
    // The first GH meets "GV", which is no number, so GV is read as a key and takes 350. The
    // second GH takes 12 and leaves "x", an unknown key of one character.
    ScreenConfig c = parse("GH GV 350 GH 12x GX .F");
    EXPECT_EQ(c.hsize, 12);
    EXPECT_EQ(c.vsize, 350);
    EXPECT_EQ(c.sextname, ".F");
    // A sign without a digit is no number, so "-x" is left whole and skipped as an unknown key.
    EXPECT_EQ(parse("GH -x GV 7").vsize, 7);
    EXPECT_EQ(parse("GH 70000").hsize, static_cast<int16_t>(70000 & 0xFFFF)); // kept to 16 bits
}

TEST(ScreenConfiguration, ModeKeysInHexadecimalAndOctal) {
    ScreenConfig c = parse("GM 1f CO 17 777");
    EXPECT_EQ(c.gm, 0x1f);
    EXPECT_EQ(c.co1, 017);
    EXPECT_EQ(c.co2, 0777);
    EXPECT_EQ(parse("GM 0x10").gm, 0x10);
    // X is no octal digit, so the second colour value keeps its default of 7 while the first is
    // already set.
    ScreenConfig half = parse("CO 5 X");
    EXPECT_EQ(half.co1, 5);
    EXPECT_EQ(half.co2, 7);
    ScreenConfig defaults = parse("CO 9");
    EXPECT_EQ(defaults.co1, 0); // 9 is no octal digit
    // With the mode keys off, "GM", "1f", "CO", "1" and "2" are each skipped as unknown keys, and
    // GR is still found after them.
    ScreenConfig ignored = parse("GM 1f CO 1 2 GR X", false);
    EXPECT_EQ(ignored.gm, 0);
    EXPECT_EQ(ignored.co1, 0);
    EXPECT_EQ(ignored.driver, "X");
}

class DriverLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        // The working directory belongs to the whole process, so it is saved before the change and
        // put back in TearDown.
        saved = pl_getcwd();
        ASSERT_EQ(pl_chdir(dir.path()), 0);
        dr_resetConfig();
    }
    void TearDown() override {
        dv_unregister(headless);
        gr_setImage(nullptr, 0);
        ASSERT_EQ(pl_chdir(saved), 0);
        dr_resetConfig();
    }
    e2e::ScratchDir dir;
    std::string saved;
    HeadlessDriver headless{"TERMINAL"};
};

TEST_F(DriverLoading, ConfigReadsTheFileAndLoadsTheDriverWithItsExtension) {
    // The file is written in small letters although dr_config asks for "CONFIG.SCR", so this also
    // checks that letter case does not matter. The driver name's own extension gives way to
    // ".DRV": MINE.BIN loads MINE.DRV.
    dir.write("config.scr", "GR MINE.BIN GX .SFN GH 640 GV 320 GM 2 CO 1 3\n");
    std::string image = "QUILLMARK DRIVER SOMETHING\n" + std::string(37, 'x');
    dir.write("MINE.DRV", image);
    ScreenFailure failure;
    ASSERT_EQ(dr_config(failure), 0);
    EXPECT_EQ(sextname, ".SFN");
    EXPECT_EQ(sc_hsize, 640);
    EXPECT_EQ(sc_vsize, 320);
    // GM and CO count only when sc_build().modeKeys is set, so these three checks depend on the
    // build in force.
    EXPECT_EQ(sc_gm, 2);
    EXPECT_EQ(sc_co1, 1);
    EXPECT_EQ(sc_co2, 3);
    ASSERT_EQ(dr_image(), image);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(dr_image().data()) % 16, 0u);
    EXPECT_FALSE(sc_driver.isNull());
    EXPECT_EQ(sc_driver.off, 0); // the image begins its own segment
}

TEST_F(DriverLoading, FailuresNameTheFile) {
    ScreenFailure failure;
    // The scratch directory is still empty here, so the configuration file itself is what cannot
    // be opened.
    ASSERT_EQ(dr_config(failure), -1);
    EXPECT_STREQ(failure.where, "dr_config");
    EXPECT_EQ(failure.fault, ScreenFault::OpenError);
    EXPECT_EQ(failure.argument, "CONFIG.SCR");
    dir.write("CONFIG.SCR", "GH 640\n"); // no driver named
    ASSERT_EQ(dr_config(failure), -1);
    // The missing driver file is detected in dr_load, which reports it under the name "dr_config".
    EXPECT_STREQ(failure.where, "dr_config");
    EXPECT_EQ(failure.argument, ".DRV");
}

TEST_F(DriverLoading, TheSignatureChoosesTheDriverAndOthersGetTheTerminal) {
    HeadlessDriver other("OTHER");
    dv_register(headless);
    dv_register(other);
    const char named[] = "QUILLMARK DRIVER OTHER with words\n";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(named);
    // The length leaves out the closing zero byte of the literal, as a driver image has none.
    EXPECT_EQ(dv_serving(bytes, sizeof named - 1), &other);
    const unsigned char adapter[] = {0xEB, 0x10, 0x90, 0x00};
    // Bytes without the signature, a signature with an unregistered name and no image at all must
    // each end at the driver named "TERMINAL".
    EXPECT_EQ(dv_serving(adapter, sizeof adapter), &headless);
    const char unknown[] = "QUILLMARK DRIVER NOSUCH";
    EXPECT_EQ(dv_serving(reinterpret_cast<const unsigned char*>(unknown), sizeof unknown - 1),
              &headless);
    EXPECT_EQ(dv_serving(nullptr, 0), &headless);
    dv_unregister(other);
}

TEST_F(DriverLoading, StartUpReadsTheShippedSystemDirectoryAndReturns) {
    ft_reset();
    // Also starts the directory state afresh, so that dr_startup makes its first entry and saves
    // the scratch directory as the one to return to.
    dr_useSysdir(QT_SOURCE_DIR "/sys");
    ScreenFailure failure;
    ASSERT_EQ(dr_startup(failure), 0);
    EXPECT_EQ(pl_getcwd(), dir.path()); // back in the user's directory
    // The shipped configuration and fonts make an 80 x 24 terminal screen
    // whose window rules never share a terminal row with text.
    EXPECT_EQ(psc_rgt, 79);
    EXPECT_EQ(psc_bot, 45);
    // 45 is 4 * 11 + 1, so the last pixel line is the second of its group of four.
    EXPECT_EQ(psc_bot % 4, 1);
    EXPECT_EQ(dr_image().substr(0, 25), "QUILLMARK DRIVER TERMINAL");
    EXPECT_STREQ(ft_name(0), "SYSTEM");
    EXPECT_STREQ(ft_name(1), "STANDARD");
    ASSERT_NE(ft_addr(0, 99), nullptr);
    for (int row = 0; row < 14; ++row)
        EXPECT_EQ(ft_addr(0, 99)[row], 0xFF); // the solid cell
    EXPECT_NE(ft_addr(1, 99)[6], 0xFF);       // a letter in the standard font
    // Drops the saved directories, so that later tests do not inherit them.
    dr_useSysdir("");
    ft_reset();
}

} // namespace
