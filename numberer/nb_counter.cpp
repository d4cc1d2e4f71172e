/*
 * Counters form hierarchies through parent and children, and their values are written to and read
 * from number texts. Changing a value goes through Counter::set, which puts the counters nested
 * below back to their reset values, so outer counters must be set before inner ones. Number lists
 * run from the innermost level outwards while texts run from the outermost inwards, so formatting
 * recurses to the parent before it appends a level, and parsing splits parts off the end. Reading
 * relies on a separator table shared by the file, which takeSeparatorsFrom fills from a counter
 * table.
 */
#include "numberer/nb_counter.h"

#include <vector>

namespace tallix {

CounterTable counters;
CounterTable oldCounters;

namespace {

// A hierarchy is at most 26 levels deep; the style reader refuses cycles,
// and this bound keeps any other table from recursing without end.
constexpr int MAXLEVELS = 26;

// Indexed by byte and all false at start, so until takeSeparatorsFrom runs, "." and "-" are the
// separators known.
bool extraSeparator[256];

// A letter outside "A" to "Z" would shift out of the 26 bits used for marking.
uint32_t bit(const Counter& c) {
    return 1u << (c.letter - 'A');
}

} // namespace

// Walks visit each counter once (the letters seen are marked), so a stack
// of 26 holds every counter still to visit.
bool Counter::reaches(const Counter& other) const {
    uint32_t seen = bit(*this);
    const Counter* pending[26];
    pending[0] = this;
    int n = 1;
    while (n > 0) {
        const Counter* c = pending[--n];
        // Compared by address, so the counter of the same letter in another table does not match.
        if (c == &other) return true;
        for (int i = 0; i < c->children.count(); ++i) {
            const Counter* child = c->children.at(i);
            if (!(seen & bit(*child))) {
                seen |= bit(*child);
                pending[n++] = child;
            }
        }
    }
    return false;
}

void Counter::set(int16_t v) {
    value = v;
    // Each nested counter once, however many paths lead to it.
    uint32_t seen = bit(*this);
    // This counter is marked from the start, so a path leading back to it could not overwrite the
    // value just set.
    Counter* pending[26];
    pending[0] = this;
    int n = 1;
    while (n > 0) {
        Counter* c = pending[--n];
        for (int i = 0; i < c->children.count(); ++i) {
            Counter* child = c->children.at(i);
            if (seen & bit(*child)) continue;
            seen |= bit(*child);
            // Written directly instead of through set(), so that one walk with one set of marks
            // covers everything below.
            child->value = child->resetValue;
            pending[n++] = child;
        }
    }
}

void Counter::reset(int16_t v) {
    // Zero keeps the reset value already held, which lets resetAll() pass 0 to return counters to
    // their own starting values.
    if (v != 0) resetValue = v;
    set(resetValue);
}

NumList Counter::numbers() const {
    return levels(MAXLEVELS);
}

NumList Counter::outerNumbers() const {
    // One level fewer than numbers() allows, so the result equals the tail of numbers() even when
    // the hierarchy reaches the bound.
    return parent ? parent->levels(MAXLEVELS - 1) : NumList();
}

// This counter's value and those of the `count` - 1 counters above it.
NumList Counter::levels(int count) const {
    // The chain is gathered from the inside out and then built from the outermost level in, since
    // a list needs its rest first.
    const Counter* chain[MAXLEVELS];
    int n = 0;
    for (const Counter* c = this; c && n < count; c = c->parent)
        chain[n++] = c;
    NumList list;
    while (n > 0) {
        const Counter& level = *chain[--n];
        // The value alone is not enough to reuse a kept list: with H at 2 and S at 3 the list is
        // 3, 2; once H is 4 and S is again 3, it must be rebuilt as 3, 4.
        if (level.kept_.empty() || level.kept_.head() != level.value || !level.kept_.restIs(list))
            level.kept_ = NumList(level.value, list);
        list = level.kept_;
    }
    return list;
}

bool isNumberSeparator(int ch) {
    return ch == '.' || ch == '-' || extraSeparator[static_cast<unsigned char>(ch)];
}

// Extras from an earlier call are dropped first, so this has to run again whenever the separators
// of the table change.
void takeSeparatorsFrom(const CounterTable& table) {
    for (bool& extra : extraSeparator)
        extra = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char sep = table[letter].separator;
        // A letter or digit as separator would cut values apart: "i" would split the roman number
        // "viii".
        if (sep != 0 && !isAlnum(static_cast<unsigned char>(sep)))
            extraSeparator[static_cast<unsigned char>(sep)] = true;
    }
}

namespace {

// A text without a trailing separator, split at its last separator.
void splitLastPart(const std::string& text, std::string& outer, std::string& last) {
    // One trailing separator is dropped, so "2.3." gives outer "2" and last "3". A leading one
    // leaves outer empty: ".5" gives "" and "5". Without a separator the whole text is the last
    // part.
    std::string body = text;
    if (!body.empty() && isNumberSeparator(static_cast<unsigned char>(body.back())))
        body.pop_back();
    std::size_t cut = std::string::npos;
    for (std::size_t i = body.size(); i-- > 0;) {
        if (isNumberSeparator(static_cast<unsigned char>(body[i]))) {
            cut = i;
            break;
        }
    }
    if (cut == std::string::npos) {
        outer.clear();
        last = body;
    } else {
        outer = body.substr(0, cut);
        last = body.substr(cut + 1);
    }
}

} // namespace

// The outer parts are ignored, and nested counters are reset as with any set(). An empty text
// gives 0 in style "1" or roman, but 1 in the letter styles.
void Counter::setFromText(const std::string& text) {
    std::string outer, last;
    splitLastPart(text, outer, last);
    set(parseValue(style, last));
}

CounterTable::CounterTable() {
    // The letters must differ, because the walks in reaches() and set() mark counters by them.
    for (int i = 0; i < 26; ++i)
        c_[i].letter = static_cast<char>('A' + i);
}

void CounterTable::clear() {
    // Fields are written directly because the links are being taken apart. The letter stays, and
    // so does kept_, which levels() checks against the current values before using it.
    for (Counter& c : c_) {
        c.value = 0;
        c.parent = nullptr;
        while (c.children.count() > 0)
            c.children.remove(c.children.count() - 1);
        c.style = '1';
        c.separator = '.';
        c.depth = 1;
        c.resetValue = 0;
    }
}

// The order does not matter: a counter reset again through its parent takes the same reset value.
void CounterTable::resetAll() {
    for (Counter& c : c_)
        c.reset(0);
}

void stepPage() {
    counters['P'].step();
    oldCounters['P'].step();
}

void setPage(int16_t v) {
    counters['P'].set(v);
    oldCounters['P'].set(v);
}

namespace {

std::string decimal(int16_t v) {
    return std::to_string(v);
}

// A value that wrapped below 0 is written as its 16 bits without a sign: a
// number text that reads back as the same value (a minus sign would not be
// part of the number text, and the text would grow on every run).
std::string unsignedDecimal(int16_t v) {
    return std::to_string(static_cast<uint16_t>(v));
}

std::string letters(int16_t v, char first) {
    std::string text;
    // Base 26 with the first letter as digit 0, after taking 1 off: 27 becomes 26, which gives
    // "A", then carries 1, which gives "B", so the text is "BA".
    int n = v - 1; // v > 0 here
    do {
        text.insert(text.begin(), static_cast<char>(first + n % 26));
        n /= 26;
    } while (n > 0);
    return text;
}

std::string roman(int16_t v, bool upper) {
    static const char* const ones = "cxi";
    static const char* const fives = "dlv";
    static const char* const tens = "mcx";
    std::string text(v / 1000, 'm');
    int rest = v % 1000;
    // The places are hundreds, tens and units; tens[place] is the ones letter of the place above.
    // For 1990, after "m", 990 gives "cm", 90 gives "xc" and 0 adds nothing.
    for (int place = 0, scale = 100; place < 3; ++place, scale /= 10) {
        int digit = rest / scale;
        rest %= scale;
        if (digit == 9) {
            text += ones[place];
            text += tens[place];
        } else if (digit == 4) {
            text += ones[place];
            text += fives[place];
        } else {
            if (digit >= 5) {
                text += fives[place];
                digit -= 5;
            }
            text.append(digit, ones[place]);
        }
    }
    if (upper)
        for (char& ch : text)
            ch = toUpper(static_cast<unsigned char>(ch));
    return text;
}

int16_t wrap(long v) {
    // Keeps the low 16 bits and reads them as signed: 65533 becomes -3.
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

} // namespace

namespace {

void appendValue(std::string& text, char style, char separator, int16_t v) {
    text += separator;
    // Zero and negative values leave before the switch because letters() and roman() need v above
    // 0.
    if (v == 0) {
        text += '0';
        return;
    }
    if (v < 0) {
        text += unsignedDecimal(v);
        return;
    }
    switch (style) {
    case 'A':
        text += letters(v, 'A');
        break;
    case 'a':
        text += letters(v, 'a');
        break;
    case 'I':
        text += roman(v, true);
        break;
    case 'i':
        text += roman(v, false);
        break;
    default:
        text += decimal(v);
        break;
    }
}

} // namespace

std::string formatValue(char style, char separator, int16_t v) {
    std::string text;
    appendValue(text, style, separator, v);
    return text;
}

namespace {

// Returning 0 past the end lets parseRoman look one character ahead without a length check, as 0
// matches none of its letters.
int lowerAt(const std::string& text, std::size_t i) {
    if (i >= text.size()) return 0;
    unsigned char ch = static_cast<unsigned char>(text[i]);
    return isUpper(ch) ? ch - 'A' + 'a' : ch;
}

long parseRoman(const std::string& text) {
    static const char* const ones = "cxi";
    static const char* const fives = "dlv";
    static const char* const tens = "mcx";
    static const int scale[] = {100, 10, 1};
    std::size_t i = 0;
    long v = 0;
    while (lowerAt(text, i) == 'm') {
        v += 1000;
        ++i;
    }
    for (int place = 0; place < 3; ++place) {
        // The pairs for nine and four are tried before single letters. Otherwise "xc" would read
        // as 10 and leave the "c" unread. Text that fits no place is ignored, so "q" gives 0.
        if (lowerAt(text, i) == ones[place] && lowerAt(text, i + 1) == tens[place]) {
            v += 9 * scale[place];
            i += 2;
            continue;
        }
        if (lowerAt(text, i) == ones[place] && lowerAt(text, i + 1) == fives[place]) {
            v += 4 * scale[place];
            i += 2;
            continue;
        }
        if (lowerAt(text, i) == fives[place]) {
            v += 5 * scale[place];
            ++i;
        }
        while (lowerAt(text, i) == ones[place]) {
            v += scale[place];
            ++i;
        }
    }
    return v;
}

} // namespace

int16_t parseValue(char style, const std::string& text) {
    // A leading digit means decimal in any style, since appendValue writes zero and negative
    // values that way. Masking at each step prevents overflow and keeps the low 16 bits: "65537"
    // gives 1.
    if (!text.empty() && isDigit(static_cast<unsigned char>(text[0]))) {
        long v = 0;
        for (std::size_t i = 0; i < text.size() && isDigit(static_cast<unsigned char>(text[i]));
             ++i)
            v = (v * 10 + (text[i] - '0')) & 0xFFFF;
        return wrap(v);
    }
    switch (style) {
    case '1':
        return 0;
    case 'A':
    case 'a': {
        // The reverse of letters(): "BA" goes 1, then 26, and the final 1 makes 27.
        long v = 0;
        for (std::size_t i = 0; i < text.size() && isLetter(static_cast<unsigned char>(text[i]));
             ++i)
            v = (v * 26 + (lowerAt(text, i) - 'a')) & 0xFFFF;
        return wrap(v + 1);
    }
    case 'I':
    case 'i':
        return wrap(parseRoman(text) & 0xFFFF);
    // Without a leading digit, an unknown style yields its own character code, whatever the text
    // holds.
    default:
        return static_cast<unsigned char>(style);
    }
}

namespace {

// isPrefix(list, c.numbers()), without building the numbers.
bool beginsNumbers(const NumList& list, const Counter& c) {
    // An empty list begins any numbers; a list with more levels than the counter has does not.
    const Counter* level = &c;
    int n = 0;
    for (NumList rest = list; !rest.empty(); rest = rest.tail(), level = level->parent, ++n)
        if (!level || n == MAXLEVELS || rest.head() != level->value) return false;
    return true;
}

std::string formatLevels(const Counter& c, const NumList& list, int depth, int level) {
    // Depth falls by one per level outwards, and once it is used up the first outer part that
    // agrees with the context ends the text. For 2.3.5 at depth 1 with S now 4, level 3 differs
    // and is written, level 2 agrees, giving ".3.5".
    if (depth <= 0 && beginsNumbers(list, c)) return "";
    // Depth is above 0 here, since an empty list would have returned above. numbers() holds at
    // least this counter, so the call does not repeat itself.
    if (list.empty()) return formatLevels(c, c.numbers(), depth, level);
    std::string text;
    if (c.parent && level + 1 < MAXLEVELS)
        text = formatLevels(*c.parent, list.tail(), depth - 1, level + 1);
    return text + formatValue(c.style, c.separator, list.head());
}

NumList parseLevels(const Counter& c, const std::string& text, int level) {
    // Once the parts run out, the current values fill the remaining outer levels. Parts beyond the
    // topmost counter are dropped.
    if (text.empty()) return c.numbers();
    std::string outer, last;
    splitLastPart(text, outer, last);
    NumList rest;
    if (c.parent && level + 1 < MAXLEVELS) rest = parseLevels(*c.parent, outer, level + 1);
    return NumList(parseValue(c.style, last), rest);
}

} // namespace

std::string formatNumber(const Counter& c, const NumList& list, int depth) {
    return formatLevels(c, list, depth, 0);
}

namespace {

// formatLevels of the counter's own numbers: at every level the list holds
// that level's counter's value, and it begins the numbers of that counter,
// so no list is needed.
void appendCurrent(std::string& text, const Counter& c, int depth, int level) {
    if (depth <= 0) return;
    if (c.parent && level + 1 < MAXLEVELS) appendCurrent(text, *c.parent, depth - 1, level + 1);
    appendValue(text, c.style, c.separator, c.value);
}

} // namespace

std::string currentNumber(const Counter& c) {
    std::string text;
    appendCurrent(text, c, c.depth, 0);
    return text;
}

NumList parseOldNumber(const Counter& c, const std::string& text) {
    // A text longer than 99 characters loses its end, which holds the innermost parts.
    return parseLevels(c, text.substr(0, 99), 0);
}

} // namespace tallix
