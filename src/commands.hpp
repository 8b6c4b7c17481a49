// The permission catalogue of the native commands a page could call through
// the window layer's command channel, and the authority that decides such
// calls. Our window layer gives the page no command channel at all and the
// application grants nothing, so the authority refuses every command; the
// catalogue records what the layer would offer if a channel were opened.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace mw {

// Names exactly one command: "allow-<command>" allows it, "deny-<command>"
// denies it ("_" in the command name becomes "-" in the identifier).
struct CommandPermission {
    std::string identifier;
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

struct DefaultPermissions {
    std::string identifier = "default";
    std::string description;
    std::vector<std::string> permissions;  // identifiers, or "<group>:default" in core
};

struct CommandGroup {
    DefaultPermissions default_permissions;
    std::map<std::string, CommandPermission> permissions;  // by identifier, byte-wise ascending
};

// Group name -> group, byte-wise ascending.
using CommandCatalogue = std::map<std::string, CommandGroup>;

// What the application grants pages; keys are "<group>:<command>".
struct CommandGrants {
    std::map<std::string, std::string> allowed;              // command -> permission identifier
    std::map<std::string, std::string> denied;               // command -> permission identifier
    std::map<std::string, std::vector<std::string>> scopes;  // command -> scope values
    std::map<std::string, std::vector<std::string>> global_scopes;  // group -> scope values
};

class CommandAuthority {
public:
    CommandAuthority(CommandCatalogue catalogue, CommandGrants grants);

    const CommandCatalogue& catalogue() const { return catalogue_; }
    const CommandGrants& grants() const { return grants_; }

    // Whether a page may run `command` of `group`: only a catalogued command
    // whose allow permission is granted and whose deny permission is not.
    Status check(std::string_view group, std::string_view command) const;

private:
    CommandCatalogue catalogue_;
    CommandGrants grants_;
};

// "allow-"/"deny-" followed by the command name with "_" written as "-".
std::string permission_identifier(std::string_view prefix, std::string_view command);

CommandCatalogue build_command_catalogue();

}  // namespace mw
