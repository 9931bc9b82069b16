/*
 * Compiles a vertex and a fragment shader, links them into a program and looks up its uniforms.
 * Each stage's source first passes through GraphicsApi::shaderSource. Reports from both compiles
 * and the link are appended to one string, and a failed link yields 0.
 */
#include "ShaderProgram.h"

#include "GraphicsApi.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace app {
namespace {

unsigned compile(GLenum kind, const char* source, std::string& problem) {
    const GLuint shader = glCreateShader(kind);
    const std::string text = GraphicsApi::shaderSource(source);
    const char* lines = text.c_str();
    glShaderSource(shader, 1, &lines, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A stage that failed is still returned; linking it then fails too, so one call reports the
    // errors of both stages.
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        problem += log;
    }
    return shader;
}

} // namespace

unsigned ShaderProgram::link(const char* vertex, const char* fragment, std::string& problem) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, problem);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, problem);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // While attached, the shaders are only marked for deletion; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        problem += log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::vector<int> ShaderProgram::locations(unsigned program, std::initializer_list<const char*> names) {
    std::vector<int> out;
    out.reserve(names.size());
    // A -1 is stored as well, so later entries keep their index.
    for (const char* name : names)
        out.push_back(glGetUniformLocation(program, name));
    return out;
}

} // namespace app
