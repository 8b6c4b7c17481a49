// The host's shared state and the request/answer records that the scheme
// bridge hands to the router.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.hpp"

namespace mw {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// One request of the page to the local origin. Header names are lower case;
// `path` keeps its percent-encoding; `query` is the text after the first "?".
struct HandlerRequest {
    std::string method;
    std::string path;
    std::string query;
    HeaderPairs headers;
    std::string body;
};

// One answer. Headers are sent in order; a name may repeat.
struct HandlerResponse {
    std::uint16_t status = 200;
    HeaderPairs headers;
    std::string body;
};

struct HandlerConfig {
    std::string server_url;
    std::filesystem::path art_cache_dir;
    std::filesystem::path data_dir;
    std::string app_version;
    std::optional<std::filesystem::path> installed_art_dir;
    bool prefetch = true;
};

// An embedded front-end file: its bytes and MIME type.
struct Asset {
    std::string bytes;
    std::string mime;
};

// Looks a path up in the embedded front-end files; callable from any thread.
using AssetGetter = std::function<std::optional<Asset>(std::string_view path)>;
// Opens a web link outside the app; callable from any thread.
using Opener = std::function<Status(const std::string& url)>;

class Handler {
public:
    // Builds the one shared handler (the art cache and the stored session come
    // to life here too).
    static std::shared_ptr<Handler> create(HandlerConfig config, AssetGetter assets, Opener opener);

    const HandlerConfig& config() const { return config_; }
    const AssetGetter& assets() const { return assets_; }
    const Opener& opener() const { return opener_; }

private:
    Handler(HandlerConfig config, AssetGetter assets, Opener opener);

    HandlerConfig config_;
    AssetGetter assets_;
    Opener opener_;
};

// Decides what answers one request; never fails.
HandlerResponse route_request(Handler& handler, HandlerRequest request);

// Starts the "art-index" thread; a failure to start it is ignored.
void start_art_index_thread(const std::shared_ptr<Handler>& handler);

}  // namespace mw
