#include "graphics.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>

namespace mw::platform {

namespace {

using GetString = const GLubyte* (*)(GLenum);

std::string egl_error_text(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

// A GLES 2 context on `display`, made current without a surface where the
// driver allows it, else on a 1x1 pixel buffer; the renderer string read;
// the context released again. The display stays initialised: EGL keeps one
// display per platform and native display for the whole process, so the web
// engine may hold the very same one, and terminating it would pull it from
// under the engine.
Result<std::string> renderer_on(EGLDisplay display) {
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) return error(egl_error_text("no EGL display"));
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return error(egl_error_text("no OpenGL ES"));
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool surfaceless = extensions != nullptr && std::string(extensions).find("EGL_KHR_surfaceless_context") !=
                                                          std::string::npos;
    const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                        surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count < 1) {
        return error(egl_error_text("no OpenGL ES configuration"));
    }
    const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
    if (context == EGL_NO_CONTEXT) return error(egl_error_text("no OpenGL ES context"));
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        const EGLint pbuffer_attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbuffer_attributes);
    }
    Result<std::string> name = error("no renderer string");
    if ((surfaceless || surface != EGL_NO_SURFACE) && eglMakeCurrent(display, surface, surface, context)) {
        // Core functions through the loader: the program need not link GLES.
        auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
        const GLubyte* text = get_string ? get_string(GL_RENDERER) : nullptr;
        if (text != nullptr) name = std::string(reinterpret_cast<const char*>(text));
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
        name = error(egl_error_text("the OpenGL ES context could not be made current"));
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    return name;
}

Result<std::string> renderer_on_platform(EGLenum platform) {
    auto get_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_display == nullptr) return error("no EGL platform displays");
    // A null native display: the driver opens a connection of its own.
    EGLDisplay display = get_display(platform, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return error(egl_error_text("no EGL display"));
    return renderer_on(display);
}

}  // namespace

Result<std::string> gl_renderer_name() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const std::string extensions = client ? client : "";
    Result<std::string> name = error("no EGL");
    if (extensions.find("EGL_MESA_platform_surfaceless") != std::string::npos) {
        name = renderer_on_platform(EGL_PLATFORM_SURFACELESS_MESA);
        if (name) return name;
    }
    if (extensions.find("EGL_EXT_platform_x11") != std::string::npos) {
        name = renderer_on_platform(EGL_PLATFORM_X11_EXT);
        if (name) return name;
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) return name;
    Result<std::string> fallback = renderer_on(display);
    return fallback ? fallback : name;
}

}  // namespace mw::platform
