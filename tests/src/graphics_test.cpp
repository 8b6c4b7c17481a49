// The renderer string of the GL this machine gives the web view, found
// through EGL without a window (here: Mesa, and no graphics chip, so its
// software rasteriser), from any thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "handler.hpp"
#include "platform/graphics.hpp"

namespace mw::platform {
namespace {

TEST(GlRendererName, NamesTheGlOfThisMachineFromAnyThread) {
    std::optional<Result<std::string>> found;
    std::thread([&found] { found.emplace(gl_renderer_name()); }).join();
    ASSERT_TRUE(found && *found) << (found ? found->message() : "");
    EXPECT_NE(classify_gl_renderer(found->value()), GlKind::Unknown) << found->value();
    // A second look, on the displays the first one left open, finds the same.
    Result<std::string> again = gl_renderer_name();
    ASSERT_TRUE(again) << again.message();
    EXPECT_EQ(*again, found->value());
}

TEST(GlRendererName, SaysSoftwareWhenTheDriverIsToldToDrawInSoftware) {
    // The web engine's own process reads the same setting.
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    Result<std::string> found = gl_renderer_name();
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
    ASSERT_TRUE(found) << found.message();
    EXPECT_EQ(classify_gl_renderer(*found), GlKind::Software) << *found;
}

}  // namespace
}  // namespace mw::platform
