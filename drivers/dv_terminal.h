// The terminal driver: the program's screen on a real terminal, through
// the terminal library. It keeps the screen as a grid of half-lines and
// shows half-line h on terminal row (h + 1) / 2; the rule as a line, the
// solid cell XORed over a character as reverse video, every other glyph as
// the character it stands for. It also reads the keyboard (as a PC
// keyboard would give the keys) and sounds the terminal's bell.
#pragma once

#include "drivers/dv_keys.h"
#include "screen/dv_grid.h"

class TerminalDriver : public DisplayDriver, public KeySource {
  public:
    TerminalDriver();
    ~TerminalDriver() override;

    const char* name() const override { return "TERMINAL"; }
    void start(uint16_t co1, uint16_t co2, uint16_t gm) override;
    void finish() override;
    void textMode() override;
    void graphicsMode() override;
    void glyph(GlyphOp op, int row, int col, const unsigned char* bitmap, int top,
               int bot) override;
    void erase(int r1, int c1, int r2, int c2) override;
    void move(int r1, int c1, int r2, int c2, int dr, int dc) override;

    bool read(BiosKey& key) override;
    bool waiting() override;

    struct State;

  private:
    State* s_;
};

// Whether an interactive run can use this process's terminal: standard
// input and output are terminals and TERM names one the library knows that
// can place its cursor anywhere.
bool dv_terminalUsable();

// The program's one terminal driver.
TerminalDriver& dv_terminal();
