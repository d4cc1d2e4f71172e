#include "drivers/dv_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "screen/test_screen.h"
#include "screen/wn_window.h"

namespace {

// The picture driver behind a driver image that names it.
class Pictures : public ::testing::TestWithParam<const ScreenBuild*> {
  protected:
    Pictures() : screen(*GetParam()) {
        dv_register(picture);
        screen.dir.write("PICTURE.DRV", "QUILLMARK DRIVER PICTURE " + screen.dir.file("shot.png"));
        ScreenFailure failure;
        EXPECT_EQ(dr_load(screen.dir.file("PICTURE"), failure), 0);
        sc_init();
        sc_graph();
    }
    ~Pictures() override { dv_unregister(picture); }

    // Pixels set in the cell at half-line row (the glyph drawn there) and column.
    int inkInCell(int row, int col) const {
        int n = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 8; ++x)
                n += picture.pixel(col * 8 + x, (row - 1) * 7 + y);
        return n;
    }

    TestScreen screen;
    PictureDriver picture;
};

TEST_P(Pictures, GlyphsAreTheirBitmaps) {
    EXPECT_EQ(picture.width(), 640);
    EXPECT_EQ(picture.height(), 46 * 7);
    sc_or(2, 0, 1, 'A', 0, 45);
    const unsigned char* a = ft_addr(1, 'A');
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(picture.pixel(x, 7 + y), (a[y] >> (7 - x) & 1) != 0) << x << "," << y;
    EXPECT_EQ(inkInCell(2, 1), 0);
}

TEST_P(Pictures, OrAddsXorTogglesAndTheBandClips) {
    sc_or(2, 0, 1, 'A', 0, 45);
    int a = inkInCell(2, 0);
    sc_or(2, 0, 1, 'A', 0, 45);
    EXPECT_EQ(inkInCell(2, 0), a); // OR twice: the same
    sc_xor(2, 0, 0, 99, 0, 45);
    EXPECT_EQ(inkInCell(2, 0), 8 * 14 - a); // the solid cell inverts it
    sc_xor(2, 0, 0, 99, 0, 45);
    EXPECT_EQ(inkInCell(2, 0), a);
    // Clipped to half-line 2 alone: only the glyph's lower seven rows.
    sc_xor(4, 1, 0, 99, 4, 4);
    EXPECT_EQ(inkInCell(4, 1), 7 * 8);
    EXPECT_FALSE(picture.pixel(8, 3 * 7));
    EXPECT_TRUE(picture.pixel(8, 4 * 7));
    // The rule lies in the lower half of its cell.
    sc_or(10, 2, 0, 117, 0, 45);
    int rule = 0;
    for (int y = 9 * 7; y < 10 * 7; ++y)
        rule += picture.pixel(16, y);
    EXPECT_EQ(rule, 0);
    EXPECT_EQ(inkInCell(10, 2), 8);
}

TEST_P(Pictures, EraseAndMoveWorkOnHalfLines) {
    sc_or(2, 0, 1, 'A', 0, 45);
    int a = inkInCell(2, 0);
    sc_move(1, 0, 2, 0, 2, 3);
    EXPECT_EQ(inkInCell(4, 3), a);
    EXPECT_EQ(inkInCell(2, 0), a); // the source stays
    sc_erase(2, 0, 2, 0);          // the lower half of the cell only
    EXPECT_LT(inkInCell(2, 0), a);
    sc_erase(1, 0, 2, 79);
    EXPECT_EQ(inkInCell(2, 0), 0);
    sc_erase(5, 5, 4, 4); // empty
    EXPECT_EQ(inkInCell(4, 3), a);
}

TEST_P(Pictures, TheEndOfTheDisplayWritesThePng) {
    Window w;
    wn_open(w, 0, 6, 0, 79);
    wn_putstring(w, "PNG");
    sc_text();
    sc_term();
    FILE* f = std::fopen(screen.dir.file("shot.png").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_stdio(&image, f));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 322u);
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    std::fclose(f);
    int ink = 0;
    for (size_t y = 7; y < 21; ++y)
        for (size_t x = 0; x < 24; ++x)
            ink += pixels[y * 640 + x] > 128;
    EXPECT_GT(ink, 20); // "PNG" on the first line
}

INSTANTIATE_TEST_SUITE_P(Builds, Pictures, ::testing::Values(&testStackBuild, &testRegisterBuild));

} // namespace
