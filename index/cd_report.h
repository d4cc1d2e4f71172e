// The one reporter of an index generator run: every progress line and
// message goes through it, so that nothing prints behind a full screen.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vorlex {

class Reporter {
  public:
    explicit Reporter(std::FILE* out = stdout) : out_(out) {}

    bool progress = false; // reading progress: automatic runs only
    bool muted = false;    // a full screen is open: nothing may print behind it

    // "Reading NAME...\n", and the count of words read ('\r' while
    // counting, '\n' at the end): progress only.
    void reading(const std::string& name);
    void wordsRead(long count, char end) {
        if (progress) countRead(count, end);
    }
    // "Writing NAME...\n" and the count of words written: every run that
    // writes an index.
    void writing(const std::string& name);
    void wordsWritten(long count, char end);
    void noWords();
    // "[where] VORLEX ERROR: message argument.\n"; a null argument is left
    // out, an empty one still adds its blank.
    void report(const char* where, const char* message, const char* argument);
    // "VORLEX WARNING: SUBJECT TEXT.\n" on standard error, so that the texts
    // of standard output stay as they are; held while the screen is muted
    // and printed by the next `flush` after it.
    void warning(const std::string& subject, const char* text);
    // A text as it stands.
    void text(const char* text);
    void flush();

  private:
    void countRead(long count, char end);
    // `count`, a blank, `words` and `end`, as "%ld %s%c" would print them.
    void count(long count, const char* words, char end);

    std::FILE* out_;
    std::vector<std::string> held_; // warnings given while muted
    std::string readingName_;       // the document of readingLine_
    std::string readingLine_;
};

} // namespace vorlex
