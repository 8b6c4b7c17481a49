// Starting other programs.
//
// Offers: start a program with an argument vector (never through a shell),
// found on PATH when its name holds no "/", sharing this process's standard
// handles; the caller does not wait, and the child is reaped in the
// background when it ends, so no zombie is left.
// Also: start a program and wait a bounded time for its exit status (a link
// opener that fails says so at once, yet may run on as long as the browser it
// started).
// Leaves out: pipes to the child and killing it; the host only hands a link
// to a browser or a capture command.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "../result.hpp"

namespace mw::platform {

// Starts argv[0] with argv[1..] as its arguments. Gives the child's process id
// once it has started, or the system's description of why it could not
// (a missing program included).
Result<int> start_process(const std::vector<std::string>& argv);

// Starts argv as start_process does and waits up to `wait` for it to end.
// Gives its exit status when it ended within that time (128 + the signal's
// number when a signal ended it), or nothing when it still runs; it is then
// reaped in the background like any other.
Result<std::optional<int>> run_process_within(const std::vector<std::string>& argv, std::chrono::milliseconds wait);

}  // namespace mw::platform
