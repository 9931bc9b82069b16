#pragma once

#include <string>

namespace app {

// The one difference between the desktop's OpenGL 3.3 core and the browser's WebGL 2 (OpenGL ES 3.0)
// that the drawing code sees: the context it asks for and the shaders' first line. One
// implementation file per platform, chosen by the build.
class GraphicsApi {
public:
    // Sets SDL's context attributes before the window is made.
    static void requestContext();
    // The shader's source with its "#version" line as this platform's GLSL wants it.
    static std::string shaderSource(const char* source);
    // The pixel format glReadPixels reads the back buffer in (RGB or RGBA) and its bytes per pixel.
    static unsigned readFormat();
    static int readBytesPerPixel();
};

} // namespace app
