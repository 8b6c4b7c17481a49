// Starting other programs.
//
// Offers: start a program with an argument vector (never through a shell),
// found on PATH when its name holds no "/", sharing this process's standard
// handles; the caller does not wait, and the child is reaped in the
// background when it ends, so no zombie is left.
// Leaves out: pipes to the child, its exit status, and killing it; the host
// only hands a link to a browser or a capture command.
#pragma once

#include <string>
#include <vector>

#include "../result.hpp"

namespace mw::platform {

// Starts argv[0] with argv[1..] as its arguments. Gives the child's process id
// once it has started, or the system's description of why it could not
// (a missing program included).
Result<int> start_process(const std::vector<std::string>& argv);

}  // namespace mw::platform
