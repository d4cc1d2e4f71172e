// The 26 counters "A" to "Z" with their hierarchy, and the writing and
// reading of hierarchical numbers in the five number styles.
#pragma once

#include <cstdint>
#include <string>

#include "numberer/nb_list.h"
#include "numberer/nb_numlist.h"

namespace tallix {

class Counter {
  public:
    Counter() = default;
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    char letter = 'A';
    int16_t value = 0;
    Counter* parent = nullptr;
    PAlist<Counter> children{10};
    char style = '1';
    char separator = '.';
    int16_t depth = 1;
    int16_t resetValue = 0;

    // The value becomes v; every counter nested under this one, however
    // deeply, takes its reset value.
    void set(int16_t v);
    // A non-zero v becomes the reset value; then set(resetValue).
    void reset(int16_t v);
    void step() { set(static_cast<int16_t>(value + 1)); }
    // This counter's value, then its parent's numbers.
    NumList numbers() const;
    // The numbers without this counter's own level: the levels after the
    // first of `numbers`.
    NumList outerNumbers() const;
    // Sets the value from the last part of a number text ("2.3." sets 3).
    void setFromText(const std::string& text);
    // True if `other` is this counter or nested under it through children.
    bool reaches(const Counter& other) const;

  private:
    NumList levels(int count) const;
    // The list `numbers` last gave for this level, used again while the
    // value and the levels above it stay: numbers taken one after another
    // share their outer levels.
    mutable NumList kept_;
};

class CounterTable {
  public:
    CounterTable();
    CounterTable(const CounterTable&) = delete;
    CounterTable& operator=(const CounterTable&) = delete;

    // `letter` must be "A" to "Z".
    Counter& operator[](char letter) { return c_[letter - 'A']; }
    const Counter& operator[](char letter) const { return c_[letter - 'A']; }
    // Back to the state before any style file: no parents, style "1",
    // separator ".", depth 1, values and reset values 0.
    void clear();
    // reset(0) for every counter.
    void resetAll();

  private:
    Counter c_[26];
};

// The new numbering and the numbers the documents already carry.
extern CounterTable counters;
extern CounterTable oldCounters;

// The page counter P: whatever steps or sets it in `counters` does the same
// in `oldCounters`, so that counters nested under P keep their old numbers
// apart page by page.
void stepPage();
void setPage(int16_t v);

inline bool isLetter(int ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}
inline bool isDigit(int ch) {
    return ch >= '0' && ch <= '9';
}
inline bool isAlnum(int ch) {
    return isLetter(ch) || isDigit(ch);
}
inline bool isUpper(int ch) {
    return ch >= 'A' && ch <= 'Z';
}
inline bool isLower(int ch) {
    return ch >= 'a' && ch <= 'z';
}
inline char toUpper(int ch) {
    return static_cast<char>(isLower(ch) ? ch - 'a' + 'A' : ch);
}

// Separators of number texts: "." and "-", and every separator that is not
// alphanumeric among those a counter table gives its counters.
bool isNumberSeparator(int ch);
void takeSeparatorsFrom(const CounterTable& table);

// One level: the separator, then v in the style ("0" for 0 in any style;
// unknown styles in decimal; negative values as their 16 bits in decimal,
// which parseValue reads back as the same value).
std::string formatValue(char style, char separator, int16_t v);
// One value from the start of a text, in a style.
int16_t parseValue(char style, const std::string& text);
// A whole number in c's styles, leaving out the outer levels that agree
// with the current context beyond `depth` levels; begins with a separator.
std::string formatNumber(const Counter& c, const NumList& list, int depth);
// The current number of c as written in a document (first character kept).
std::string currentNumber(const Counter& c);
// An old number text found in a document, completed with the current values
// of c's outer counters where it gives fewer levels.
NumList parseOldNumber(const Counter& c, const std::string& text);

} // namespace tallix
