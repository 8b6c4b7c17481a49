// Whether the web view composites through OpenGL: only where a render node
// shows a graphics chip and Mesa is not told to draw in software.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "support/files.hpp"

namespace mw::platform {
namespace {

TEST(HardwareGraphics, RenderNodesAndTheSoftwareOverride) {
    struct Case {
        std::vector<std::string> names;
        std::optional<std::string> always_software;
        bool hardware;
    };
    const std::vector<Case> cases{
        {{"card0", "renderD128", "by-path"}, std::nullopt, true},
        {{"renderD129"}, std::string("0"), true},
        {{"renderD128"}, std::string(""), true},
        {{"renderD128"}, std::string("1"), false},
        {{"renderD128"}, std::string("true"), false},
        {{"card0", "by-path"}, std::nullopt, false},
        {{}, std::nullopt, false},
        {{"renderD"}, std::nullopt, false},
        {{"renderD12a"}, std::nullopt, false},
        {{"xrenderD128"}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        std::string listed;
        for (const auto& n : c.names) listed += n + " ";
        EXPECT_EQ(hardware_graphics_from(c.names, c.always_software), c.hardware)
            << listed << "/ override " << c.always_software.value_or("(unset)");
    }
}

// The folder as the kernel lays it out; the override is cleared for the test.
TEST(HardwareGraphics, ReadsTheRenderNodeFolder) {
    const char* saved = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    unsetenv("LIBGL_ALWAYS_SOFTWARE");

    test::TempDir with_chip("mw-dri");
    test::write_file(with_chip.path() / "card0", "");
    test::write_file(with_chip.path() / "renderD128", "");
    EXPECT_TRUE(hardware_graphics(with_chip.path()));

    test::TempDir without_chip("mw-dri");
    test::write_file(without_chip.path() / "card0", "");
    EXPECT_FALSE(hardware_graphics(without_chip.path()));
    EXPECT_FALSE(hardware_graphics(without_chip.path() / "missing"));

    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_FALSE(hardware_graphics(with_chip.path()));

    if (restore) setenv("LIBGL_ALWAYS_SOFTWARE", restore->c_str(), 1);
    else unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

}  // namespace
}  // namespace mw::platform
