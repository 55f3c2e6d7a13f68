/*
 * Holds the GLSL text of the built-in programs, as plain literals where a source stands alone and
 * as strings joined from shared heads where several have a part in common. The joined strings are
 * built at start-up in the order they are written, and the pointers at the end are taken from them
 * afterwards. A vertex and a fragment source fit together through the names and types of their
 * varyings, so a rename in one has to be made in its partners too.
 */
#include "renderer/BuiltinShaders.h"

#include <string>

namespace ge {

// ---- 2D ----------------------------------------------------------------------

const char kPTCVertexStart[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = )";
// Begins in the middle of an expression: the matrix name goes between the two pieces, giving
// "gl_Position = GE_MVPMatrix * a_position;". Neither piece compiles without the other.
const char kPTCVertexEnd[] = R"( * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The first piece is turned into a std::string because + cannot join two character arrays; the
// other joined sources start the same way.
const std::string s_ptcVert = std::string(kPTCVertexStart) + "GE_MVPMatrix" + kPTCVertexEnd;
// Differs from the source above in the matrix name alone, so attributes and varyings stay the same
// and either can be linked with the same fragment sources.
const std::string s_ptcNoMVPVert = std::string(kPTCVertexStart) + "GE_PMatrix" + kPTCVertexEnd;

// The head of the 2D fragment sources with a colour and a texture coordinate.
const char k2DFragmentHead[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
)";

// The product covers alpha as well: a vertex alpha of 0.5 on a texel alpha of 0.5 writes 0.25.
const std::string s_shaderPositionTextureColorFrag = std::string(k2DFragmentHead) + R"(
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(GE_Texture0, v_texCoord);
}
)";

// The test looks at the texel's own alpha, before the vertex colour is applied, so fading a sprite
// through its vertices does not change which texels survive. Equality discards too: with a value
// of 0 the fully clear texels are dropped, and with 0.5 a texel of exactly 0.5 is.
const std::string s_shaderPositionTextureColorAlphaTestFrag = std::string(k2DFragmentHead) + R"(
uniform float GE_alpha_value;

void main()
{
    vec4 texColor = texture2D(GE_Texture0, v_texCoord);
    if (texColor.a <= GE_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Only the texture's alpha is read. An alpha-only texture samples as black in GL, so multiplying
// by its rgb would lose the vertex colour.
const std::string s_shaderPositionTextureA8ColorFrag = std::string(k2DFragmentHead) + R"(
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb,
                        v_fragmentColor.a * texture2D(GE_Texture0, v_texCoord).a);
}
)";

const std::string s_shaderLabelDistanceFieldNormalFrag = std::string(k2DFragmentHead) + R"(
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(GE_Texture0, v_texCoord).a;
    float width = 0.04;
    float alpha = smoothstep(0.5 - width, 0.5 + width, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// Two masks from one distance: alpha is the glyph itself, mu the wider glow, which starts at
// distance 0.25 because its square root is 0.5. At 0.36 alpha is 0 and the root is 0.6, so mu is
// about 0.1 and a faint effect colour shows. From 0.54 on alpha is 1, so the text colour alone is
// left and max keeps mu from thinning it.
const std::string s_shaderLabelDistanceFieldGlowFrag = std::string(k2DFragmentHead) + R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(GE_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// The texel's alpha serves as glyph coverage and scales alpha only, leaving rgb at full strength,
// so the result is not premultiplied.
const std::string s_shaderLabelNormalFrag = std::string(k2DFragmentHead) + R"(
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor *
        vec4(u_textColor.rgb, u_textColor.a * texture2D(GE_Texture0, v_texCoord).a);
}
)";

// The texture carries two masks: alpha for the glyph and red for the outline. Where the glyph is 0
// and the outline 0.5, the effect colour is written at half its alpha; where the glyph is 1, the
// text colour covers it fully. Red decides whether anything is drawn at all, so a texel with red 0
// is discarded even if its glyph alpha is above 0.
const std::string s_shaderLabelOutlineFrag = std::string(k2DFragmentHead) + R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    vec4 texel = texture2D(GE_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (outlineAlpha > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";


// lowp is enough for the varying because colours stay within 0 to 1.
const char* const shaderPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = GE_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Writes the interpolated colour as it comes. It reads just v_fragmentColor, so it fits any vertex
// source that writes that varying, whether from an attribute or from a uniform.
const char* const shaderPositionColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Has no colour attribute, so any tint has to come from the fragment stage.
const char* const shaderPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = GE_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// The texel goes out unchanged, alpha included; fading a draw needs a source with a colour in it.
const char* const shaderPositionTextureFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(GE_Texture0, v_texCoord);
}
)";

// One colour tints the whole draw. GL starts uniforms at 0, so a program whose u_color was never
// set draws transparent black.
const char* const shaderPositionTextureUColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(GE_Texture0, v_texCoord) * u_color;
}
)";

// The point size matters only when points are drawn; lines and triangles ignore it. Both uniforms
// hold for the whole draw, so a change of colour or size needs a separate draw.
const char* const shaderPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = GE_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Colour is premultiplied here, per vertex: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). Blending
// should therefore take the source with factor ONE. The attribute is spelt a_texcoord, unlike
// a_texCoord in the other sources, and GLSL names are case-sensitive, so a lookup by name must use
// this spelling.
const char* const shaderPositionLengthTextureColorVert = R"(
#ifdef GL_ES
attribute mediump vec4 a_position;
attribute mediump vec2 a_texcoord;
attribute mediump vec4 a_color;

varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = GE_MVPMatrix * a_position;
}
)";

// step gives 1 from 0 upwards, so the circle's rim is kept: (0.6, 0.8) has length 1 and is drawn,
// (0.8, 0.8) has length 1.13 and becomes all zeros. The edge is hard, with no smoothing. Outside
// fragments are written as zeros, not discarded, so they would still write depth if that is on.
const char* const shaderPositionLengthTextureColorFrag = R"(
#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// ---- 3D ----------------------------------------------------------------------

const char* const shader3DPositionVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    gl_Position = GE_MVPMatrix * a_position;
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// Blends the rows of up to four joints of the palette; a further joint counts
// only while its weight is above 0.
const char kSkinningHead[] = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
attribute vec2 a_texCoord;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

varying vec2 TextureCoordOut;

vec4 row0;
vec4 row1;
vec4 row2;

void addJoint(float weight, float jointIndex)
{
    int index = int(jointIndex) * 3;
    row0 += u_matrixPalette[index] * weight;
    row1 += u_matrixPalette[index + 1] * weight;
    row2 += u_matrixPalette[index + 2] * weight;
}

void blendJoints()
{
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    addJoint(a_blendWeight.x, a_blendIndex.x);
    if (a_blendWeight.y > 0.0) {
        addJoint(a_blendWeight.y, a_blendIndex.y);
        if (a_blendWeight.z > 0.0) {
            addJoint(a_blendWeight.z, a_blendIndex.z);
            if (a_blendWeight.w > 0.0) {
                addJoint(a_blendWeight.w, a_blendIndex.w);
            }
        }
    }
}

vec4 skin(vec4 p)
{
    return vec4(dot(p, row0), dot(p, row1), dot(p, row2), p.w);
}
)";

// Each joint takes three consecutive palette rows, so joint 2 reads entries 6 to 8; the fourth row
// is implied, as skin passes w through. blendJoints must run before skin, which reads the rows it
// fills. Weights are used as given, so they should add up to 1. The checks are nested: with y at
// 0, weights in z and w are ignored, so used weights must come first. The vertical texture
// coordinate is flipped, 0.25 becoming 0.75.
const std::string s_shader3DSkinPositionVert = std::string(kSkinningHead) + R"(
void main()
{
    blendJoints();
    gl_Position = GE_MVPMatrix * skin(vec4(a_position, 1.0));
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
}
)";

// The lit vertex stage after the position (and normal) are known: the vectors
// from the vertex to each point and spot light, the normal, the coordinate.
const char kLitVertexDeclarations[] = R"(
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
#define GE_HAS_LIGHTS
varying vec3 v_normal;
#endif

void passLighting(vec4 ePosition, vec3 normal)
{
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - ePosition.xyz;
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;
#endif
#ifdef GE_HAS_LIGHTS
    v_normal = GE_NormalMatrix * normal;
#endif
}
)";

// The position is taken to eye space first because the light vectors are differences from it, so
// the point and spot light positions must be supplied in eye space as well. The projection is
// applied to the same eye position at the end.
const std::string s_shader3DPositionNormalVert = std::string(R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

varying vec2 TextureCoordOut;
)") + kLitVertexDeclarations + R"(
void main()
{
    vec4 ePosition = GE_MVMatrix * a_position;
    passLighting(ePosition, a_normal);
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = GE_PMatrix * ePosition;
}
)";

// The normal is skinned with w = 0, which cancels the translation in each row, while the position
// uses w = 1 to receive it. Blending can change the normal's length; the lit fragment stage
// normalises it again.
const std::string s_shader3DSkinPositionNormalVert = std::string(kSkinningHead) + R"(
attribute vec3 a_normal;
)" + kLitVertexDeclarations + R"(
void main()
{
    blendJoints();
    vec4 ePosition = GE_MVMatrix * skin(vec4(a_position, 1.0));
    passLighting(ePosition, skin(vec4(a_normal, 0.0)).xyz);
    TextureCoordOut = a_texCoord;
    TextureCoordOut.y = 1.0 - TextureCoordOut.y;
    gl_Position = GE_PMatrix * ePosition;
}
)";

// Takes no part in lighting, so it needs neither normals nor light macros.
const char* const shader3DColorFrag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
uniform lowp vec4 u_color;
#else
varying vec2 TextureCoordOut;
uniform vec4 u_color;
#endif

void main()
{
    gl_FragColor = u_color;
}
)";

// The coordinate arrives already flipped by the 3D vertex sources and must not be flipped again
// here.
const char* const shader3DColorTextureFrag = R"(
#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#else
varying vec2 TextureCoordOut;
#endif
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(GE_Texture0, TextureCoordOut) * u_color;
}
)";

// The lit fragment stage: the ambient colour plus the diffuse term of every
// directional, point and spot light. The source that includes it ends main.
const char kLitFragmentHead[] = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;

#ifdef GL_ES
varying mediump vec2 TextureCoordOut;
#if (MAX_POINT_LIGHT_NUM > 0)
varying mediump vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying mediump vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
varying mediump vec3 v_normal;
#endif
#else
varying vec2 TextureCoordOut;
#if (MAX_POINT_LIGHT_NUM > 0)
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
varying vec3 v_normal;
#endif
#endif

#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
#define GE_HAS_LIGHTS
#endif

vec3 diffuse(vec3 normal, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, lightDirection), 0.0) * attenuation;
}

vec4 litColor()
{
#ifdef GE_HAS_LIGHTS
    vec3 normal = normalize(v_normal);
    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        vec3 l = -normalize(u_DirLightSourceDirection[i] * 2.0);
        combined.xyz += diffuse(normal, l, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 d = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(d, d), 0.0, 1.0);
        vec3 l = normalize(v_vertexToPointLightDirection[i]);
        combined.xyz += diffuse(normal, l, u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 d = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(d, d), 0.0, 1.0);
        vec3 l = normalize(v_vertexToSpotLightDirection[i]);
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
        attenuation *= smoothstep(u_SpotLightSourceOuterAngleCos[i],
                                  u_SpotLightSourceInnerAngleCos[i], dot(spotDirection, -l));
        combined.xyz += diffuse(normal, l, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return u_color * combined;
#else
    return u_color;
#endif
}
)";

const std::string s_shader3DColorNormalFrag = std::string(kLitFragmentHead) + R"(
void main()
{
    gl_FragColor = litColor();
}
)";

// The texel scales the lit colour and its alpha. For spot lights, the cone term rises from the
// outer to the inner cosine: with 0.8 and 0.9, a fragment at 0.85 gets half. The outer cosine must
// be the smaller one, since smoothstep is undefined when its edges are equal or reversed.
const std::string s_shader3DColorNormalTextureFrag = std::string(kLitFragmentHead) + R"(
void main()
{
    gl_FragColor = litColor() * texture2D(GE_Texture0, TextureCoordOut);
}
)";

// The sources built from shared pieces.
const char* const shaderPositionTextureColorVert = s_ptcVert.c_str();
// These pointers are filled at start-up and are null until then, so static initialisers elsewhere
// must not read them. They stay valid afterwards because the strings are const and live as long as
// the program.
const char* const shaderPositionTextureColorNoMVPVert = s_ptcNoMVPVert.c_str();
const char* const shaderPositionTextureColorFrag = s_shaderPositionTextureColorFrag.c_str();
const char* const shaderPositionTextureColorAlphaTestFrag = s_shaderPositionTextureColorAlphaTestFrag.c_str();
const char* const shaderPositionTextureA8ColorFrag = s_shaderPositionTextureA8ColorFrag.c_str();
const char* const shaderLabelDistanceFieldNormalFrag = s_shaderLabelDistanceFieldNormalFrag.c_str();
const char* const shaderLabelDistanceFieldGlowFrag = s_shaderLabelDistanceFieldGlowFrag.c_str();
const char* const shaderLabelNormalFrag = s_shaderLabelNormalFrag.c_str();
const char* const shaderLabelOutlineFrag = s_shaderLabelOutlineFrag.c_str();
const char* const shader3DSkinPositionVert = s_shader3DSkinPositionVert.c_str();
const char* const shader3DSkinPositionNormalVert = s_shader3DSkinPositionNormalVert.c_str();
// Both lit fragment sources must be compiled with the same light counts as their vertex source,
// since the counts size the varying arrays the two stages share.
const char* const shader3DColorNormalFrag = s_shader3DColorNormalFrag.c_str();
const char* const shader3DColorNormalTextureFrag = s_shader3DColorNormalTextureFrag.c_str();
const char* const shader3DPositionNormalVert = s_shader3DPositionNormalVert.c_str();

}  // namespace ge
