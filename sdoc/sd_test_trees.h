// Builders of hand-made trees for the tests of the library.
#pragma once

#include <string_view>

#include "sdoc/sd_tree.h"

namespace sd_test {

// Retained text holding `s`.
inline BufRef text(std::string_view s) {
    BufRef ref;
    sd_create<Buffer>(ref)->append(s);
    ref->terminate();
    return ref;
}

// A box of rows x cols cells, none filled yet.
inline Box makeBox(std::string_view head, int rows, int cols) {
    Box box;
    box.head = text(head);
    sd_create<CellArray>(box.cells)->attach(size_t(rows * cols));
    box.ncells = rows * cols;
    box.ncols = cols;
    return box;
}

} // namespace sd_test
