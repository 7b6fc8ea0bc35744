#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// A linked OpenGL program made from one vertex and one fragment source, each prefixed with
// "#version 330 core" and the given defines. Renderer internals only.
class ShaderProgram {
public:
    ShaderProgram() = default;
    // Frees nothing: the context may be gone by then. Call Release() while it is current.
    ~ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure returns false with the compiler's log in *error.
    bool Build(std::string_view name, std::string_view defines, std::string_view vertexSource,
               std::string_view fragmentSource, std::string* error);
    void Release();

    std::uint32_t Id() const { return _program; }
    // -1 for a uniform the compiler dropped.
    int Uniform(const char* name) const;

private:
    std::uint32_t _program = 0;
};

}  // namespace engine
