#include "index/cd_report.h"

#include "index/ms_messages.h"

namespace vorlex {

void Reporter::countRead(long n, char end) {
    count(n, ms_wordsRead, end);
}

void Reporter::reading(const std::string& name) {
    if (!progress || muted) return;
    std::fputs(ms_reading, out_);
    std::putc(' ', out_);
    std::fputs(name.c_str(), out_);
    std::fputs("...\n", out_);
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

// By hand: the collection prints one every hundred words.
void Reporter::count(long n, const char* words, char end) {
    if (muted) return;
    char text[24];
    char* p = text + sizeof text;
    unsigned long magnitude =
        n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) *--p = '-';
    std::fwrite(p, 1, static_cast<size_t>(text + sizeof text - p), out_);
    std::putc(' ', out_);
    std::fputs(words, out_);
    std::putc(end, out_);
}

} // namespace vorlex
