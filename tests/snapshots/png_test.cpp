// The PNG writer: what it writes reads back as the same dots, compressed, and
// a file it cannot create is reported.
#include "temp_folder.h"
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/script/png.h"

namespace {

class PngTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(directory_.empty()); }
    std::string path(const char* name) const { return (directory_ / name).string(); }
    TempFolder folder_{"diary-png"};
    const std::filesystem::path& directory_ = folder_.path();
};

// The file decoded by libpng as 0x00RRGGBB dots; empty when it does not read.
std::vector<uint32_t> read_back(const std::string& path, int* width, int* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    return pixels;
}

TEST_F(PngTest, ReadsBackAsTheSameDotsInTheSameOrder)
{
    // Every channel differs from the others and from dot to dot, and the
    // picture is wider than high: swapped channels, rows or sides show.
    const std::vector<uint32_t> dots = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x0000FF};
    std::string file = path("dots.png");
    ASSERT_TRUE(write_png_rgb(file.c_str(), dots.data(), 3, 2));
    int width = 0, height = 0;
    EXPECT_EQ(read_back(file, &width, &height), dots);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}

TEST_F(PngTest, AFrameOfFewColoursIsCompressed)
{
    // A 640 x 400 frame of blank screen with one stripe of colour is 768,000
    // bytes of dots; compressed it is a few hundred.
    std::vector<uint32_t> frame(640 * 400, 0x000000);
    for (int x = 0; x < 640; x++) frame[200 * 640 + x] = 0x00FFFF;
    std::string file = path("frame.png");
    ASSERT_TRUE(write_png_rgb(file.c_str(), frame.data(), 640, 400));
    EXPECT_LT(std::filesystem::file_size(file), 10'000u);
    int width = 0, height = 0;
    EXPECT_EQ(read_back(file, &width, &height), frame);
}

TEST_F(PngTest, AFileThatCannotBeCreatedIsReported)
{
    const uint32_t dot = 0xFFFFFF;
    EXPECT_FALSE(write_png_rgb(path("no-such-folder/dot.png").c_str(), &dot, 1, 1));
}

}  // namespace
