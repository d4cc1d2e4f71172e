// A hierarchical number (equation 5 in section 3 of chapter 2) as a shared,
// counted, singly linked list of 16-bit values, innermost level first:
// 5, 3, 2. Copying a handle shares the nodes; a change to a list whose first
// node is shared copies that node first.
#pragma once

#include <cstdint>
#include <vector>

namespace tallix {

class NumList {
  public:
    NumList() = default;                         // the empty list
    explicit NumList(int16_t value);             // one value
    NumList(int16_t value, const NumList& rest); // value, then rest (shared)
    NumList(const NumList& other);
    NumList(NumList&& other) noexcept : first_(other.first_) { other.first_ = nullptr; }
    NumList& operator=(const NumList& other);
    NumList& operator=(NumList&& other) noexcept;
    ~NumList() { release(); }

    bool empty() const { return first_ == nullptr; }
    int16_t head() const { return first_ ? first_->value : 0; }
    NumList tail() const;        // a copy of the rest
    void setHead(int16_t value); // copy on write

    // Levels innermost first, and outermost first.
    std::vector<int16_t> values() const;
    std::vector<int16_t> outermostFirst() const;
    // Builds a list from levels written outermost first (2, 3, 5 -> 5, 3, 2).
    static NumList fromOutermost(const std::vector<int16_t>& levels);

    // Whether the levels after the first are those of `rest` itself (the
    // same nodes, not only the same values).
    bool restIs(const NumList& rest) const { return first_ && first_->rest == rest.first_; }

    // The nodes' sharing, for tests: the reference count of the first node.
    int firstRefs() const { return first_ ? first_->refs : 0; }

  private:
    struct Node {
        int refs;
        int16_t value;
        Node* rest;
    };
    static Node* makeNode(int16_t value, Node* rest, const char* operation);
    static void releaseNodes(Node* node);
    void release();

    Node* first_ = nullptr;

    friend NumList append(const NumList& a, const NumList& b);
    friend bool isPrefix(const NumList& a, const NumList& b);
    friend int compare(const NumList& a, const NumList& b);
};

// The list a followed by b (b's nodes are shared).
NumList append(const NumList& a, const NumList& b);
// True if a is empty, or a's levels begin b's levels.
bool isPrefix(const NumList& a, const NumList& b);
// The remap order of old numbers: an empty list sorts after any other (two
// empty ones are equal); otherwise first values, then tails.
int compare(const NumList& a, const NumList& b);

} // namespace tallix
