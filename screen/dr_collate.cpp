#include "screen/dr_collate.h"

#include "platform/pl_files.h"
#include "platform/tx_text.h"

#include <cstdio>
#include <string>

unsigned char dr_lower[256];
unsigned char dr_order[256];

namespace {

// One piece of the sort file as the C library's line reader gave it: at most
// 79 characters, ending after a line feed when one comes first.
constexpr int PIECE = 79;

bool readPiece(TextInput& in, unsigned char (&piece)[PIECE + 1], int& length) {
    length = 0;
    while (length < PIECE) {
        int c = in.get();
        if (c == EOF) break;
        piece[length++] = static_cast<unsigned char>(c);
        if (c == '\n') break;
    }
    piece[length] = 0;
    return length > 0;
}

void identityLower() {
    for (int c = 0; c < 256; ++c)
        dr_lower[c] = static_cast<unsigned char>(c);
}

// All characters of the piece get `weight`; a two-character token folds its
// first character onto its second. The walk stops at a line feed or, as a
// string walk did, at a zero byte.
void weighPiece(const unsigned char* piece, int length, unsigned char weight) {
    int token = 0;
    for (int i = 0; i < length && piece[i] != '\n' && piece[i] != 0; ++i) {
        unsigned char c = piece[i];
        if (c == ' ') {
            token = 0;
            continue;
        }
        dr_order[c] = weight;
        ++token;
        unsigned char next = i + 1 < length ? piece[i + 1] : 0;
        if (token == 2 && (next == ' ' || next == '\n' || next == 0)) dr_lower[piece[i - 1]] = c;
    }
}

struct BuiltinOrder {
    BuiltinOrder() { dr_sortBuiltin(); }
};
const BuiltinOrder builtinAtStart;

// Steps over a line-format font switch; a doubled backslash stays as one.
const unsigned char* skipEscape(const unsigned char* p) {
    if (p[0] != '\\') return p;
    if (p[1] == '\\' || p[1] == 0) return p + 1;
    return p + 2;
}

} // namespace

void dr_sortBuiltin() {
    identityLower();
    for (int c = 0; c < 256; ++c)
        dr_order[c] = static_cast<unsigned char>(c);
    dr_order[static_cast<unsigned char>('~')] = ' ';
    for (int c = 'A'; c <= 'Z'; ++c) {
        dr_lower[c] = static_cast<unsigned char>(c + 32);
        dr_order[c] = static_cast<unsigned char>(c + 32);
    }
}

void dr_sortFrom(TextInput& in) {
    identityLower();
    for (int c = 0; c < 256; ++c)
        dr_order[c] = 255;
    unsigned char piece[PIECE + 1];
    int length = 0;
    unsigned char weight = 1; // wraps after 255 lines, as the 8-bit weight did
    while (readPiece(in, piece, length)) {
        weighPiece(piece, length, weight);
        ++weight;
    }
}

void dr_sort(const char* path) {
    TextInput in;
    if (!in.open(pl_resolve(path))) {
        dr_sortBuiltin();
        return;
    }
    dr_sortFrom(in);
}

int wordcomp(const char* a, const char* b) {
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    // Both sides step over their font switches before either end is seen,
    // so that comparing the other way round gives the opposite answer.
    for (;;) {
        pa = skipEscape(pa);
        pb = skipEscape(pb);
        if (*pa == 0 || *pb == 0) break;
        int d = dr_order[*pa] - dr_order[*pb];
        if (d != 0) return d;
        ++pa;
        ++pb;
    }
    return dr_order[*pa] - dr_order[*pb];
}

int dr_caps(const char* text) {
    int count = 0;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if (dr_lower[*p] != *p) ++count;
    return count;
}
