/*
 * Desktop variant: asks SDL for an OpenGL 3.3 core context, hands shader sources on unchanged and
 * reads pixels as RGB.
 */
#include "GraphicsApi.h"

#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

namespace app {

void GraphicsApi::requestContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

std::string GraphicsApi::shaderSource(const char* source) {
    return source;
}

unsigned GraphicsApi::readFormat() {
    return GL_RGB;
}

// Must agree with readFormat(): three channels of one byte each.
int GraphicsApi::readBytesPerPixel() {
    return 3;
}

} // namespace app
