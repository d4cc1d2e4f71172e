/*
 * Draws the screen into an image of one byte a pixel and saves it as a PNG. start sizes and blanks
 * the image from the screen's bounds, the drawing calls change it, and finish writes it out. Rows
 * are counted in half-lines and columns in glyph widths, both turned into pixels at each call.
 * Each display call also goes to the `shown_` driver, if there is one.
 */
#include "drivers/dv_picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "screen/ft_fonts.h"

namespace {

// Holds the image to 16 MB; what falls outside it is clipped when drawn.
constexpr int MAXPIXELS = 4096; // in either direction
constexpr png_byte INK = 0xE8;
constexpr png_byte PAPER = 0x18;

} // namespace

void PictureDriver::configure(std::string_view argument) {
    file_ = argument.empty() ? "SCREEN.PNG" : std::string(argument);
}

int PictureDriver::halfLine() const {
    return std::max(ft_glyphHeight / 2, 1);
}

// With 7-pixel half-lines and 8-pixel glyphs, a last half-line of 45 and a last column of 79 give
// 640 by 322 pixels. Both sides are at least 1, so `pixels_` is never empty afterwards.
void PictureDriver::start(uint16_t co1, uint16_t co2, uint16_t gm) {
    int lastHalfLine = std::max<int>(psc_bot, 0);
    width_ = std::clamp((psc_rgt + 1) * std::max(ft_glyphWidth, 1), 1, MAXPIXELS);
    height_ = std::clamp((lastHalfLine + 1) * halfLine(), 1, MAXPIXELS);
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    if (shown_) shown_->start(co1, co2, gm);
}

void PictureDriver::finish() {
    // Empty only if start was never called; then no file is made.
    if (!pixels_.empty()) writePng(file_);
    if (shown_) shown_->finish();
}

void PictureDriver::textMode() {
    if (shown_) shown_->textMode();
}

void PictureDriver::graphicsMode() {
    if (shown_) shown_->graphicsMode();
}

bool PictureDriver::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return pixels_[static_cast<size_t>(y) * width_ + x] != 0;
}

// A glyph covers half-lines row - 1 and row, and only pixels within half-lines top to bot are
// touched. With 7-pixel half-lines, row 4 and a band of 4 to 4, the glyph spans pixel rows 21 to
// 34 but draws from 28 on.
void PictureDriver::glyph(GlyphOp op, int row, int col, const unsigned char* bitmap, int top,
                          int bot) {
    if (shown_) shown_->glyph(op, row, col, bitmap, top, bot);
    if (!bitmap) return;
    int h = halfLine();
    int rowBytes = ft_rowBytes(ft_glyphWidth);
    int first = std::max(top * h, 0);
    int last = std::min((bot + 1) * h - 1, height_ - 1);
    for (int y = 0; y < ft_glyphHeight; ++y) {
        int py = (row - 1) * h + y;
        if (py < first || py > last) continue;
        for (int x = 0; x < ft_glyphWidth; ++x) {
            int px = col * ft_glyphWidth + x;
            if (px < 0 || px >= width_) continue;
            // The leftmost pixel is the high bit: x = 9 tests 0x40 in the row's second byte. Clear
            // bits leave the image as it is.
            if (!(bitmap[y * rowBytes + x / 8] & (0x80 >> (x % 8)))) continue;
            unsigned char& p = pixels_[static_cast<size_t>(py) * width_ + px];
            p = op == GlyphOp::Xor ? !p : 1;
        }
    }
}

void PictureDriver::erase(int r1, int c1, int r2, int c2) {
    if (shown_) shown_->erase(r1, c1, r2, c2);
    int h = halfLine();
    // Both ends are inclusive, so a rectangle with r2 below r1 gives y2 below y1 and erases
    // nothing.
    int y1 = std::max(r1 * h, 0), y2 = std::min((r2 + 1) * h - 1, height_ - 1);
    int x1 = std::max(c1 * ft_glyphWidth, 0),
        x2 = std::min((c2 + 1) * ft_glyphWidth - 1, width_ - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            pixels_[static_cast<size_t>(y) * width_ + x] = 0;
}

void PictureDriver::move(int r1, int c1, int r2, int c2, int dr, int dc) {
    if (shown_) shown_->move(r1, c1, r2, c2, dr, dc);
    if (r1 > r2 || c1 > c2) return;
    int h = halfLine();
    int y1 = r1 * h, y2 = (r2 + 1) * h - 1;
    int x1 = c1 * ft_glyphWidth, x2 = (c2 + 1) * ft_glyphWidth - 1;
    int dy = dr * h, dx = dc * ft_glyphWidth;
    // Reads come from a copy, since source and target may overlap.
    std::vector<unsigned char> copy = pixels_;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            int ty = y + dy, tx = x + dx;
            if (ty < 0 || tx < 0 || ty >= height_ || tx >= width_) continue;
            // A source pixel outside the image counts as blank and still clears its target.
            bool set = x >= 0 && y >= 0 && x < width_ && y < height_ &&
                       copy[static_cast<size_t>(y) * width_ + x];
            pixels_[static_cast<size_t>(ty) * width_ + tx] = set ? 1 : 0;
        }
    }
}

bool PictureDriver::writePng(const std::string& name) const {
    FILE* out = std::fopen(name.c_str(), "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // Made before setjmp, so that a libpng error jumping back there does not skip its destructor.
    std::vector<png_byte> line(static_cast<size_t>(width_));
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_),
                     8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                line[static_cast<size_t>(x)] = pixel(x, y) ? INK : PAPER;
            png_write_row(png, line.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // The file is closed even after an error, and a failing close, which may be the last data not
    // reaching the disk, also gives false.
    return std::fclose(out) == 0 && ok;
}
