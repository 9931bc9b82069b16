#include "OffscreenRendererTest.h"

#include "app/window/GraphicsApi.h"
#include "platform/ui/Font.h"
#include "support/SceneFixture.h"

#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {
namespace {

// The GL driver keeps allocations of its own until the process ends: not ours to report.
void ignoreDriverAllocations(bool ignore) {
#if defined(__SANITIZE_ADDRESS__)
    ignore ? __lsan_disable() : __lsan_enable();
#else
    (void)ignore;
#endif
}

// Mesa's disk cache of compiled shaders, once it holds the renderer's, leaves thread storage that the
// leak checker crashes on at exit, after the test passed. Every test of this binary that draws (here
// or through a window) and the games it starts compile their shaders afresh instead.
[[maybe_unused]] const bool shadersCompiledAfresh = setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) == 0;

} // namespace

void OffscreenRendererTest::SetUp() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ignoreDriverAllocations(true);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    app::GraphicsApi::requestContext();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("test", 0, 0, width_, height_, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    engine::Font::useFile((sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf").string());
    renderer_ = std::make_unique<app::Renderer>();
    ASSERT_TRUE(renderer_->ready()) << renderer_->problem();
}

void OffscreenRendererTest::TearDown() {
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    ignoreDriverAllocations(false);
}

} // namespace testing_support
