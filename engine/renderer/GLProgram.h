#pragma once
// One linked shader program made from a vertex and a fragment source. Every
// source gets the engine's prologue (precision lines and the declarations of
// the built-in "GE_" uniforms); the fixed attribute names are bound to fixed
// locations before linking; the active attributes and the user uniforms
// (those not named "GE_...") are recorded after it. Uniform uploads go
// through a per-location cache that skips a value equal to the last one sent.
//
// Compile and link failures are logged with the driver's info log.
// Main thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "gl/GLFunctions.h"
#include "math/Mat4.h"

namespace ge {

struct Uniform {
    GLint location = -1;
    GLint size = 0;  // array length
    GLenum type = 0;
    std::string name;
};

struct VertexAttrib {
    GLuint index = 0;  // GL attribute location
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public Ref {
public:
    // Fixed attribute locations, bound by name before every link.
    enum {
        VERTEX_ATTRIB_POSITION = 0,    // "a_position"
        VERTEX_ATTRIB_COLOR = 1,       // "a_color"
        VERTEX_ATTRIB_TEX_COORD = 2,   // "a_texCoord"
        VERTEX_ATTRIB_TEX_COORD1 = 3,  // "a_texCoord1"
        VERTEX_ATTRIB_TEX_COORD2 = 4,  // "a_texCoord2"
        VERTEX_ATTRIB_TEX_COORD3 = 5,  // "a_texCoord3"
        VERTEX_ATTRIB_NORMAL = 6,      // "a_normal"
        VERTEX_ATTRIB_MAX
    };

    // The built-in uniforms, in the order of their recorded locations.
    enum BuiltInUniform {
        UNIFORM_AMBIENT_COLOR,  // "GE_AmbientColor"
        UNIFORM_P_MATRIX,       // "GE_PMatrix"
        UNIFORM_MV_MATRIX,      // "GE_MVMatrix"
        UNIFORM_MVP_MATRIX,     // "GE_MVPMatrix"
        UNIFORM_NORMAL_MATRIX,  // "GE_NormalMatrix"
        UNIFORM_TIME,           // "GE_Time"
        UNIFORM_SIN_TIME,       // "GE_SinTime"
        UNIFORM_COS_TIME,       // "GE_CosTime"
        UNIFORM_RANDOM01,       // "GE_Random01"
        UNIFORM_SAMPLER0,       // "GE_Texture0"
        UNIFORM_SAMPLER1,       // "GE_Texture1"
        UNIFORM_SAMPLER2,       // "GE_Texture2"
        UNIFORM_SAMPLER3,       // "GE_Texture3"
        UNIFORM_MAX
    };

    static const char* const ATTRIBUTE_NAMES[VERTEX_ATTRIB_MAX];
    static const char* const BUILT_IN_UNIFORM_NAMES[UNIFORM_MAX];

    // Compiles, links and looks up the built-in uniforms; autoreleased. Null
    // when a source does not compile or the program does not link.
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray,
                                           const GLchar* fShaderByteArray);

    GLProgram();
    ~GLProgram() override;

    virtual std::string getDescription() const;

    // Creates the program and compiles and attaches each non-null source;
    // false as soon as one fails to compile.
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);

    // Adds a location for a name of one's own; takes effect at the next link.
    void bindAttribLocation(const std::string& attributeName, GLuint index);

    // Binds the fixed attribute locations, links, records the active
    // attributes and user uniforms, and deletes the shaders. False (and a
    // log line with the driver's info log) when linking fails.
    bool link();

    // Looks up the built-in uniforms, uses the program and points the
    // sampler uniforms GE_Texture0..3 at texture units 0..3.
    void updateUniforms();

    void use();

    // The GL program name (0 before initWithByteArrays).
    GLuint getProgram() const { return _program; }

    // Ask GL each time; -1 when the program has no such uniform.
    GLint getUniformLocation(const std::string& attributeName) const;
    GLint getUniformLocationForName(const char* name) const;
    GLint getAttribLocation(const std::string& attributeName) const;

    // The recorded user uniform or active attribute, or null.
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const {
        return _vertexAttribs;
    }

    // The location recorded by updateUniforms; -1 when the program does not
    // use the uniform.
    GLint getBuiltInUniformLocation(BuiltInUniform uniform) const {
        return _builtInUniforms[uniform];
    }

    // Uniform setters; each sends only when the value differs from the last
    // one sent to that location, and nothing for location -1.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrices,
                                         unsigned int count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices,
                                         unsigned int count);

    // The built-in uniforms the program uses: projection (the director's
    // projection top), model-view, their product, the normal matrix, time
    // and random values. Without an argument the model-view is the
    // director's model-view top.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    // True when the value must be sent: the location is valid and the bytes
    // differ from the cached copy (which is then updated) or none is cached.
    bool updateUniformLocation(GLint location, const void* data, unsigned int bytes);

    // Whether the program's output changes from draw to draw by itself (it
    // reads the time or a random number).
    bool changesOnItsOwn() const { return _flags.usesTime || _flags.usesRandom; }

private:
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    bool compileShader(GLuint* shader, GLenum type, const GLchar* source);
    void bindFixedAttributeLocations();
    void parseVertexAttribs();
    void parseUniforms();
    void deleteShaders();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};

    struct Flags {
        bool usesTime = false;
        bool usesNormal = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesP = false;
        bool usesRandom = false;
    } _flags;

    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    std::unordered_map<GLint, std::vector<unsigned char>> _uniformValueCache;
};

}  // namespace ge
