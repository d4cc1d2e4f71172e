// The screen configuration "CONFIG.SCR" (which driver, the screen size, the
// screen fonts' extension), the loading of the display driver it names,
// and the display start-up of an interactive run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/sc_failure.h"

// Filled by dr_config; zero or empty at start unless noted.
extern std::string sextname; // extension of the screen font files, with its dot
extern int16_t sc_hsize;     // screen width in pixels
extern int16_t sc_vsize;     // screen height in pixels
extern uint16_t sc_gm;       // for the driver's start (stack-call build); 0
extern uint16_t sc_co1;      // the same; 0
extern uint16_t sc_co2;      // the same; 7

// The values a configuration text sets, read as dr_config reads the file.
struct ScreenConfig {
    std::string driver; // "GR"; empty when absent
    std::string sextname;
    int16_t hsize = 0, vsize = 0;
    uint16_t gm = 0, co1 = 0, co2 = 7;
};

// Reads keys and values from `text`: keys are tokens of at most two
// characters; a value that does not convert is read as keys again.
// `modeKeys` says whether "GM" and "CO" are known.
void dr_parseConfig(std::string_view text, bool modeKeys, ScreenConfig& config);

// Reads "CONFIG.SCR" from the current directory into the configuration and
// loads the driver it names. 0, or -1 with `failure` filled.
int dr_config(ScreenFailure& failure);

// Loads the driver file `name` with the extension ".DRV" into a block of
// its length + 16 bytes, its image on a 16-byte boundary, and records its
// first byte as the driver's entry point. 0, or -1 with `failure` filled.
int dr_load(const std::string& name, ScreenFailure& failure);

// The loaded image ("" before dr_load) and its entry point.
std::string_view dr_image();

// The display side of an interactive run: in the system directory, the
// configuration and driver, then the screen fonts "SYSTEM" at position 0
// and "STANDARD" at position 1. 0, or -1 with `failure` filled (the
// current directory may then still be the system directory).
int dr_startup(ScreenFailure& failure);

// The configuration of a program that has read none (tests).
void dr_resetConfig();
