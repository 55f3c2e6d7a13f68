/*
 * Builds a GL program from two shader sources and sends its uniforms, skipping values that have
 * not changed. createWithByteArrays compiles, links and then looks up the built-in uniforms;
 * linking also records the active attributes and the other uniforms by name. The flags set from
 * the built-in locations let setUniformsForBuiltins compute only what the shader uses. The setters
 * write to the program GL has current, so use() must come before them; otherwise the value cache
 * would record values this program did not receive.
 */
#include "renderer/GLProgram.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "base/RandomGenerator.h"
#include "base/Services.h"
#include "renderer/GLStateCache.h"

namespace ge {

// The position in this array is the attribute's location, as bindFixedAttributeLocations binds
// name i to index i. Its order must therefore match the VERTEX_ATTRIB_ indices that vertex
// pointers are set with.
const char* const GLProgram::ATTRIBUTE_NAMES[VERTEX_ATTRIB_MAX] = {
    "a_position", "a_color", "a_texCoord", "a_texCoord1", "a_texCoord2", "a_texCoord3", "a_normal"};

// updateUniforms stores the location of name i at index i, and the rest of the class reads it by
// UNIFORM_ enumerator, so both orders must agree. The four textures must stay consecutive, since
// they are reached as UNIFORM_SAMPLER0 + unit.
const char* const GLProgram::BUILT_IN_UNIFORM_NAMES[UNIFORM_MAX] = {
    "GE_AmbientColor", "GE_PMatrix",  "GE_MVMatrix", "GE_MVPMatrix", "GE_NormalMatrix",
    "GE_Time",         "GE_SinTime",  "GE_CosTime",  "GE_Random01",  "GE_Texture0",
    "GE_Texture1",     "GE_Texture2", "GE_Texture3"};

namespace {

// These go ahead of each source, so a shader may declare floats without a qualifier. GLSL ES gives
// fragment shaders no default float precision of their own.
const char* const kVertexPrecision = "precision highp float;\n precision highp int;\n";
const char* const kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";

// The built-in uniforms. A uniform declared in both stages must have the same
// precision in both, so the non-sampler ones carry an explicit qualifier that
// is the same in either stage: highp where the fragment stage has it (the
// macro is defined in both stages then), mediump otherwise. Samplers default
// to lowp in both stages.
const char* const kBuiltInUniforms =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "#define GE_BUILTIN_PRECISION highp\n"
    "#else\n"
    "#define GE_BUILTIN_PRECISION mediump\n"
    "#endif\n"
    "uniform GE_BUILTIN_PRECISION mat4 GE_PMatrix;\n"
    "uniform GE_BUILTIN_PRECISION mat4 GE_MVMatrix;\n"
    "uniform GE_BUILTIN_PRECISION mat4 GE_MVPMatrix;\n"
    "uniform GE_BUILTIN_PRECISION mat3 GE_NormalMatrix;\n"
    "uniform GE_BUILTIN_PRECISION vec4 GE_Time;\n"
    "uniform GE_BUILTIN_PRECISION vec4 GE_SinTime;\n"
    "uniform GE_BUILTIN_PRECISION vec4 GE_CosTime;\n"
    "uniform GE_BUILTIN_PRECISION vec4 GE_Random01;\n"
    "uniform sampler2D GE_Texture0;\n"
    "uniform sampler2D GE_Texture1;\n"
    "uniform sampler2D GE_Texture2;\n"
    "uniform sampler2D GE_Texture3;\n"
    "//GE INCLUDES END\n"
    "\n";

const char* stageName(GLenum type) {
    return type == GL_VERTEX_SHADER ? "vertex" : "fragment";
}

// The driver's info log of a shader or a program.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        gl().GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        gl().GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length includes the terminator, so a log that exists has at least 1; zero means
    // the driver has none.
    if (length <= 0) return std::string("(no info log)");
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    if (isProgram) {
        gl().GetProgramInfoLog(object, length, &written, &text[0]);
    } else {
        gl().GetShaderInfoLog(object, length, &written, &text[0]);
    }
    // The written count leaves out the terminator, so this trims the null that the buffer had room
    // for.
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return text;
}

}  // namespace

GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray,
                                           const GLchar* fShaderByteArray) {
    auto* program = new GLProgram();
    // link() runs only if both stages compiled. On failure the destructor releases whatever was
    // made up to that point, since the handles are already stored in the object.
    if (!program->initWithByteArrays(vShaderByteArray, fShaderByteArray) || !program->link()) {
        delete program;
        return nullptr;
    }
    // Locations exist only after a successful link, so this cannot move ahead of it.
    program->updateUniforms();
    // The caller gets an object it does not own and must retain it to keep it, as
    // DrawPrimitives::init does.
    program->autorelease();
    return program;
}

GLProgram::GLProgram() {
    for (GLint& location : _builtInUniforms) location = 0;
}

GLProgram::~GLProgram() {
    // After a link the shader handles are already zero and this does nothing; it matters when
    // compiling failed before link() was reached.
    deleteShaders();
    if (_program) GL::deleteProgram(_program);
    _uniformValueCache.clear();
    _userUniforms.clear();
    _vertexAttribs.clear();
}

std::string GLProgram::getDescription() const {
    char text[128];
    std::snprintf(text, sizeof(text),
                  "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(_program),
                  static_cast<int>(_vertShader), static_cast<int>(_fragShader));
    return text;
}

bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray,
                                   const GLchar* fShaderByteArray) {
    _program = gl().CreateProgram();
    _vertShader = _fragShader = 0;

    // A null source leaves its stage out instead of failing, which is why it is tested before
    // compileShader, where null counts as an error.
    if (vShaderByteArray && !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray)) {
        return false;
    }
    if (fShaderByteArray && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray)) {
        return false;
    }
    if (_vertShader) gl().AttachShader(_program, _vertShader);
    if (_fragShader) gl().AttachShader(_program, _fragShader);
    // A new program starts with its uniforms at their defaults, so values remembered from before
    // would wrongly suppress the first uploads.
    _uniformValueCache.clear();
    return true;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source) {
    if (!source) return false;
    // Precision comes first, then the built-in declarations that rely on it, then the caller's
    // text. A source must not carry its own #version line, since GLSL wants that ahead of
    // everything else, nor declare the built-in uniforms again.
    const GLchar* sources[] = {type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision,
                               kBuiltInUniforms, source};
    *shader = gl().CreateShader(type);
    // Null lengths mean that each of the three strings ends at its terminator.
    gl().ShaderSource(*shader, 3, sources, nullptr);
    gl().CompileShader(*shader);

    GLint status = GL_FALSE;
    gl().GetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log("GLProgram: the %s shader does not compile: %s", stageName(type),
            infoLog(*shader, false).c_str());
        // The handle stays in *shader, so the destructor still deletes the failed shader.
        return false;
    }
    return true;
}

void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) {
    // GL applies a binding at the next link only; on a program already linked this changes nothing
    // until link() runs again.
    gl().BindAttribLocation(_program, index, attributeName.c_str());
}

void GLProgram::bindFixedAttributeLocations() {
    for (GLuint i = 0; i < VERTEX_ATTRIB_MAX; ++i) {
        gl().BindAttribLocation(_program, i, ATTRIBUTE_NAMES[i]);
    }
}

bool GLProgram::link() {
    // Must precede LinkProgram to take effect. It also overrides an earlier bindAttribLocation for
    // any of the fixed names.
    bindFixedAttributeLocations();
    gl().LinkProgram(_program);

    GLint status = GL_FALSE;
    gl().GetProgramiv(_program, GL_LINK_STATUS, &status);
    const bool linked = status == GL_TRUE;
    if (!linked) {
        log("GLProgram: program %u does not link: %s", _program, infoLog(_program, true).c_str());
    }

    parseVertexAttribs();
    parseUniforms();
    deleteShaders();
    return linked;
}

// The shaders stay attached, so a later link of the same program still has
// them; GL frees them with the program.
void GLProgram::deleteShaders() {
    // GL only marks an attached shader for deletion. Zeroing the handles afterwards makes a second
    // call, such as the destructor's, harmless.
    if (_vertShader) gl().DeleteShader(_vertShader);
    if (_fragShader) gl().DeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
}

void GLProgram::parseVertexAttribs() {
    _vertexAttribs.clear();
    GLint count = 0;
    gl().GetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count);
    if (count <= 0) return;
    GLint maxLength = 0;
    gl().GetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;

    // The maximum length already counts the terminator; the extra byte holds the null written
    // after each query, so the name ends even if the driver fills the whole length.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; ++i) {
        VertexAttrib attribute;
        gl().GetActiveAttrib(_program, static_cast<GLuint>(i), maxLength, nullptr, &attribute.size,
                             &attribute.type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        attribute.name = name.data();
        attribute.index = static_cast<GLuint>(gl().GetAttribLocation(_program, name.data()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

void GLProgram::parseUniforms() {
    _userUniforms.clear();
    GLint count = 0;
    gl().GetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    if (count <= 0) return;
    GLint maxLength = 0;
    gl().GetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return;

    std::vector<GLchar> buffer(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; ++i) {
        Uniform uniform;
        gl().GetActiveUniform(_program, static_cast<GLuint>(i), maxLength, nullptr, &uniform.size,
                              &uniform.type, buffer.data());
        buffer[static_cast<size_t>(maxLength)] = '\0';
        std::string name = buffer.data();
        // Built-in uniforms are kept apart, by index in _builtInUniforms, so getUniform returns
        // null for their names.
        if (name.compare(0, 3, "GE_") == 0) continue;
        // An array is reported as "name[0]"; it is kept under its bare name.
        if (maxLength > 3) {
            const size_t bracket = name.rfind('[');
            if (bracket != std::string::npos) name.erase(bracket);
        }
        uniform.name = name;
        uniform.location = gl().GetUniformLocation(_program, name.c_str());
        _userUniforms[name] = uniform;
    }
}

void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        _builtInUniforms[i] = gl().GetUniformLocation(_program, BUILT_IN_UNIFORM_NAMES[i]);
    }
    // A location of -1 means the linked program has no such active uniform, either undeclared or
    // dropped by the driver as unused. Since every shader declares all the built-ins, this is what
    // tells which ones it really uses.
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // Uniform1i writes to the current program, so this one must be current before the samplers are
    // set. The program stays current afterwards.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        // Sampler GE_Texture0 reads texture unit 0, GE_Texture1 unit 1, and so on. This is set
        // once here, so drawing code only has to bind textures to those units.
        if (location != -1) setUniformLocationWith1i(location, unit);
    }
}

void GLProgram::use() { GL::useProgram(_program); }

GLint GLProgram::getUniformLocation(const std::string& attributeName) const {
    return gl().GetUniformLocation(_program, attributeName.c_str());
}

GLint GLProgram::getUniformLocationForName(const char* name) const {
    // The setters ignore -1, so a location looked up from a null or unknown name can be passed on
    // without a test.
    return name ? gl().GetUniformLocation(_program, name) : -1;
}

GLint GLProgram::getAttribLocation(const std::string& attributeName) const {
    return gl().GetAttribLocation(_program, attributeName.c_str());
}

Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = _userUniforms.find(name);
    // The pointer leads into the map and holds until parseUniforms clears it at the next link.
    // Arrays are found under their bare name, without "[0]".
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto it = _vertexAttribs.find(name);
    // Like getUniform's, this pointer holds only until the next link clears the map.
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

// ---- uniforms --------------------------------------------------------------

bool GLProgram::updateUniformLocation(GLint location, const void* data, unsigned int bytes) {
    // Returns whether the caller must upload. A missing uniform has location -1 and is neither
    // cached nor sent.
    if (location < 0) return false;
    const auto* begin = static_cast<const unsigned char*>(data);
    auto it = _uniformValueCache.find(location);
    // The first value for a location is always sent, even if it equals GL's default of zero.
    if (it == _uniformValueCache.end()) {
        _uniformValueCache.emplace(location, std::vector<unsigned char>(begin, begin + bytes));
        return true;
    }
    std::vector<unsigned char>& cached = it->second;
    // The comparison is by size and bytes, so -0.0 after 0.0 counts as a change. Setting 1i to 5
    // twice uploads once: the first call stores four bytes, the second finds them equal.
    if (cached.size() == bytes && std::memcmp(cached.data(), data, bytes) == 0) return false;
    cached.assign(begin, begin + bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) gl().Uniform1i(location, i1);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) gl().Uniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) gl().Uniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        gl().Uniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3,
                                         GLfloat f4) {
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        gl().Uniform4f(location, f1, f2, f3, f4);
    }
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats,
                                          unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * count)) {
        gl().Uniform1fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats,
                                          unsigned int count) {
    // The count is in vectors, not floats: 2 vectors are compared as 24 bytes. A different count
    // for the same location changes the size and so forces an upload.
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 3 * count)) {
        gl().Uniform3fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats,
                                          unsigned int count) {
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * count)) {
        gl().Uniform4fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices,
                                                unsigned int count) {
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 9 * count)) {
        // GL_FALSE: the matrices are already column by column, as GL expects.
        gl().UniformMatrix3fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices,
                                                unsigned int count) {
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 16 * count)) {
        gl().UniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
    }
}

// ---- built-in uniforms -------------------------------------------------------

void GLProgram::setUniformsForBuiltins() {
    // The overload below takes the model-view directly, for a caller whose matrix is not on the
    // stack.
    setUniformsForBuiltins(
        Services::getInstance()->getMatrix(Services::MatrixStackType::MODELVIEW));
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    Services* services = Services::getInstance();
    const Mat4& projection = services->getMatrix(Services::MatrixStackType::PROJECTION);

    if (_flags.usesP) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (_flags.usesMV) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags.usesMVP) {
        // Vectors are columns, so the model-view on the right is applied first. The product is
        // computed on each call, even if the cache then finds it unchanged.
        const Mat4 mvp = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if (_flags.usesNormal) {
        Mat4 normal = modelView;
        // Normals are directions, so the translation is cleared. The inverse transpose keeps them
        // perpendicular to surfaces under uneven scaling: a scale of 2 along x becomes 0.5.
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0f;
        normal = normal.getInversed();
        normal.transpose();
        // Takes the upper 3 x 3 part, skipping the fourth element of each column.
        const GLfloat normalMatrix[9] = {normal.m[0], normal.m[1], normal.m[2],
                                         normal.m[4], normal.m[5], normal.m[6],
                                         normal.m[8], normal.m[9], normal.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
    }
    if (_flags.usesTime) {
        // Time is counted in frames, not read from a clock, so the same frame gives the same
        // values on every run. With 120 frames at an interval of 1/60 it is 2, and GE_Time gets
        // 0.2, 2, 4, 8.
        const float time = static_cast<float>(services->getTotalFrames() *
                                              services->getAnimationInterval());
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2,
                                 time * 4);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f,
                                 time / 2.0f, std::sin(time));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f,
                                 time / 2.0f, std::cos(time));
    }
    if (_flags.usesRandom) {
        constexpr float kScale = 1.0f / 2147483648.0f;
        RandomGenerator& random = RandomGenerator::shared();
        // Drawn into named values because C++ leaves the order of evaluating call arguments open,
        // which could shuffle the four. Each call advances the shared generator by four, but only
        // for shaders that use GE_Random01.
        const float r0 = random.next() * kScale;
        const float r1 = random.next() * kScale;
        const float r2 = random.next() * kScale;
        const float r3 = random.next() * kScale;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], r0, r1, r2, r3);
    }
}

}  // namespace ge
