// HTTP header lines as the host hands them around: name and value pairs in
// the order they came, a name free to repeat. Both the router's records and
// the game-server client carry them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mw {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

}  // namespace mw
