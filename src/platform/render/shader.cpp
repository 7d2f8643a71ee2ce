/*
 * Compiles and links GLSL sources into GL programs and keeps a record of the sources handed in.
 * ShaderProgram::build does the work at once, while DeferredProgram stores its sources and calls
 * build on the first get(), so its constructor needs no current GL context. Both record their
 * sources before compiling, so builtShaders() also lists programs that failed or were not built
 * yet.
 */
#include "platform/render/shader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace cr::render {
namespace {

std::vector<BuiltShader>& shaderRecord() {
    static std::vector<BuiltShader> record;
    return record;
}

// An entry is new unless program, stage and source all match, so one program name can stand in the
// record with several sources.
void remember(const char* program, bool vertex, const char* source) {
    auto& record = shaderRecord();
    const bool known = std::any_of(record.begin(), record.end(), [&](const BuiltShader& s) {
        return s.vertex == vertex && s.program == program && s.source == source;
    });
    if (!known) record.push_back({program, vertex, source});
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating null, so 1 is an empty log too.
    if (length <= 1) return "(no log)";
    std::vector<char> log(std::size_t(length), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return std::string(log.data());
}

GLuint compile(GLenum stage, const char* source, std::string& log) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::optional<ShaderProgram> ShaderProgram::build(const char* name, const char* vertexSource,
                                                  const char* fragmentSource, std::string* error) {
    remember(name, true, vertexSource);
    remember(name, false, fragmentSource);
    std::string log;
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) {
        if (error) *error = std::string(name) + " vertex shader: " + log;
        return std::nullopt;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        if (error) *error = std::string(name) + " fragment shader: " + log;
        return std::nullopt;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is only marked here and goes when the program does, so a
    // failed link has just the program left to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = std::string(name) + " link: " + infoLog(program, true);
        glDeleteProgram(program);
        return std::nullopt;
    }
    return ShaderProgram(program);
}

DeferredProgram::DeferredProgram(std::string name, std::string vertexSource,
                                 std::string fragmentSource)
    : name_(std::move(name)),
      vertex_(std::move(vertexSource)),
      fragment_(std::move(fragmentSource)) {
    remember(name_.c_str(), true, vertex_.c_str());
    remember(name_.c_str(), false, fragment_.c_str());
}

// The build is tried once. After a failure, later calls return null without touching `error`, so
// the reason reaches only the first caller.
const ShaderProgram* DeferredProgram::get(std::string* error) {
    if (!program_ && !failed_) {
        program_ = ShaderProgram::build(name_.c_str(), vertex_.c_str(), fragment_.c_str(), error);
        failed_ = !program_;
    }
    return program_ ? &*program_ : nullptr;
}

// The other's id is zeroed so that its destructor does not delete the program now owned here.
// Without the self check, assigning an object to itself would delete its program and lose the id.
ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        if (id_) glDeleteProgram(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

const std::vector<BuiltShader>& builtShaders() {
    return shaderRecord();
}

// Gives -1 for a name that is not an active uniform of the program; glUniform calls silently
// ignore that location.
int ShaderProgram::uniform(const char* name) const {
    return glGetUniformLocation(id_, name);
}

}  // namespace cr::render
