#include "commands.hpp"

#include <algorithm>
#include <span>

namespace mw {
namespace {

// What the window layer does natively and could expose to a page, group by
// group, with each group's default set. Groups for features the layer leaves
// out (menus, tray icons, images, resources, page events) exist but hold no
// command. The core group's default set names the other layer groups'
// default sets.
struct GroupRow {
    std::string_view name;
    std::span<const std::string_view> commands;
    std::span<const std::string_view> defaults;  // commands whose allow permission is in the default set
};

constexpr std::string_view APPLICATION[] = {"identifier", "name", "version"};
constexpr std::string_view PATHS[] = {"executable_dir", "local_data_dir"};
constexpr std::string_view WEBVIEW[] = {"create_webview_window"};
constexpr std::string_view WINDOW[] = {"create", "set_min_size", "set_size", "set_title", "title"};
constexpr std::string_view WINDOW_DEFAULTS[] = {"title"};
constexpr std::string_view UPDATER[] = {"check", "install"};

constexpr GroupRow GROUPS[] = {
    {"application", APPLICATION, APPLICATION},
    {"events", {}, {}},
    {"images", {}, {}},
    {"menus", {}, {}},
    {"paths", PATHS, PATHS},
    {"resources", {}, {}},
    {"tray", {}, {}},
    {"webview", WEBVIEW, {}},
    {"window", WINDOW, WINDOW_DEFAULTS},
    {"updater", UPDATER, UPDATER},
};

// The window layer's own groups, whose default sets core gathers.
constexpr std::string_view LAYER_GROUPS[] = {"application", "events", "images", "menus", "paths",
                                             "resources", "tray", "webview", "window"};

std::string command_key(std::string_view group, std::string_view command) {
    return std::string(group) + ":" + std::string(command);
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string id(prefix);
    id += '-';
    for (char c : command) id += c == '_' ? '-' : c;
    return id;
}

CommandCatalogue build_command_catalogue() {
    CommandCatalogue catalogue;

    CommandGroup core;
    for (std::string_view g : LAYER_GROUPS) core.default_permissions.permissions.push_back(std::string(g) + ":default");
    catalogue.emplace("core", std::move(core));

    for (const GroupRow& row : GROUPS) {
        CommandGroup group;
        for (std::string_view c : row.defaults) group.default_permissions.permissions.push_back(permission_identifier("allow", c));
        for (std::string_view c : row.commands) {
            CommandPermission allow{permission_identifier("allow", c), {std::string(c)}, {}};
            CommandPermission deny{permission_identifier("deny", c), {}, {std::string(c)}};
            group.permissions.emplace(allow.identifier, std::move(allow));
            group.permissions.emplace(deny.identifier, std::move(deny));
        }
        catalogue.emplace(std::string(row.name), std::move(group));
    }
    return catalogue;
}

CommandAuthority::CommandAuthority(CommandCatalogue catalogue, CommandGrants grants)
    : catalogue_(std::move(catalogue)), grants_(std::move(grants)) {}

Status CommandAuthority::check(std::string_view group, std::string_view command) const {
    const std::string key = command_key(group, command);
    auto g = catalogue_.find(std::string(group));
    if (g == catalogue_.end() || !g->second.permissions.contains(permission_identifier("allow", command))) {
        return error("command " + key + " not found");
    }
    auto allowed = grants_.allowed.find(key);
    if (allowed == grants_.allowed.end() || grants_.denied.contains(key)) {
        return error("command " + key + " not allowed");
    }
    auto permission = g->second.permissions.find(allowed->second);
    if (permission == g->second.permissions.end() ||
        std::find(permission->second.allow.begin(), permission->second.allow.end(), command) ==
            permission->second.allow.end()) {
        return error("command " + key + " not allowed");
    }
    return ok();
}

}  // namespace mw
