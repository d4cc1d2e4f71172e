// Shared pieces of the index generator's end-to-end tests: a scratch
// directory to run one build in, books of documents written into it, and
// damaged copies of a chapter.
#pragma once

#include "tests/e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vorlextest {

class IndexRun : public ::testing::Test {
  protected:
    explicit IndexRun(const char* program) : program_(program) {}

    e2e::ScratchDir dir;

    // Forgets the index of an earlier case, which would be read back.
    void fresh() {
        std::remove(dir.file("BOOK.NDX").c_str());
        std::remove(dir.file("BOOK.OLD").c_str());
    }
    e2e::RunResult run(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) {
        return e2e::run(e2e::program(program_), args, dir.path(), "", 60, env);
    }
    // Runs over the given documents (named A.QMK, B.QMK, ...) into BOOK.NDX
    // without a dictionary, with the extra options given.
    e2e::RunResult book(const std::vector<std::string>& documents,
                        std::vector<std::string> options = {}) {
        std::vector<std::string> args;
        char name = 'A';
        for (const std::string& d : documents) {
            std::string file = std::string(1, name++) + ".QMK";
            dir.write(file, d);
            args.push_back(file);
        }
        args.insert(args.end(), {"-i", "BOOK", "-a"});
        if (!dir.exists("BORING.NDX")) args.insert(args.end(), {"-b", ""});
        args.insert(args.end(), options.begin(), options.end());
        return run(args);
    }

  private:
    const char* program_;
};

// The text with every line feed made a carriage return and a line feed.
inline std::string withCrlf(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Forty damaged copies of `chapter`, the same every time for a seed: some
// cut off, each with pieces of `noise` put in or written over it.
inline std::vector<std::string> damagedCopies(const std::string& chapter, const std::string& noise,
                                              unsigned seed) {
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    std::vector<std::string> copies;
    for (int round = 0; round < 40; ++round) {
        std::string damaged = chapter;
        if (round % 4 == 0) damaged.resize(next() % damaged.size()); // truncated
        for (int k = 0; k < 1 + round % 7; ++k) {
            size_t at = next() % (damaged.size() + 1);
            size_t from = next() % noise.size();
            size_t length = 1 + next() % 12;
            std::string piece = noise.substr(from, std::min(length, noise.size() - from));
            if (next() % 2)
                damaged.insert(at, piece);
            else
                damaged.replace(at, std::min(piece.size(), damaged.size() - at), piece);
        }
        copies.push_back(damaged);
    }
    return copies;
}

} // namespace vorlextest
