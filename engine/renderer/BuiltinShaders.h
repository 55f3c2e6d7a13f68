#pragma once
// The sources of the engine's built-in programs (see GLProgramCache for the
// keys they are linked under). They rely on the prologue that GLProgram adds:
// the precision lines and the GE_ uniforms. The 3D lit sources also need the
// light macros (GLProgramCache::getLightMacros) in front.

namespace ge {

// Position, texture coordinate and colour; through GE_MVPMatrix.
extern const char* const shaderPositionTextureColorVert;
// The same for vertices already in world space: through GE_PMatrix only.
extern const char* const shaderPositionTextureColorNoMVPVert;
// Colour times the texel of GE_Texture0.
extern const char* const shaderPositionTextureColorFrag;
// Texel times colour; texels with alpha <= GE_alpha_value are discarded.
extern const char* const shaderPositionTextureColorAlphaTestFrag;
extern const char* const shaderPositionColorVert;
extern const char* const shaderPositionColorFrag;
extern const char* const shaderPositionTextureVert;
extern const char* const shaderPositionTextureFrag;
// Texel times the uniform "u_color".
extern const char* const shaderPositionTextureUColorFrag;
// Colour with the alpha of the texel times the colour's alpha.
extern const char* const shaderPositionTextureA8ColorFrag;
// Position only; colour "u_color" and point size "u_pointSize" as uniforms.
extern const char* const shaderPositionUColorVert;
// Premultiplied colour, transparent outside the unit circle of "a_texcoord".
extern const char* const shaderPositionLengthTextureColorVert;
extern const char* const shaderPositionLengthTextureColorFrag;
// Text: distance field, distance field with glow, plain, outlined.
extern const char* const shaderLabelDistanceFieldNormalFrag;
extern const char* const shaderLabelDistanceFieldGlowFrag;
extern const char* const shaderLabelNormalFrag;
extern const char* const shaderLabelOutlineFrag;
// 3D: plain, skinned, and lit (with normals) variants.
extern const char* const shader3DPositionVert;
extern const char* const shader3DSkinPositionVert;
extern const char* const shader3DPositionNormalVert;
extern const char* const shader3DSkinPositionNormalVert;
extern const char* const shader3DColorFrag;
extern const char* const shader3DColorTextureFrag;
extern const char* const shader3DColorNormalFrag;
extern const char* const shader3DColorNormalTextureFrag;

}  // namespace ge
