#pragma once

#include "app/window/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

// A test fixture with the window's scene renderer on a hidden offscreen window with the platform's GL context
// of the given size; the test is skipped where the machine has no video or GL context.
class OffscreenRendererTest : public ::testing::Test {
protected:
    OffscreenRendererTest(int width, int height) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;

    int width_;
    int height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<app::Renderer> renderer_;
};

} // namespace testing_support
