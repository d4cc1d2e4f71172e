/*
 * Keeps word pointers in a ring where position i lies in slot (head + i) % size, and joins the
 * first words into a phrase. Building a phrase removes nothing; gluing builds it first, and just
 * on success deletes the words and puts the phrase at the front.
 */
#include "index/wq_queue.h"

#include "index/cd_driver.h"
#include "index/ms_messages.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vorlex {

WordQueue::WordQueue(int size) : size(size > 0 ? size : 1), items(held_), head(0), count(0) {
    if (this->size > MAXPHRASELEN) {
        items = new (std::nothrow) Word*[this->size]();
        if (!items) error("WordQueue::WordQueue", ms_memoryError, nullptr);
    } else {
        std::fill(held_, held_ + MAXPHRASELEN, nullptr);
    }
}

WordQueue::~WordQueue() {
    if (items != held_) delete[] items;
}

Word* WordQueue::add(Word* word) {
    if (!word || isfull()) return nullptr;
    items[(head + count) % size] = word;
    ++count;
    return word;
}

Word* WordQueue::remove() {
    if (isempty()) return nullptr;
    Word* word = items[head];
    items[head] = nullptr;
    head = (head + 1) % size;
    --count;
    return word;
}

Word* WordQueue::look(int i) const {
    if (i < 0 || i >= count) return nullptr;
    return items[(head + i) % size];
}

Word* WordQueue::phrase(int n) {
    if (n <= 0 || n > count) return nullptr;
    char text[PHRASEBUFSIZE];
    size_t used = 0;
    for (int i = 0; i < n; ++i) {
        Word* w = look(i);
        // Done before the length is taken, as it can change the text; it stays done even if the
        // phrase is refused further on.
        if (w->phrase) w->unflip();
        const size_t length = std::strlen(w->word);
        const size_t joint = i + 1 < n ? SEPARATORLEN : 0;
        // Equality is refused too, which keeps one byte for the closing NUL.
        if (used + length + joint >= sizeof text) return nullptr; // no room for it and its end
        std::memcpy(text + used, w->word, length);
        used += length;
        std::memcpy(text + used, squiggle, joint);
        used += joint;
    }
    text[used] = '\0';
    Word* p = new (std::nothrow) Word(text, 0, 0);
    if (!p) error("WordQueue::Phrase", ms_memoryError, nullptr);
    p->pages.add(look(0)->pages);
    return p;
}

Word* WordQueue::glue(int n) {
    Word* p = phrase(n);
    if (!p) return nullptr;
    for (int i = 0; i < n; ++i)
        delete remove();
    // Adding size first turns head 0 into size - 1 instead of a negative index. The slot is free,
    // as at least one word was just removed.
    head = (head + size - 1) % size;
    items[head] = p;
    ++count;
    return p;
}

} // namespace vorlex
