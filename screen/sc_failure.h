// How a step of the display start-up failed, for the program to report:
// the toolkit itself never ends the process.
#pragma once

#include <string>

enum class ScreenFault {
    None,
    OpenError,        // a file that cannot be opened (argument: its name)
    MemoryError,      // no memory for a driver image or a font's glyphs
    PositionConflict, // another font already holds the position (argument: the name)
};

struct ScreenFailure {
    const char* where = nullptr; // the operation that failed ("dr_config", "ft_read", ...)
    ScreenFault fault = ScreenFault::None;
    std::string argument;
    bool hasArgument = false;
};

inline int sc_fail(ScreenFailure& failure, const char* where, ScreenFault fault,
                   const std::string* argument = nullptr) {
    failure.where = where;
    failure.fault = fault;
    failure.hasArgument = argument != nullptr;
    failure.argument = argument ? *argument : std::string();
    return -1;
}
