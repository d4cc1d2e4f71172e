// The headless driver: the screen grid in memory, printable as text, with a
// record of every call it received. The toolkit's and the dialogs' tests
// run on it.
#pragma once

#include <string>
#include <vector>

#include "screen/dv_grid.h"

class HeadlessDriver : public DisplayDriver {
  public:
    struct Call {
        bool stacked = false;
        DriverRegs regs;             // register form
        std::vector<uint16_t> words; // stack form
        int function() const { return stacked ? (words.empty() ? -1 : words[0]) : regs.ax >> 8; }
    };

    explicit HeadlessDriver(const char* name = "HEADLESS") : name_(name) {}

    const char* name() const override { return name_; }
    void start(uint16_t co1, uint16_t co2, uint16_t gm) override;
    void finish() override { started_ = false; }
    void textMode() override { graphics_ = false; }
    void graphicsMode() override { graphics_ = true; }
    void glyph(GlyphOp op, int row, int col, const unsigned char* bitmap, int top,
               int bot) override {
        grid_.glyph(op, row, col, bitmap, top, bot);
    }
    void erase(int r1, int c1, int r2, int c2) override { grid_.erase(r1, c1, r2, c2); }
    void move(int r1, int c1, int r2, int c2, int dr, int dc) override {
        grid_.move(r1, c1, r2, c2, dr, dc);
    }

    // Each call is recorded as it came, then served.
    void callRegisters(const DriverRegs& regs) override;
    void callStack(const uint16_t* words, size_t count) override;

    const ScreenGrid& grid() const { return grid_; }
    std::string text(int line) const { return grid_.text(line); }
    std::string reversed(int line) const { return grid_.reversed(line); }
    std::string dump() const { return grid_.dump(); }
    bool started() const { return started_; }
    bool graphics() const { return graphics_; }
    const uint16_t* mode() const { return mode_; } // co1, co2, gm of the last start

    std::vector<Call> calls;

  private:
    const char* name_;
    ScreenGrid grid_;
    bool started_ = false;
    bool graphics_ = false;
    uint16_t mode_[3] = {};
};
