// The GL entry points the back-end and the overlay call. Desktop builds
// reach them through epoxy, which serves an ES 3.0 or a desktop 3.3 context
// chosen at run time; phone builds (RARAVEDU_GLES3_DIRECT, set by the
// Android build) link OpenGL ES 3 directly, where every context is ES.
// Only GlBackend.cpp and DevOverlay.cpp include it.
#pragma once

#if defined(RARAVEDU_GLES3_DIRECT)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace rv::gl {

// The current context's version as 10 * major + minor (30 for ES 3.0).
inline int ContextVersion() {
#if defined(RARAVEDU_GLES3_DIRECT)
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return 10 * major + minor;
#else
    return epoxy_gl_version();
#endif
}

inline bool DesktopContext() {
#if defined(RARAVEDU_GLES3_DIRECT)
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

}  // namespace rv::gl
