#include "index/cd_report.h"

#include <cstring>

#include "index/ms_messages.h"

namespace vorlex {

void Reporter::countRead(long n, char end) {
    count(n, ms_wordsRead, end);
}

// Said for every paragraph of a structured document: the line is made once
// for each document and written in one call.
void Reporter::reading(const std::string& name) {
    if (!progress || muted) return;
    if (name != readingName_) {
        readingName_ = name;
        readingLine_ = std::string(ms_reading) + " " + name.c_str() + "...\n";
    }
    std::fwrite(readingLine_.data(), 1, readingLine_.size(), out_);
}

void Reporter::writing(const std::string& name) {
    if (muted) return;
    std::fprintf(out_, "%s %s...\n", ms_writing, name.c_str());
}

void Reporter::wordsWritten(long n, char end) {
    count(n, ms_wordsWritten, end);
}

void Reporter::noWords() {
    text(ms_nowords);
}

void Reporter::report(const char* where, const char* message, const char* argument) {
    if (muted) return;
    std::fprintf(out_, "[%s] ", where);
    std::fprintf(out_, "%s %s", ms_error, message);
    if (argument) std::fprintf(out_, " %s", argument);
    std::fputs(".\n", out_);
}

void Reporter::text(const char* text) {
    if (!muted) std::fputs(text, out_);
}

void Reporter::warning(const std::string& subject, const char* text) {
    held_.push_back(std::string(ms_warning) + " " + subject + " " + text + ".\n");
    if (!muted) flush();
}

void Reporter::flush() {
    std::fflush(out_);
    if (muted) return;
    for (const std::string& w : held_)
        std::fputs(w.c_str(), stderr);
    held_.clear();
}

// By hand, and written in one call: the collection prints one every hundred
// words and one for every paragraph.
void Reporter::count(long n, const char* words, char end) {
    if (muted) return;
    const size_t wordsLength = std::strlen(words);
    char text[24 + 64];
    char* p = text + 24;
    unsigned long magnitude =
        n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) *--p = '-';
    if (wordsLength + 2 > sizeof text - 24) { // no such message: as it stands
        std::fwrite(p, 1, static_cast<size_t>(text + 24 - p), out_);
        std::fprintf(out_, " %s%c", words, end);
        return;
    }
    char* q = text + 24;
    *q++ = ' ';
    std::memcpy(q, words, wordsLength);
    q += wordsLength;
    *q++ = end;
    std::fwrite(p, 1, static_cast<size_t>(q - p), out_);
}

} // namespace vorlex
