// Sends web links out of the app: to the system browser, or, for tests and
// scripted runs, to a capture file (MW_DESKTOP_OPEN_FILE) or a command
// (MW_DESKTOP_OPEN_CMD), both read afresh on every call.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace mw {

// Opens a web link outside the app (open_url, or a test's stand-in); callable
// from any thread.
using Opener = std::function<Status(const std::string& url)>;

// How long the system's link opener may take to say that no browser took
// the link. It answers at once either way where the desktop hands the link
// on; only an opener that runs the browser in its own place makes the call
// wait this long, and then the browser is up.
inline constexpr std::chrono::milliseconds LINK_OPENER_ANSWER{5000};

// Opens an http or https link; anything else is "not a web link". Never waits
// for the browser or the command to finish; waits up to LINK_OPENER_ANSWER
// for the system's link opener to say whether a browser took the link.
Status open_url(const std::string& url);

// open_url with the time the system's link opener has to answer.
Status open_url_within(const std::string& url, std::chrono::milliseconds opener_answer);

// The value of an opener variable as it applies: trimmed of Unicode white
// space; nothing when unset, not valid UTF-8, or blank.
std::optional<std::string> opener_setting(const std::optional<std::string>& value);

// The argument vector for MW_DESKTOP_OPEN_CMD: the value split at runs of
// Unicode white space (no quoting), then the URL as one last argument.
std::vector<std::string> open_command_argv(std::string_view command, const std::string& url);

}  // namespace mw
