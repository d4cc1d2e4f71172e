#include "numberer/nb_table.h"

#include <cstring>

#include "numberer/nb_counter.h"

namespace tallix {

namespace {

int compareRef(const RefInfo* a, const RefInfo* b) {
    int order = std::strcmp(a->label.c_str(), b->label.c_str());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The mappings of a counter's steps mostly come in runs: the innermost
// levels of the old and of the new number rise by one from one step to the
// next while the outer levels stay. A run stands for all its mappings, so
// the table grows with the book's sections rather than its variables.
struct RemapRun {
    char letter;
    int generation;
    NumList oldOuter, newOuter; // the levels after the innermost
    int oldFirst, newFirst;     // the innermost levels of the first mapping
    int count;                  // mappings, oldFirst + i to newFirst + i
    bool final = false;         // no run of its outer levels begins after it
    int16_t oldAt(int i) const { return int16_t(oldFirst + i); }
    int16_t newAt(int i) const { return int16_t(newFirst + i); }
};

// Runs in order of letter, generation, old outer levels and first
// innermost level; runs of the same outer levels never overlap.
int compareRun(const RemapRun* a, const RemapRun* b) {
    if (a->letter != b->letter)
        return static_cast<unsigned char>(a->letter) < static_cast<unsigned char>(b->letter) ? -1
                                                                                             : 1;
    if (a->generation != b->generation) return a->generation < b->generation ? -1 : 1;
    if (int order = compare(a->oldOuter, b->oldOuter)) return order;
    return a->oldFirst < b->oldFirst ? -1 : a->oldFirst > b->oldFirst ? 1 : 0;
}

Tree<RemapRun> remapTable(compareRun);
Tree<RefInfo> refTable(compareRef);
// The run each letter's last mapping went to, which the next one may extend.
RemapRun* lastRun[256];
int generation[26];

// The trees own their nodes, not the records; the records of a run are
// freed when the program ends, before the trees go.
struct RecordsAtExit {
    ~RecordsAtExit();
} recordsAtExit;

int& generationOf(char letter) {
    return generation[(toUpper(letter) - 'A') % 26];
}

bool isTableLetter(char letter) {
    return isLetter(static_cast<unsigned char>(letter));
}

} // namespace

namespace {

bool sameLevels(const NumList& a, const NumList& b) {
    return compare(a, b) == 0;
}

// The run that holds the mapping of `old` in the generation, and its
// place in it; null when none does.
RemapRun* findRun(char letter, int generation, const NumList& old, int& at) {
    if (old.empty()) return nullptr;
    RemapRun key{letter, generation, old.tail(), NumList(), old.head(), 0, 0};
    RemapRun* run = remapTable.findLastNotAfter(&key);
    if (!run || run->letter != letter || run->generation != generation ||
        !sameLevels(run->oldOuter, key.oldOuter))
        return nullptr;
    at = old.head() - run->oldFirst;
    return at < run->count ? run : nullptr;
}

bool sameKey(const RemapRun* a, const RemapRun* b) {
    return a && a->letter == b->letter && a->generation == b->generation &&
           sameLevels(a->oldOuter, b->oldOuter);
}

void insertRun(RemapRun* run) {
    remapTable.insert(run);
    run->final = !sameKey(remapTable.after(run), run);
    if (RemapRun* previous = remapTable.before(run); sameKey(previous, run))
        previous->final = false;
}

RemapRun* newRun(char letter, int generation, const NumList& old, const NumList& fresh) {
    auto* run = new RemapRun{letter, generation, old.tail(), fresh.tail(), old.head(),
                             fresh.head(), 1};
    insertRun(run);
    return run;
}

// Takes the mapping at `at` out of its run, which splits around it.
void removeMapping(RemapRun* run, int at) {
    const int after = run->count - at - 1;
    if (after > 0) {
        auto* rest = new RemapRun{run->letter,       run->generation,  run->oldOuter, run->newOuter,
                                  run->oldFirst + at + 1, run->newFirst + at + 1, after};
        insertRun(rest);
    }
    for (RemapRun*& last : lastRun)
        if (last == run) last = nullptr;
    if (at > 0) {
        run->count = at;
        return;
    }
    delete remapTable.remove(run);
}

} // namespace

std::unique_ptr<RemapInfo> remapInsert(char letter, const NumList& oldNumber,
                                       const NumList& newNumber) {
    const int generation = isTableLetter(letter) ? generationOf(letter) : 0;
    std::unique_ptr<RemapInfo> replaced;
    if (oldNumber.empty() || newNumber.empty()) return replaced;
    int at = 0;
    if (RemapRun* run = findRun(letter, generation, oldNumber, at)) {
        replaced.reset(new RemapInfo{letter, generation, oldNumber,
                                     NumList(run->newAt(at), run->newOuter)});
        removeMapping(run, at);
    }
    RemapRun*& last = lastRun[static_cast<unsigned char>(letter)];
    // The next mapping of the last run extends it, unless its innermost
    // levels would leave 16 bits.
    if (!replaced && last && last->generation == generation && last->oldFirst + last->count == oldNumber.head() &&
        last->newFirst + last->count == newNumber.head() &&
        sameLevels(last->oldOuter, oldNumber.tail()) &&
        sameLevels(last->newOuter, newNumber.tail())) {
        ++last->count;
        return replaced;
    }
    last = newRun(letter, generation, oldNumber, newNumber);
    return replaced;
}

std::unique_ptr<RemapInfo> remapInsertStep(char letter, int16_t oldValue, const NumList& oldOuter,
                                           int16_t newValue, const NumList& newOuter) {
    // The step that extends the last run of its letter, when that run is
    // the last of its outer levels, maps an old number that no run holds:
    // runs of the same outer levels never overlap, and all others begin
    // before it and so end before it.
    RemapRun* last = lastRun[static_cast<unsigned char>(letter)];
    const int generation = isTableLetter(letter) ? generationOf(letter) : 0;
    if (last && last->final && last->generation == generation &&
        last->oldFirst + last->count == oldValue && last->newFirst + last->count == newValue &&
        sameLevels(last->oldOuter, oldOuter) && sameLevels(last->newOuter, newOuter)) {
        ++last->count;
        return nullptr;
    }
    return remapInsert(letter, NumList(oldValue, oldOuter), NumList(newValue, newOuter));
}

NumList remapLookup(char letter, const NumList& oldNumber) {
    int at = 0;
    const RemapRun* run =
        findRun(letter, isTableLetter(letter) ? generationOf(letter) : 0, oldNumber, at);
    return run ? NumList(run->newAt(at), run->newOuter) : NumList();
}

void remapRestart(char letter) {
    if (!isUpper(static_cast<unsigned char>(letter))) return;
    const Counter& start = counters[letter];
    for (char other = 'A'; other <= 'Z'; ++other)
        if (start.reaches(counters[other])) ++generationOf(other);
}

void remapResetGenerations() {
    for (int& g : generation)
        g = 0;
}

bool remapEmpty() {
    return remapTable.empty();
}

void refDefine(const std::string& label, char letter, const NumList& number) {
    auto* record = new RefInfo{label.substr(0, MAXLABEL), letter, number};
    delete refTable.insert(record);
}

const RefInfo* refLookup(const std::string& label) {
    RefInfo key{label.substr(0, MAXLABEL), 0, NumList()};
    return refTable.find(&key);
}

bool refEmpty() {
    return refTable.empty();
}

void refWalk(void (*f)(const RefInfo&, void*), void* context) {
    refTable.walk([&](const RefInfo* record) { f(*record, context); });
}

RecordsAtExit::~RecordsAtExit() {
    tablesClear();
}

void tablesClear() {
    while (RemapRun* r = remapTable.removeFirst([](const RemapRun*) { return true; }))
        delete r;
    for (RemapRun*& last : lastRun)
        last = nullptr;
    while (RefInfo* r = refTable.removeFirst([](const RefInfo*) { return true; }))
        delete r;
    remapResetGenerations();
}

} // namespace tallix
