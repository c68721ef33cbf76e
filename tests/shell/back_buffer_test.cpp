// The SDL back buffer on SDL's dummy video driver: it lives in the window's
// surface, keeps its picture through copies, and keeps it again when a resize
// makes SDL replace that surface; for a screen of no size there is none.
#include <gtest/gtest.h>

#include <SDL.h>

#include "back_buffer.h"
#include "fake_platform.h"
#include "sdl_platform.h"

namespace velk {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class BackBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        buffer.create(window, kWidth, kHeight);
    }

    void TearDown() override
    {
        buffer.free();
        SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Gives every pixel its own colour.
    void paint_pattern()
    {
        std::uint32_t* pixels = buffer.draw();
        for (std::uint32_t i = 0; i < kWidth * kHeight; i++)
            pixels[i] = i * 2654435761u & 0xFFFFFF;
    }

    bool holds_pattern(const std::uint32_t* pixels, int width, int height, int pitch_words)
    {
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                const std::uint32_t i = static_cast<std::uint32_t>(y * kWidth + x);
                if ((pixels[y * pitch_words + x] & 0xFFFFFF) != (i * 2654435761u & 0xFFFFFF))
                    return false;
            }
        }
        return true;
    }

    SDL_Window* window = nullptr;
    BackBuffer buffer;
};

TEST_F(BackBufferTest, StartsBlackInTheWindowSurfaceAndKeepsItsPictureThroughCopies)
{
    ASSERT_TRUE(buffer.in_window_surface());
    EXPECT_EQ(buffer.pixels(), SDL_GetWindowSurface(window)->pixels);
    for (int i = 0; i < kWidth * kHeight; i++)
        ASSERT_EQ(buffer.pixels()[i], 0u) << i;

    paint_pattern();
    buffer.show();
    buffer.show();
    EXPECT_TRUE(holds_pattern(buffer.pixels(), kWidth, kHeight, kWidth));
}

TEST_F(BackBufferTest, KeepsItsPictureWhenAResizeReplacesTheWindowSurface)
{
    paint_pattern();
    SDL_SetWindowSize(window, kWidth / 2, kHeight / 2);
    SDL_PumpEvents();

    EXPECT_FALSE(buffer.in_window_surface());
    EXPECT_TRUE(holds_pattern(buffer.pixels(), kWidth, kHeight, kWidth));
    buffer.show();
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_EQ(surface->w, kWidth / 2);
    EXPECT_TRUE(holds_pattern(static_cast<const std::uint32_t*>(surface->pixels), kWidth / 2, kHeight / 2,
                              surface->pitch / 4))
        << "the window shows the buffer's top-left corner";
}

TEST_F(BackBufferTest, ClearTurnsTheBufferBlackAndFreeStopsCopies)
{
    paint_pattern();
    buffer.clear();
    for (int i = 0; i < kWidth * kHeight; i++)
        ASSERT_EQ(buffer.pixels()[i], 0u) << i;
    buffer.free();
    EXPECT_EQ(buffer.pixels(), nullptr);
    buffer.show();
    buffer.clear();
}

// A screen of no width or height (or one SDL could not measure, which it
// reports as such) makes no window and no buffer: start-up then reports that
// no window could be made, and the renderer never gets a buffer to miss.
TEST(ScreenOfNoSize, IsAWindowThatCouldNotBeMade)
{
    const SDL_Rect sizes[] = {{0, 0, 0, 0}, {0, 0, 0, kHeight}, {0, 0, kWidth, 0}};
    for (const SDL_Rect& size : sizes) {
        test::isolated([&size] {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            SdlPlatform platform;
            EXPECT_TRUE(platform.register_class());
            xres = size.w;
            yres = size.h;
            EXPECT_FALSE(platform.create_window(size.w, size.h)) << size.w << " x " << size.h;
            EXPECT_EQ(platform.obtain(), nullptr); // what the renderer would draw on

            SDL_Window* window = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
            BackBuffer buffer;
            EXPECT_FALSE(buffer.create(window, size.w, size.h));
            EXPECT_EQ(buffer.pixels(), nullptr);
            return 0;
        });
    }
}

}  // namespace
}  // namespace velk
