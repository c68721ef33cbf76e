// The SDL back buffer on SDL's dummy video driver: it lives in the window's
// surface, keeps its picture through copies, and keeps it again when a resize
// makes SDL replace that surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include "back_buffer.h"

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
        for (std::uint32_t i = 0; i < kWidth * kHeight; i++)
            buffer.pixels()[i] = i * 2654435761u & 0xFFFFFF;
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

}  // namespace
}  // namespace velk
