// GLSL sources of the renderer, written once in GLSL ES 3.00 and given a
// version line (and precision defaults) that fits the context.
#pragma once

#include <string>

namespace rv::glsl {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kResolveVertex;
extern const char* const kResolveFragment;

// Version line for the context, then `defines` ("#define LIT\n"...), then the body.
// `multisampleTextures` asks for GLSL ES 3.10 on ES contexts, for sampler2DMS.
[[nodiscard]] std::string Assemble(bool gles, const std::string& defines, const char* body,
                                   bool multisampleTextures = false);

}  // namespace rv::glsl
