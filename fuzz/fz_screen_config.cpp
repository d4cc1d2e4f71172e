// links: screen platform
// dict: screen_config
// seeds: sys/CONFIG.SCR fuzz/seeds/screen_config/*
// seed-prefix: 01
//
// The word processor's screen configuration "CONFIG.SCR", read into its
// values (the first byte says whether the mode keys are known). Whatever
// it holds is read to its end; a driver name, when there is one, is a
// token of the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/dr_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    ScreenConfig config;
    dr_parseConfig(text, data[0] & 1, config);
    if (!config.driver.empty() && text.find(config.driver) == std::string::npos) std::abort();
    return 0;
}
