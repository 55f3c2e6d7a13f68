#pragma once
// The per-use state of one program: a value for every user uniform and an
// attribute description for every active attribute, applied together with
// the program before a draw. States are shared: GLProgramStateCache keeps
// exactly one per program, and the getOrCreate functions return that one, so
// a value set on a state applies to every node drawn with its program.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "gl/GLFunctions.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace ge {

class GLProgram;
class Texture2D;
struct Uniform;
struct VertexAttrib;

// The value of one user uniform, sent by the uniform's GL type.
class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue() = default;
    UniformValue(Uniform* uniform, GLProgram* program) : _uniform(uniform), _program(program) {}

    // Each setter stores the value and drops a callback.
    void setInt(GLint value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    void setTexture(GLuint textureId, GLuint textureUnit);
    // From now on apply calls the callback instead of sending a value. An
    // empty callback makes apply send nothing.
    void setCallback(const Callback& callback);

    // Sends the value (through the program's value cache) or calls the
    // callback. A sampler binds its texture on its unit; a sampler that was
    // never given a texture sends nothing.
    void apply();

    Uniform* getUniform() const { return _uniform; }

private:
    friend class GLProgramState;

    Uniform* _uniform = nullptr;
    GLProgram* _program = nullptr;
    bool _useCallback = false;
    bool _hasTexture = false;
    union {
        float floats[16];  // float, vec2, vec3, vec4 and the 4 x 4 matrix; first, so {} zeroes all
        GLint intValue;
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
    } _value = {};
    Callback _callback;
};

// How one attribute is fed when enabled: a pointer description or a callback.
class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* attribute) : _attribute(attribute) {}

    // Enables the attribute with this glVertexAttribPointer description.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                    const GLvoid* pointer);
    // Enables the attribute with a callback; an empty one makes apply skip it.
    void setCallback(const Callback& callback);

    // Nothing unless enabled; else the callback or glVertexAttribPointer.
    void apply();

    VertexAttrib* getAttribute() const { return _attribute; }
    bool isEnabled() const { return _enabled; }

private:
    friend class GLProgramState;

    VertexAttrib* _attribute = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct {
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLsizei stride;
        const GLvoid* pointer;
    } _pointer = {};
    Callback _callback;
};

class GLProgramState : public Ref {
public:
    // The shared state of the program under key, or null when the program
    // cache has no such key.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key);
    // The shared state of the program; null for a null program.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);

    GLProgramState() = default;
    ~GLProgramState() override;

    // Holds a reference to the program and enters a zero value for every
    // user uniform and a disabled value for every active attribute.
    bool init(GLProgram* program);

    // applyGLProgram, applyAttributes (with the enables), applyUniforms.
    void apply(const Mat4& modelView);
    // Uses the program and sets its built-in uniforms from the model-view.
    void applyGLProgram(const Mat4& modelView);
    // Nothing when no attribute is enabled; else (when asked) enables exactly
    // the enabled attributes through the state cache, then feeds each one.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();
    // Mixes the user uniform values this state sends into `hash`; false when
    // one of them comes from a callback (known only as it is sent).
    bool hashUniformValues(uint64_t& hash) const;

    GLProgram* getGLProgram() const { return _glprogram; }
    std::ptrdiff_t getUniformCount() const { return static_cast<std::ptrdiff_t>(_uniforms.size()); }
    std::ptrdiff_t getVertexAttribCount() const {
        return static_cast<std::ptrdiff_t>(_attributes.size());
    }
    // Bit n set for each enabled attribute at location n.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

    // The value of the user uniform or attribute of that name, or null.
    UniformValue* getUniformValue(const std::string& name);
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // Each does nothing when the program has no user uniform of that name.
    void setUniformInt(const std::string& name, GLint value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformCallback(const std::string& name, const UniformValue::Callback& callback);
    // The texture goes to the unit this state keeps for the uniform's name
    // (handed out from 1 upwards on the first texture set under the name).
    void setUniformTexture(const std::string& name, GLuint textureId);
    // The same with the texture's GL name; a null texture is refused with a log line.
    void setUniformTexture(const std::string& name, Texture2D* texture);

    // Enable an attribute; nothing when the program has no such attribute.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                GLboolean normalized, GLsizei stride, const GLvoid* pointer);
    void setVertexAttribCallback(const std::string& name,
                                 const VertexAttribValue::Callback& callback);

private:
    GLProgramState(const GLProgramState&) = delete;
    GLProgramState& operator=(const GLProgramState&) = delete;

    // Re-points the values at the program's records; recomputes the flags.
    void updateUniformsAndAttributes();
    // Sets the bit of an attribute that has just been enabled.
    void noteEnabled(const VertexAttribValue& value);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 1;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
};

}  // namespace ge
