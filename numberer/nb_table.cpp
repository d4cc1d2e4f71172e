#include "numberer/nb_table.h"

#include <cstring>

#include "numberer/nb_counter.h"

namespace tallix {

namespace {

int compareRemap(const RemapInfo* a, const RemapInfo* b) {
    if (a->letter != b->letter)
        return static_cast<unsigned char>(a->letter) < static_cast<unsigned char>(b->letter) ? -1
                                                                                             : 1;
    if (a->generation != b->generation) return a->generation < b->generation ? -1 : 1;
    return compare(a->oldNumber, b->oldNumber);
}

int compareRef(const RefInfo* a, const RefInfo* b) {
    int order = std::strcmp(a->label.c_str(), b->label.c_str());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

Tree<RemapInfo> remapTable(compareRemap);
Tree<RefInfo> refTable(compareRef);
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

std::unique_ptr<RemapInfo> remapInsert(char letter, const NumList& oldNumber,
                                       const NumList& newNumber) {
    auto* record = new RemapInfo{letter, isTableLetter(letter) ? generationOf(letter) : 0,
                                 oldNumber, newNumber};
    return std::unique_ptr<RemapInfo>(remapTable.insert(record));
}

NumList remapLookup(char letter, const NumList& oldNumber) {
    RemapInfo key{letter, isTableLetter(letter) ? generationOf(letter) : 0, oldNumber, NumList()};
    const RemapInfo* found = remapTable.find(&key);
    return found ? found->newNumber : NumList();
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
    while (RemapInfo* r = remapTable.removeFirst([](const RemapInfo*) { return true; }))
        delete r;
    while (RefInfo* r = refTable.removeFirst([](const RefInfo*) { return true; }))
        delete r;
    remapResetGenerations();
}

} // namespace tallix
