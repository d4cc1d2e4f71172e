// Display drivers. The word processor's drivers are machine code for one
// graphics adapter each; here the driver image that "CONFIG.SCR" names
// holds a signature naming one of the program's own drivers, which serves
// the calls. Every driver decodes both calling conventions, the register
// form of gr_go and the stacked words of the other build, into the same
// operations in the toolkit's units: rows in half-lines, columns from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pl_farmem.h"

// The registers of a register-form call: the function number in AH.
struct DriverRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
};

enum class GlyphOp { Or, Xor };

class DisplayDriver {
  public:
    virtual ~DisplayDriver() = default;

    // The name its signature gives ("TERMINAL", ...).
    virtual const char* name() const = 0;
    // The text after the name in the signature (for instance a file to
    // write); called when an image naming this driver is loaded.
    virtual void configure(std::string_view argument) { (void)argument; }

    // Functions 0, 1, 2, 3: start, finish, text mode, graphics mode.
    virtual void start(uint16_t co1, uint16_t co2, uint16_t gm) = 0;
    virtual void finish() = 0;
    virtual void textMode() = 0;
    virtual void graphicsMode() = 0;
    // Functions 5 and 6: the glyph whose bitmap is at `bitmap` (null: none)
    // at half-line `row` and column `col`, nothing outside half-lines `top`
    // to `bot`.
    virtual void glyph(GlyphOp op, int row, int col, const unsigned char* bitmap, int top,
                       int bot) = 0;
    // Functions 7 and 8, on half-lines r1 to r2 and columns c1 to c2; a
    // rectangle whose first row or column lies beyond its last is empty.
    virtual void erase(int r1, int c1, int r2, int c2) = 0;
    virtual void move(int r1, int c1, int r2, int c2, int dr, int dc) = 0;

    // The two calling conventions, decoded into the operations above.
    virtual void callRegisters(const DriverRegs& regs);
    virtual void callStack(const uint16_t* words, size_t count);

  private:
    bool callMode(int function);
};

// The program's drivers by signature name. A driver must outlive its
// registration.
void dv_register(DisplayDriver& driver);
void dv_unregister(DisplayDriver& driver);

// The signature a shipped driver image starts with, followed by the
// driver's name and, after a blank, its argument; a line feed, a carriage
// return or a zero byte ends it.
constexpr std::string_view DV_SIGNATURE = "QUILLMARK DRIVER ";

// The driver that serves an image of `size` bytes at `image`: the one its
// signature names, else (an adapter driver that cannot run here, or an
// unknown name) the one registered as "TERMINAL"; null when neither is
// registered.
DisplayDriver* dv_serving(const unsigned char* image, size_t size);
