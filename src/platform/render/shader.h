#pragma once
// Compiling and linking GLSL ES 3.00 programs. Needs a current GL context.
#include <optional>
#include <string>
#include <vector>

namespace cr::render {

// An owned GL program object; deletes it when destroyed.
class ShaderProgram {
  public:
    // Compiles and links. On failure returns nothing and the driver's log in `error`.
    static std::optional<ShaderProgram> build(const char* name, const char* vertexSource,
                                              const char* fragmentSource, std::string* error);
    ShaderProgram(ShaderProgram&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();

    unsigned id() const { return id_; }
    // Location of a uniform, -1 if the program has none by that name (GL ignores -1).
    int uniform(const char* name) const;

  private:
    explicit ShaderProgram(unsigned id) : id_(id) {}
    unsigned id_ = 0;
};

// A program compiled and linked the first time it is asked for. A renderer has variants that a
// frame may never draw, and the driver spends milliseconds on each, so building them all before
// the first frame delays the start. The stages are recorded for the strict check (below) when
// the program is made, built or not.
class DeferredProgram {
  public:
    DeferredProgram(std::string name, std::string vertexSource, std::string fragmentSource);

    // The program, built on the first call; null if building failed, then and on every later
    // call (the driver's log goes to `error` once, on the call that failed).
    const ShaderProgram* get(std::string* error);

  private:
    std::string name_, vertex_, fragment_;
    std::optional<ShaderProgram> program_;
    bool failed_ = false;
};

// Every distinct shader stage this process has handed to the driver or made ready to, in order:
// what a check of the sources against a strict OpenGL ES 3.0 compiler reads (the desktop driver
// accepts more than a phone's does).
struct BuiltShader {
    std::string program;  // the name given to ShaderProgram::build
    bool vertex = true;   // false: the fragment stage
    std::string source;
};
const std::vector<BuiltShader>& builtShaders();

}  // namespace cr::render
