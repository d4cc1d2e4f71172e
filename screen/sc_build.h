// What differs between the two builds in the toolkit: how the display
// driver is called, the font change inside displayed text, the keys read
// from the screen configuration and whether kb_ready reads a waiting key.
// The program's per-build description picks one at start.
#pragma once

enum class DriverCall {
    Registers, // gr_go: arguments in registers, rows in half-lines, columns from 1
    Stack,     // 16-bit words on the stack, rows doubled, empty rectangles skipped
};

struct ScreenBuild {
    DriverCall driverCall;
    char fontEscape;    // introduces a font change in displayed text
    bool escapeDoubles; // a doubled escape is one escape character
    bool modeKeys;      // "GM" and "CO" are read from the configuration
    bool readyReads;    // kb_ready reads a waiting key
};

// The description in force; the stack-call build's until one is chosen.
const ScreenBuild& sc_build();
void sc_setBuild(const ScreenBuild& description);
