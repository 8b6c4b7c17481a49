// The art cache: installed and cached art on disk, the art index, fetching
// missing files, and serving art to the page.
//
// Art files live as blobs named by the SHA-256 of their bytes (64 lowercase
// hex digits) in the `blobs` folder of two roots: the installed root (read
// only, shipped with the app) and the cache root (written by us). An art
// index maps URL paths to blob names; the cache root's `index.json` is the
// game server's latest `/art/index.json`, kept byte for byte.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth.hpp"
#include "result.hpp"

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

// How the latest index refresh went; held as one byte.
enum class IndexState : std::uint8_t { Pending = 0, Live = 1, NoIndex = 2, Offline = 3 };
const char* index_state_name(IndexState state);  // "Pending", "Live", "NoIndex", "Offline"

// One art file of an index.
struct Entry {
    std::string path;
    std::string sha256;
    std::uint64_t bytes = 0;
};

// An art index as the server writes it.
struct Index {
    std::uint32_t version = 0;
    std::string id;
    std::vector<Entry> entries;
};

using PathMap = std::unordered_map<std::string, std::string>;  // path -> sha256

// A loaded index: its id and the path look-up; never changed once built.
struct IndexData {
    std::string id;
    PathMap paths;
};

// The one shared record of the art cache. Fields that never change after
// construction are read without a lock; the others say what guards them.
class ArtCache {
public:
    struct Served {
        std::atomic<std::uint64_t> files{0};
        std::atomic<std::uint64_t> bytes{0};
    };

    std::string server;  // game-server base URL, no trailing "/"
    IndexData installed;
    std::filesystem::path cache_dir;
    std::optional<std::filesystem::path> installed_dir;

    std::shared_mutex live_lock;
    std::shared_ptr<const IndexData> live;  // guarded by live_lock

    std::mutex learned_lock;
    PathMap learned;  // stamped paths fetched on demand; guarded by learned_lock

    std::mutex settled_lock;
    bool settled = false;  // guarded by settled_lock; true once any refresh ended
    std::condition_variable settled_signal;

    std::mutex download_locks_lock;
    std::unordered_map<std::string, std::shared_ptr<std::mutex>> download_locks;  // never shrinks

    std::mutex checked_lock;
    // Cache-root blobs whose bytes a prefetch pass of this process has found
    // to match their name; guarded by checked_lock; never shrinks.
    std::unordered_set<std::string> checked;

    std::array<Served, 3> served;  // indexed by ArtSource
    std::atomic<std::uint64_t> prefetch_pending{0};
    std::atomic<std::uint64_t> prefetch_done{0};
    std::atomic<std::uint64_t> prefetch_bytes{0};
    std::atomic<std::uint8_t> state{static_cast<std::uint8_t>(IndexState::Pending)};
};

std::shared_ptr<ArtCache> art_cache_new(std::string server_url, std::optional<std::filesystem::path> installed_dir,
                                        std::filesystem::path cache_dir);

// Body of the "art-index" thread: refresh, log the state, sleep 900 s, forever.
[[noreturn]] void art_index_loop(std::shared_ptr<ArtCache> art, bool prefetch);

bool is_art_path(std::string_view path);
ArtResult serve_art(ArtCache& art, std::string_view path);
nlohmann::json art_stats(ArtCache& art);
std::optional<std::string> index_id(ArtCache& art);
std::uint64_t installed_files(ArtCache& art);

// --- The index format.

// Reads an index strictly: one JSON value (object or positional array) with
// only JSON white space around it, no byte-order mark, no repeated known key.
Result<Index> index_from_json(std::string_view text);
// The index in a file, or none when unreadable, malformed or not version 1.
std::optional<Index> read_index_file(const std::filesystem::path& file);
// path -> sha256 in index order; a repeated path keeps its last sha256.
PathMap build_path_map(const std::vector<Entry>& entries);
IndexData parse_index(const Index& index);

// --- Names.

// Exactly 64 characters, each 0-9 or a-f.
bool is_blob_name(std::string_view name);
// The 12-hex content stamp of an "/art/" file name, or none.
std::optional<std::string> name_stamp(std::string_view path);
// The stem of a stamped ".ogg"/".mp3" name ("/art/sfx/bell.0123456789ab.ogg"
// gives "/art/sfx/bell"), or none.
std::optional<std::string> audio_stem(std::string_view name);
std::string sha256_hex(std::string_view bytes);

// --- Files and blobs.

// Writes a sibling temporary file, then renames it over the target, so a
// reader sees the old file or the whole new one.
Status write_atomically(const std::filesystem::path& target, std::string_view bytes);
// Whether a file name is one of write_atomically's temporaries for a blob
// ("<sha>.tmp<digits>") or for the index ("index.tmp<digits>").
bool is_temporary_name(std::string_view file_name);

struct Blob {
    std::string bytes;
    ArtSource source = ArtSource::Cache;
};
// A blob is a regular file: a link or anything else of that name in `blobs`
// is never read (a link could point anywhere on the disk).
std::optional<Blob> read_blob(ArtCache& art, std::string_view name);
void store_blob(ArtCache& art, std::string_view name, std::string_view bytes);
bool has_blob(ArtCache& art, std::string_view name);
// The shared download lock of one blob; the caller locks it.
std::shared_ptr<std::mutex> sha_lock(ArtCache& art, std::string_view name);
// GET of the server base URL followed directly by `path`.
Result<ServerReply> fetch_art(ArtCache& art, std::string_view path, std::uint64_t timeout_seconds);

// --- Refresh and prefetch.

// The entries worth prefetching, in index order: not on disk (`present`),
// an art path, and not an ".mp3" whose stem also comes as ".ogg".
std::vector<Entry> prefetch_list(const Index& index, const std::function<bool(std::string_view sha)>& present);
// Deletes from `blobs_dir` every file with a blob name that `keep` refuses;
// anything else there is left alone.
void clean_blobs(const std::filesystem::path& blobs_dir, const std::function<bool(const std::string& sha)>& keep);
// Deletes the temporaries of interrupted writes in `dir` whose last write is
// older than `stale_after` (a younger one may belong to a write under way).
void remove_stale_temporaries(const std::filesystem::path& dir, std::filesystem::file_time_type::duration stale_after);
// One refresh of the index from the server; gives the state it stored.
IndexState refresh_index(const std::shared_ptr<ArtCache>& art, bool prefetch);
void prefetch_missing(ArtCache& art, const std::vector<Entry>& list);
// The entries whose blobs sit in the cache root and no prefetch pass of this
// process has checked yet: one entry per blob, in index order. Blobs of the
// installed root are shipped with the app and are not checked.
std::vector<Entry> unchecked_cached(ArtCache& art, const Index& index);
// Hashes each listed cache-root blob (under its download lock); a blob whose
// bytes do not match its name is removed and fetched again. Serving never
// hashes: this background pass is what finds a damaged cache.
void check_cached_blobs(ArtCache& art, const std::vector<Entry>& list);
// Fetches the missing blobs, then checks the cached ones.
void art_prefetch_thread_main(std::vector<Entry> missing, std::vector<Entry> unchecked, std::shared_ptr<ArtCache> art);
IndexState index_state(ArtCache& art);

}  // namespace mw
