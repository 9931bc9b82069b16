#include "GraphicsApi.h"

#include <SDL.h>
#include <string_view>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace app {

void GraphicsApi::requestContext() {
    // SDL makes a WebGL 2 context for OpenGL ES 3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
}

std::string GraphicsApi::shaderSource(const char* source) {
    // The shaders keep to the subset GLSL 3.30 and GLSL ES 3.00 share; ES wants its float precision said.
    constexpr std::string_view desktop = "#version 330 core";
    const std::string_view text = source;
    if (text.substr(0, desktop.size()) != desktop) return source;
    return "#version 300 es\nprecision highp float;\nprecision highp int;" +
           std::string(text.substr(desktop.size()));
}

unsigned GraphicsApi::readFormat() {
    // WebGL reads the back buffer as RGBA only.
    return GL_RGBA;
}

int GraphicsApi::readBytesPerPixel() {
    return 4;
}

} // namespace app
