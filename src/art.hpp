// The art cache: installed and cached art on disk, the art index, fetching
// missing files, and serving art to the page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace mw {

enum class ArtSource { Installed, Cache, Network };
const char* art_source_name(ArtSource source);  // "Installed", "Cache", "Network"

struct ArtFile {
    std::string bytes;
    ArtSource source = ArtSource::Network;
};
struct ArtFailure {
    std::uint16_t status = 502;
    std::string text;
};
using ArtResult = std::variant<ArtFile, ArtFailure>;

class ArtCache;

std::shared_ptr<ArtCache> art_cache_new(std::string server_url, std::optional<std::filesystem::path> installed_dir,
                                        std::filesystem::path cache_dir);

// Body of the "art-index" thread: refresh, log the state, sleep 900 s, forever.
[[noreturn]] void art_index_loop(std::shared_ptr<ArtCache> art, bool prefetch);

bool is_art_path(std::string_view path);
ArtResult serve_art(ArtCache& art, std::string_view path);
nlohmann::json art_stats(ArtCache& art);
std::optional<std::string> index_id(ArtCache& art);
std::uint64_t installed_files(ArtCache& art);

}  // namespace mw
