// What the art-cache tests share: the file names in a folder, and the text of
// an art index file as the game server serves it and the cache stores it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "art.hpp"

namespace mw::test {

// The names of the entries of `dir`, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);

// {"version":1,"id":…,"entries":[{"path":…,"sha256":…,"bytes":…},…]}
std::string index_text(const std::string& id, const std::vector<Entry>& entries);

}  // namespace mw::test
