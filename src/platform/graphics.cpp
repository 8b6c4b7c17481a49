#include "graphics.hpp"

#include <string_view>
#include <system_error>

#include "folders.hpp"

namespace mw::platform {

namespace {

bool is_render_node(const std::string& name) {
    constexpr std::string_view prefix = "renderD";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

}  // namespace

bool hardware_graphics_from(const std::vector<std::string>& dri_names, const std::optional<std::string>& always_software) {
    if (always_software && !always_software->empty() && *always_software != "0") return false;
    for (const auto& name : dri_names) {
        if (is_render_node(name)) return true;
    }
    return false;
}

bool hardware_graphics(const std::filesystem::path& dri) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    return hardware_graphics_from(names, env_var("LIBGL_ALWAYS_SOFTWARE"));
}

}  // namespace mw::platform
