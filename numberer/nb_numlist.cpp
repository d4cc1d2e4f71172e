/*
 * Implements hierarchical numbers as linked nodes that several lists may share. A node's count
 * covers the handles and preceding nodes that point to it, so code that stores a further pointer
 * must raise the count, and release gives it back. The counts are plain integers, so lists that
 * share nodes must stay on one thread.
 */
#include "numberer/nb_numlist.h"

#include <algorithm>
#include <new>

#include "numberer/nb_error.h"

namespace tallix {

// The count of 1 stands for the pointer the caller is about to store. The count of rest is not
// touched; a caller that shares rest raises it.
NumList::Node* NumList::makeNode(int16_t value, Node* rest, const char* operation) {
    Node* node = new (std::nothrow) Node{1, value, rest};
    if (!node) outOfMemory(operation);
    return node;
}

// Iterative, so that a long list cannot exhaust the stack.
void NumList::releaseNodes(Node* node) {
    // Stops at the first node that something else still holds. Releasing 5, 3, 2 while another
    // list holds 3, 2 deletes the 5, lowers the count of the 3 and leaves the remainder untouched.
    while (node && --node->refs == 0) {
        Node* rest = node->rest;
        delete node;
        node = rest;
    }
}

void NumList::release() {
    releaseNodes(first_);
    first_ = nullptr;
}

NumList::NumList(int16_t value) : first_(makeNode(value, nullptr, "NumList::NumList")) {}

NumList::NumList(int16_t value, const NumList& rest)
    : first_(makeNode(value, rest.first_, "NumList::NumList")) {
    if (rest.first_) ++rest.first_->refs;
}

NumList::NumList(const NumList& other) : first_(other.first_) {
    if (first_) ++first_->refs;
}

NumList& NumList::operator=(const NumList& other) {
    if (other.first_) ++other.first_->refs;
    release();
    first_ = other.first_;
    return *this;
}

NumList& NumList::operator=(NumList&& other) noexcept {
    // The nodes change hands without a change of count. Without this test, moving a list to itself
    // would release its nodes first.
    if (this != &other) {
        release();
        first_ = other.first_;
        other.first_ = nullptr;
    }
    return *this;
}

NumList NumList::tail() const {
    NumList rest;
    if (first_ && first_->rest) {
        rest.first_ = first_->rest;
        ++rest.first_->refs;
    }
    return rest;
}

void NumList::setHead(int16_t value) {
    if (!first_) return;
    // Another holder would see the change, so this list gets its own first node and shares the
    // levels behind it, which gain a holder. The old node keeps at least one.
    if (first_->refs > 1) {
        Node* copy = makeNode(value, first_->rest, "NumList::NumList");
        if (copy->rest) ++copy->rest->refs;
        --first_->refs;
        first_ = copy;
        return;
    }
    first_->value = value;
}

std::vector<int16_t> NumList::values() const {
    std::vector<int16_t> levels;
    for (Node* node = first_; node; node = node->rest)
        levels.push_back(node->value);
    return levels;
}

std::vector<int16_t> NumList::outermostFirst() const {
    std::vector<int16_t> levels = values();
    std::reverse(levels.begin(), levels.end());
    return levels;
}

NumList NumList::fromOutermost(const std::vector<int16_t>& levels) {
    NumList list;
    // Putting each level in front reverses the order: 2, 3, 5 grows as 2, then 3, 2, then 5, 3, 2.
    for (int16_t level : levels)
        list = NumList(level, list);
    return list;
}

NumList append(const NumList& a, const NumList& b) {
    if (!a.first_) return b;
    // a's nodes are copied, since the last of them must lead on to b.
    NumList result;
    // Points to the place where the next node belongs, first the handle and then the rest of the
    // last copy, so the first node needs no special case.
    NumList::Node** link = &result.first_;
    for (NumList::Node* node = a.first_; node; node = node->rest) {
        *link = NumList::makeNode(node->value, nullptr, "NumList::append");
        link = &(*link)->rest;
    }
    *link = b.first_;
    if (b.first_) ++b.first_->refs;
    return result;
}

bool isPrefix(const NumList& a, const NumList& b) {
    const NumList::Node* x = a.first_;
    const NumList::Node* y = b.first_;
    for (; x; x = x->rest, y = y->rest) {
        // Comparison starts at the innermost level: 5, 3 begins 5, 3, 2, but 3, 2 does not. It
        // also fails when b ends first.
        if (!y || x->value != y->value) return false;
    }
    return true;
}

int compare(const NumList& a, const NumList& b) {
    const NumList::Node* x = a.first_;
    const NumList::Node* y = b.first_;
    for (;;) {
        // The list that ends first sorts later, unlike dictionary order: comparing 1 with 1, 2
        // gives 1. When both end together the result is 0.
        if (!x || !y) return (x ? -1 : 0) + (y ? 1 : 0);
        if (x->value != y->value) return x->value < y->value ? -1 : 1;
        x = x->rest;
        y = y->rest;
    }
}

} // namespace tallix
