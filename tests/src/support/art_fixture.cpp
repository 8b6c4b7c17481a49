/*
 * Reads a folder's entry names into a sorted list and joins art entries into one line of index
 * JSON; the two functions are independent.
 */
#include "support/art_fixture.hpp"

#include <algorithm>

namespace mw::test {

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir)) names.push_back(item.path().filename().string());
    // Directory iteration order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Nothing is escaped here, so ids, paths and hashes must hold no quotes or backslashes.
std::string index_text(const std::string& id, const std::vector<Entry>& entries) {
    std::string text = R"({"version":1,"id":")" + id + R"(","entries":[)";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += ",";
        text += R"({"path":")" + entries[i].path + R"(","sha256":")" + entries[i].sha256 +
                R"(","bytes":)" + std::to_string(entries[i].bytes) + "}";
    }
    return text + "]}";
}

}  // namespace mw::test
