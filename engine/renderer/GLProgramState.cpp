/*
 * Stores uniform values and attribute descriptions for one program and replays them into GL before
 * a draw. init builds an entry for each record of the program, so setters called earlier find no
 * name and do nothing. The setters only store; GL sees the values when apply makes the program
 * current, sends the built-in uniforms, feeds the attributes and then sends the user uniforms.
 * Uniform entries are found by name through a location, and each entry points at a record owned by
 * the program, which the state retains.
 */
#include "renderer/GLProgramState.h"

#include <cstring>

#include "base/Log.h"
#include "renderer/DrawHash.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureContent.h"

namespace ge {

// ---- UniformValue --------------------------------------------------------------

void UniformValue::setInt(GLint value) {
    // The union keeps no note of which member was written, and apply reads the one that fits the
    // uniform's GL type. The setter must match that type: setInt(1) on a float uniform would be
    // read back as about 1.4e-45, not 1.0.
    _value.intValue = value;
    _useCallback = false;
}

void UniformValue::setFloat(float value) {
    _value.floats[0] = value;
    _useCallback = false;
}

// Writes two floats and leaves the rest of the union alone, so on a vec4 uniform z and w keep
// their earlier contents, zero at first.
void UniformValue::setVec2(const Vec2& value) {
    _value.floats[0] = value.x;
    _value.floats[1] = value.y;
    _useCallback = false;
}

void UniformValue::setVec3(const Vec3& value) {
    _value.floats[0] = value.x;
    _value.floats[1] = value.y;
    _value.floats[2] = value.z;
    _useCallback = false;
}

void UniformValue::setVec4(const Vec4& value) {
    _value.floats[0] = value.x;
    _value.floats[1] = value.y;
    _value.floats[2] = value.z;
    _value.floats[3] = value.w;
    _useCallback = false;
}

void UniformValue::setMat4(const Mat4& value) {
    // Copies all 16 floats (64 bytes) in the order of m, so later changes to the caller's matrix
    // are not seen.
    std::memcpy(_value.floats, value.m, sizeof(_value.floats));
    _useCallback = false;
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit) {
    // Only the GL id is kept and no reference is taken, so the texture must still exist when apply
    // binds it.
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
    _hasTexture = true;
    _useCallback = false;
}

void UniformValue::setCallback(const Callback& callback) {
    // The other setters just clear _useCallback; the function object and whatever it captured stay
    // alive until another callback replaces it or the value is destroyed.
    _callback = callback;
    _useCallback = true;
}

void UniformValue::apply() {
    // Tested before the null check below, so a callback can be handed a null program or uniform if
    // this value has none.
    if (_useCallback) {
        if (_callback) _callback(_program, _uniform);
        return;
    }
    if (!_uniform || !_program) return;
    const GLint location = _uniform->location;
    const float* f = _value.floats;
    // The type reported for the linked program decides what is sent, not the setter that was used.
    // A type without a case, such as GL_FLOAT_MAT3, sends nothing and can be fed through a
    // callback.
    switch (_uniform->type) {
        case GL_INT:
            _program->setUniformLocationWith1i(location, _value.intValue);
            break;
        case GL_FLOAT:
            _program->setUniformLocationWith1f(location, f[0]);
            break;
        case GL_FLOAT_VEC2:
            _program->setUniformLocationWith2f(location, f[0], f[1]);
            break;
        case GL_FLOAT_VEC3:
            _program->setUniformLocationWith3f(location, f[0], f[1], f[2]);
            break;
        case GL_FLOAT_VEC4:
            _program->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
            break;
        case GL_FLOAT_MAT4:
            _program->setUniformLocationWithMatrix4fv(location, f, 1);
            break;
        case GL_SAMPLER_2D:
            // Binding texture 0 for a sampler nobody set would take the
            // texture that the draw has just bound away.
            if (!_hasTexture) break;
            // The sampler uniform receives the unit number, not the texture id: texture 37 on unit
            // 1 sends 1 and binds 37 there. The upload is skipped when the unit is unchanged, but
            // the bind is requested on every apply because other draws may have put another
            // texture on that unit.
            _program->setUniformLocationWith1i(location,
                                               static_cast<GLint>(_value.tex.textureUnit));
            GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
            break;
        default:
            break;
    }
}

// ---- VertexAttribValue ---------------------------------------------------------

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized,
                                   GLsizei stride, const GLvoid* pointer) {
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    // The pointer is kept as given. With a vertex buffer bound it is a byte offset into that
    // buffer; without one it is client memory that must stay valid until the draw.
    _pointer.pointer = pointer;
    _useCallback = false;
    _enabled = true;
}

void VertexAttribValue::setCallback(const Callback& callback) {
    _callback = callback;
    _useCallback = true;
    _enabled = true;
}

void VertexAttribValue::apply() {
    if (!_enabled || !_attribute) return;
    if (_useCallback) {
        if (_callback) _callback(_attribute);
        return;
    }
    // GL ties the attribute to the buffer bound to GL_ARRAY_BUFFER at this call, so the right
    // buffer must be bound when apply runs, not when setPointer was called.
    gl().VertexAttribPointer(_attribute->index, _pointer.size, _pointer.type,
                             _pointer.normalized, _pointer.stride, _pointer.pointer);
}

// ---- GLProgramState --------------------------------------------------------------

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key) {
    // This may compile and link a built-in program on the spot, so the first request for a key
    // needs a current GL context.
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
    if (!program) return nullptr;
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState::~GLProgramState() {
    if (_glprogram) _glprogram->release();
}

bool GLProgramState::init(GLProgram* program) {
    if (!program) return false;
    // Retained before the old one is released: if the same program is passed again and this state
    // holds its last reference, the opposite order would destroy it.
    program->retain();
    if (_glprogram) _glprogram->release();
    _glprogram = program;

    for (const auto& entry : program->getVertexAttribs()) {
        _attributes[entry.first] = VertexAttribValue(program->getVertexAttrib(entry.first));
    }
    for (const auto& entry : program->getUserUniforms()) {
        const Uniform& uniform = entry.second;
        // Two maps work together here: for a uniform "u_color" at location 3,
        // _uniformsByName["u_color"] is 3 and _uniforms[3] holds the value. Setters go through the
        // name, while applyUniforms walks the locations alone.
        _uniforms[uniform.location] = UniformValue(program->getUniform(entry.first), program);
        _uniformsByName[entry.first] = uniform.location;
    }
    return true;
}

// Replaces only the record pointers, so values and callbacks set before the first apply are kept.
// A name the program no longer has gets a null record, which apply skips unless a uniform callback
// is set.
void GLProgramState::updateUniformsAndAttributes() {
    for (const auto& entry : _uniformsByName) {
        _uniforms[entry.second]._uniform = _glprogram->getUniform(entry.first);
    }
    // Rebuilt from zero, since noteEnabled can only add bits.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        entry.second._attribute = _glprogram->getVertexAttrib(entry.first);
        if (entry.second._enabled) noteEnabled(entry.second);
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::noteEnabled(const VertexAttribValue& value) {
    // The mask has 32 bits, and shifting by 32 or more is undefined. With locations 0 and 2
    // enabled the mask is 1 + 4 = 5.
    if (value._attribute && value._attribute->index < 32) {
        _vertexAttribsFlags |= 1u << value._attribute->index;
    }
}

void GLProgramState::apply(const Mat4& modelView) {
    // Has to come first: glUniform calls write to the program in use, so uniforms sent before it
    // would go to whichever program was current.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    if (!_glprogram) return;
    // The flag starts true and is cleared by the refresh, so this runs on the first apply, before
    // any record pointer is used.
    if (_uniformAttributeValueDirty) updateUniformsAndAttributes();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    // With nothing enabled here the vertex arrays are left as they are, so a caller that feeds the
    // attributes itself is not disturbed.
    if (_vertexAttribsFlags == 0) return;
    if (applyAttribFlags) GL::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes) entry.second.apply();
}

void GLProgramState::applyUniforms() {
    // Callers that use this without apply must run applyGLProgram first. The map's order is
    // unspecified, so one uniform's callback must not depend on another having run.
    for (auto& entry : _uniforms) entry.second.apply();
}

UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    auto it = _uniformsByName.find(name);
    if (it == _uniformsByName.end()) return nullptr;
    auto value = _uniforms.find(it->second);
    return value == _uniforms.end() ? nullptr : &value->second;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name) {
    auto it = _attributes.find(name);
    return it == _attributes.end() ? nullptr : &it->second;
}

void GLProgramState::setUniformInt(const std::string& name, GLint value) {
    if (UniformValue* v = getUniformValue(name)) v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    if (UniformValue* v = getUniformValue(name)) v->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    if (UniformValue* v = getUniformValue(name)) v->setVec2(value);
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    if (UniformValue* v = getUniformValue(name)) v->setVec3(value);
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    if (UniformValue* v = getUniformValue(name)) v->setVec4(value);
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    if (UniformValue* v = getUniformValue(name)) v->setMat4(value);
}

void GLProgramState::setUniformCallback(const std::string& name,
                                        const UniformValue::Callback& callback) {
    UniformValue* v = getUniformValue(name);
    if (!v) return;
    // An empty callback is logged but still stored, so it also silences a value set earlier, until
    // another setter is called.
    if (!callback) {
        log("GLProgramState: empty callback for the uniform \"%s\"; it will not be sent",
            name.c_str());
    }
    v->setCallback(callback);
}

void GLProgramState::setUniformTexture(const std::string& name, GLuint textureId) {
    UniformValue* v = getUniformValue(name);
    if (!v) return;
    auto unit = _boundTextureUnits.find(name);
    if (unit == _boundTextureUnits.end()) {
        // The counter advances only for a name not seen before. The first name set gets unit 1 and
        // the second unit 2; setting the first again reuses unit 1, so its sampler value stays the
        // same and only the texture changes.
        unit = _boundTextureUnits.emplace(name, _textureUnitIndex++).first;
    }
    v->setTexture(textureId, static_cast<GLuint>(unit->second));
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    if (!texture) {
        log("GLProgramState: no texture for the uniform \"%s\"", name.c_str());
        return;
    }
    // The name is read now and no reference to the Texture2D is kept, so the caller must keep the
    // texture alive and set it again if its GL name changes.
    setUniformTexture(name, texture->getName());
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                            GLboolean normalized, GLsizei stride,
                                            const GLvoid* pointer) {
    VertexAttribValue* v = getVertexAttribValue(name);
    if (!v) return;
    v->setPointer(size, type, normalized, stride, pointer);
    // The bit is added at once because the full rebuild of the mask runs only while the dirty flag
    // is set.
    noteEnabled(*v);
}

void GLProgramState::setVertexAttribCallback(const std::string& name,
                                             const VertexAttribValue::Callback& callback) {
    VertexAttribValue* v = getVertexAttribValue(name);
    if (!v) return;
    if (!callback) {
        log("GLProgramState: empty callback for the attribute \"%s\"; it will not be fed",
            name.c_str());
    }
    v->setCallback(callback);
    noteEnabled(*v);
}

bool GLProgramState::hashUniformValues(uint64_t& hash) const {
    // Summed, so that the map's order does not matter.
    uint64_t sum = 0;
    for (const auto& entry : _uniforms) {
        const UniformValue& value = entry.second;
        // Leaves before hash is touched, so on false the caller's value is unchanged. An empty
        // callback counts as a callback here too.
        if (value._useCallback) return false;
        // Hashes all 64 bytes of the union, including any left from a wider value set earlier, so
        // two states that send the same float may hash differently. The location is passed in as
        // well, so that swapping the values of two uniforms changes the sum.
        uint64_t h = hashBytes(&value._value, sizeof value._value, static_cast<uint64_t>(entry.first));
        // The value bytes hold just the texture's id and unit, so the generation looked up for
        // that id is mixed in to tell apart different contents under one id.
        if (value._hasTexture) h = hashMix(h, textureContentGeneration(value._value.tex.textureId));
        sum += h;
    }
    hash = hashMix(hash, sum);
    return true;
}

}  // namespace ge
