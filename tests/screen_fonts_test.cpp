// The shipped screen fonts are what the font tool makes of the console
// font they name as their origin.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e_support.h"

namespace {

constexpr const char* CONSOLE_FONT = "/usr/share/consolefonts/Uni2-VGA14.psf.gz";

TEST(ScreenFonts, TheShippedFontsAreMadeFromTheConsoleFont) {
    // A missing console font fails the test here instead of skipping it, since nothing below can
    // run without it.
    ASSERT_EQ(access(CONSOLE_FONT, R_OK), 0)
        << CONSOLE_FONT << " is missing: install the Debian package console-setup-linux";
    e2e::ScratchDir dir;
    // The redirection needs a shell; font.psf lands in the scratch directory because that is the
    // working directory, and gzip's exit status becomes the shell's.
    e2e::RunResult unpacked = e2e::run(
        "/bin/sh", {"-c", std::string("gzip -dc ") + CONSOLE_FONT + " > font.psf"}, dir.path());
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    e2e::RunResult made = e2e::run(std::string(QT_TOOLS_DIR) + "/mkfont",
                                   {dir.file("font.psf"), dir.path()}, dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Comparing inside EXPECT_TRUE keeps the binary font bytes out of a failure message, and a
    // mismatch in the first font still lets the second be checked.
    for (const char* font : {"SYSTEM.SFN", "STANDARD.SFN"})
        EXPECT_TRUE(dir.read(font) == e2e::readFile(std::string(QT_SOURCE_DIR) + "/sys/" + font))
            << font << " differs from the tool's output: run make fonts";
}

TEST(ScreenFonts, TheToolRefusesWhatIsNoConsoleFont) {
    e2e::ScratchDir dir;
    dir.write("junk.psf", "not a font");
    e2e::RunResult r = e2e::run(std::string(QT_TOOLS_DIR) + "/mkfont",
                                {dir.file("junk.psf"), dir.path()}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    // The input must remain the only entry, so a refusal that leaves a partial font behind fails
    // too.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"junk.psf"});
}

} // namespace
