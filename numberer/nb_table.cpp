#include "numberer/nb_table.h"

#include <cstring>
#include <iterator>
#include <set>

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
    NumList oldOuter, newOuter; // the levels after the innermost (shared when equal)
    int oldFirst, newFirst;     // the innermost levels of the first mapping
    mutable int count;          // mappings, oldFirst + i to newFirst + i
    mutable bool final = false; // no run of its outer levels begins after it
    int16_t oldAt(int i) const { return int16_t(oldFirst + i); }
    int16_t newAt(int i) const { return int16_t(newFirst + i); }
};

// Runs in order of letter, generation, old outer levels and first
// innermost level; runs of the same outer levels never overlap.
struct RunOrder {
    bool operator()(const RemapRun& a, const RemapRun& b) const {
        if (a.letter != b.letter)
            return static_cast<unsigned char>(a.letter) < static_cast<unsigned char>(b.letter);
        if (a.generation != b.generation) return a.generation < b.generation;
        if (int order = compare(a.oldOuter, b.oldOuter)) return order < 0;
        return a.oldFirst < b.oldFirst;
    }
};

// The runs themselves, in the set's nodes: one allocation a run.
using RunSet = std::set<RemapRun, RunOrder>;
RunSet remapTable;
Tree<RefInfo> refTable(compareRef);
// The run each letter's last mapping went to, which the next one may extend.
const RemapRun* lastRun[256];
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

bool sameKey(const RemapRun& a, const RemapRun& b) {
    return a.letter == b.letter && a.generation == b.generation &&
           sameLevels(a.oldOuter, b.oldOuter);
}

// The run that holds the mapping of `old` in the generation, and its
// place in it; the end when none does.
RunSet::iterator findRun(char letter, int generation, const NumList& old, int& at) {
    if (old.empty()) return remapTable.end();
    const RemapRun key{letter, generation, old.tail(), NumList(), old.head(), 0, 0};
    auto it = remapTable.upper_bound(key);
    if (it == remapTable.begin()) return remapTable.end();
    --it;
    if (!sameKey(*it, key)) return remapTable.end();
    at = old.head() - it->oldFirst;
    return at < it->count ? it : remapTable.end();
}

const RemapRun* insertRun(RemapRun&& run) {
    const auto it = remapTable.insert(std::move(run)).first;
    const auto next = std::next(it);
    it->final = next == remapTable.end() || !sameKey(*next, *it);
    if (it != remapTable.begin()) {
        if (const auto previous = std::prev(it); sameKey(*previous, *it)) previous->final = false;
    }
    return &*it;
}

const RemapRun* newRun(char letter, int generation, const NumList& old, const NumList& fresh) {
    NumList oldOuter = old.tail(), newOuter = fresh.tail();
    if (sameLevels(oldOuter, newOuter)) newOuter = oldOuter;
    return insertRun(RemapRun{letter, generation, std::move(oldOuter), std::move(newOuter),
                              old.head(), fresh.head(), 1});
}

// Takes the mapping at `at` out of its run, which splits around it.
void removeMapping(RunSet::iterator run, int at) {
    const int after = run->count - at - 1;
    for (const RemapRun*& last : lastRun)
        if (last == &*run) last = nullptr;
    if (after > 0)
        insertRun(RemapRun{run->letter, run->generation, run->oldOuter, run->newOuter,
                           run->oldFirst + at + 1, run->newFirst + at + 1, after});
    if (at > 0)
        run->count = at;
    else
        remapTable.erase(run);
}

} // namespace

std::unique_ptr<RemapInfo> remapInsert(char letter, const NumList& oldNumber,
                                       const NumList& newNumber) {
    const int generation = isTableLetter(letter) ? generationOf(letter) : 0;
    std::unique_ptr<RemapInfo> replaced;
    if (oldNumber.empty() || newNumber.empty()) return replaced;
    int at = 0;
    if (auto run = findRun(letter, generation, oldNumber, at); run != remapTable.end()) {
        replaced.reset(
            new RemapInfo{letter, generation, oldNumber, NumList(run->newAt(at), run->newOuter)});
        removeMapping(run, at);
    }
    const RemapRun*& last = lastRun[static_cast<unsigned char>(letter)];
    // The next mapping of the last run extends it, unless its innermost
    // levels would leave 16 bits.
    if (!replaced && last && last->generation == generation &&
        last->oldFirst + last->count == oldNumber.head() &&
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
    const RemapRun* last = lastRun[static_cast<unsigned char>(letter)];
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
    const auto run =
        findRun(letter, isTableLetter(letter) ? generationOf(letter) : 0, oldNumber, at);
    return run != remapTable.end() ? NumList(run->newAt(at), run->newOuter) : NumList();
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
    remapTable.clear();
    for (const RemapRun*& last : lastRun)
        last = nullptr;
    while (RefInfo* r = refTable.removeFirst([](const RefInfo*) { return true; }))
        delete r;
    remapResetGenerations();
}

} // namespace tallix
