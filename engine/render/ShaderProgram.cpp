/*
 * Builds a linked OpenGL program from a vertex and a fragment source. Build drops the program held
 * before, compiles each stage through Compile, links the two and stores the id only once linking
 * has succeeded, so a failed build leaves the id at 0. Building and releasing need the OpenGL
 * context current.
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <vector>

namespace engine {

namespace {
bool Compile(GLenum kind, std::string_view defines, std::string_view source, GLuint& out, std::string& log) {
    const std::string text = std::string("#version 330 core\n") + std::string(defines) + "\n#line 1\n" + std::string(source);
    const GLuint shader = glCreateShader(kind);
    const char* pointer = text.c_str();
    glShaderSource(shader, 1, &pointer, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing zero and is 0 without a log; one zeroed byte then
        // still reads as an empty string.
        std::vector<char> buffer(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, buffer.data());
        log = buffer.data();
        glDeleteShader(shader);
        return false;
    }
    out = shader;
    return true;
}
}  // namespace

void ShaderProgram::Release() {
    if (_program) glDeleteProgram(_program);
    _program = 0;
}

bool ShaderProgram::Build(std::string_view name, std::string_view defines, std::string_view vertexSource,
                          std::string_view fragmentSource, std::string* error) {
    Release();
    std::string log;
    GLuint vertex = 0, fragment = 0;
    if (!Compile(GL_VERTEX_SHADER, defines, vertexSource, vertex, log)) {
        if (error) *error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    if (!Compile(GL_FRAGMENT_SHADER, defines, fragmentSource, fragment, log)) {
        glDeleteShader(vertex);
        if (error) *error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: it goes when the program does, so the failure
    // path below frees just the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> buffer(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, length, nullptr, buffer.data());
        if (error) *error = std::string(name) + " link: " + buffer.data();
        glDeleteProgram(program);
        return false;
    }
    _program = program;
    return true;
}

// With no program held, answers -1 without calling OpenGL.
int ShaderProgram::Uniform(const char* name) const { return _program ? glGetUniformLocation(_program, name) : -1; }

}  // namespace engine
