// Test fixture base of the index test binary: runs a test under each build's
// encoding, with the separator's font byte set to the symbol font as the
// driver does, and writes phrases as "a~b" for words joined by the separator.
#pragma once

#include "index/cd_build.h"
#include "index/wd_entry.h"
#include "screen/dr_collate.h"
#include "screen/ft_fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlex {

class EncodedTest : public ::testing::TestWithParam<const IndexBuild*> {
  protected:
    void SetUp() override {
        setBuild(*GetParam());
        squiggle[1] = symbolFont;
    }
    void TearDown() override {
        setBuild(vorlexBuild);
        squiggle[1] = ' ';
        dr_sortBuiltin();
    }
    static std::string text(const std::string& tilded) {
        std::string out;
        for (char c : tilded) {
            if (c == '~')
                out += squiggle;
            else
                out += c;
        }
        return out;
    }
};

// Instantiates an EncodedTest suite once for each build, named after its program.
#define INSTANTIATE_FOR_BUILDS(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Builds, Suite, ::testing::Values(&vorlexBuild, &vorlex3Build),                             \
        [](const auto& info) { return std::string(info.param->programName); })

// "chapter-page " for each reference of a list.
inline std::string pagesOf(const PageList& list) {
    std::string out;
    for (const PageRef& r : list)
        out += std::to_string(r.chapter) + "-" + std::to_string(r.page) + " ";
    return out;
}

} // namespace vorlex
