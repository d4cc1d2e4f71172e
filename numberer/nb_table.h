// The run's two tables: `remapTable` maps the old number of every numbered
// counter variable to its new number; `refTable` maps labels to numbers.
#pragma once

#include <memory>
#include <string>

#include "numberer/nb_list.h"
#include "numberer/nb_numlist.h"

namespace tallix {

constexpr std::size_t MAXLABEL = 32;

struct RemapInfo {
    char letter;
    int generation; // which setting of the counter (or of an outer one) is in force
    NumList oldNumber;
    NumList newNumber;
};

struct RefInfo {
    std::string label; // at most MAXLABEL characters
    char letter;
    NumList number;
};

// Stores a mapping in the current generation of `letter` (numbers, which
// always have their own level, are never empty; an empty one is not
// stored). One with the same
// letter and an equal old number in that generation is replaced and
// returned, for the caller to report.
std::unique_ptr<RemapInfo> remapInsert(char letter, const NumList& oldNumber,
                                       const NumList& newNumber);
// The same for a counter's step, with the numbers given as their innermost
// level and the levels after it.
std::unique_ptr<RemapInfo> remapInsertStep(char letter, int16_t oldValue, const NumList& oldOuter,
                                           int16_t newValue, const NumList& newOuter);
// The new number for an old one in the current generation, or an empty list.
NumList remapLookup(char letter, const NumList& oldNumber);
// A setting of `letter` starts a new generation of its mappings and of
// those of every counter nested under it (in `counters`).
void remapRestart(char letter);
// Both passes count generations from the start.
void remapResetGenerations();
bool remapEmpty();

// Stores a label (cut to MAXLABEL); an earlier one of that label is replaced.
void refDefine(const std::string& label, char letter, const NumList& number);
const RefInfo* refLookup(const std::string& label);
bool refEmpty();
// Calls f(const RefInfo&) in ascending label order (plain byte order).
void refWalk(void (*f)(const RefInfo&, void*), void* context);

// Empties both tables and the generations (for a new run, and tests).
void tablesClear();

} // namespace tallix
