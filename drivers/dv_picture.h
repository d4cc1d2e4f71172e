// The picture driver: renders the glyph bitmaps of the screen fonts into a
// pixel image and writes it as a PNG file when the program is done with
// the display. Where a terminal is shown as well, it passes every call on
// to the terminal driver, so that a real session can be pictured.
#pragma once

#include <string>
#include <vector>

#include "screen/dv_driver.h"

class PictureDriver : public DisplayDriver {
  public:
    // `shown`: the driver that also shows the screen, or null.
    explicit PictureDriver(DisplayDriver* shown = nullptr) : shown_(shown) {}

    const char* name() const override { return "PICTURE"; }
    // The signature's argument is the PNG file's name ("SCREEN.PNG" when
    // none), written in the directory current when the display ends.
    void configure(std::string_view argument) override;

    void start(uint16_t co1, uint16_t co2, uint16_t gm) override;
    void finish() override;
    void textMode() override;
    void graphicsMode() override;
    void glyph(GlyphOp op, int row, int col, const unsigned char* bitmap, int top,
               int bot) override;
    void erase(int r1, int c1, int r2, int c2) override;
    void move(int r1, int c1, int r2, int c2, int dr, int dc) override;

    // The image: one byte a pixel, 1 where a glyph's pixel is set.
    int width() const { return width_; }
    int height() const { return height_; }
    bool pixel(int x, int y) const;
    const std::string& file() const { return file_; }

    // Writes the image as a grey-scale PNG; false when it cannot.
    bool writePng(const std::string& name) const;

  private:
    // Pixel rows of half-line h: from h * halfLine on.
    int halfLine() const;

    DisplayDriver* shown_;
    std::string file_ = "SCREEN.PNG";
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
};
