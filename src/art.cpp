/*
 * Serves art files from an installed folder, a cache folder or the server, and keeps the cache in
 * step with the server's index. Files are stored as blobs named by their SHA-256, and path maps
 * lead from a request path to such a name. A background loop fetches the index, swaps in the new
 * map, cleans the cache and starts a thread that downloads and checks blobs. Requests read the
 * same record meanwhile, so each shared part has its own lock, and a lock per hash keeps two
 * threads from downloading one blob twice.
 */
#include "art.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "platform/thread.hpp"
#include "text.hpp"

namespace mw {

namespace fs = std::filesystem;

namespace {

// These limits are in seconds and go to `fetch_art`: for the index, for background downloads, for
// requests made while the server has no index, and for all other requests.
constexpr std::uint64_t INDEX_TIMEOUT_SECONDS = 15;
constexpr std::uint64_t PREFETCH_TIMEOUT_SECONDS = 120;
constexpr std::uint64_t DIRECT_TIMEOUT_SECONDS = 8;
constexpr std::uint64_t ON_DEMAND_TIMEOUT_SECONDS = 60;
// The longest time a request for an unstamped path waits for the first index refresh to finish.
constexpr auto SETTLE_WAIT = std::chrono::seconds(4);
constexpr auto REFRESH_PERIOD = std::chrono::seconds(900);
// No single write takes anywhere near this long, so an older temporary was
// left by a write that never finished (a crash or a power cut).
constexpr auto STALE_TEMPORARY = std::chrono::hours(1);

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_any_hex(char c) { return is_lower_hex(c) || (c >= 'A' && c <= 'F'); }
// Gives nothing when the file is missing, is not a regular file or fails while being read. Unlike
// `read_blob_file` it follows links; it is used for the index files.
std::optional<std::string> read_whole_file(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// A blob file's bytes, only when the name itself is a regular file: the
// check and the read are made on one open file, so a link (never followed)
// or a folder, pipe or device put in its place is refused, and a pipe cannot
// block the read.
std::optional<std::string> read_blob_file(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.emplace();
        // The size is only a hint to avoid regrowth. The loop reads until the end is reported,
        // whatever length the file has by then.
        bytes->reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal can interrupt a read before any byte arrives; that is no failure, so the
            // read is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // A failed read gives up the bytes gathered so far, so callers never receive a
                // partial blob as a whole one.
                bytes.reset();
                break;
            }
            if (n == 0) break;
            bytes->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

// Whether the name is a regular file itself (a link to one is not).
bool is_plain_file(const fs::path& file) {
    std::error_code ec;
    // The status call does not follow links. On a missing file or an error the type is not
    // `regular`, so the answer is false.
    return fs::symlink_status(file, ec).type() == fs::file_type::regular;
}

// --- Strict index reading.
//
// nlohmann's reader already refuses everything strict JSON refuses except a
// leading byte-order mark (it skips one) and repeated keys (it keeps the
// last). This pass finds repeated known keys of the index and its entries;
// repeated unknown keys, wherever they stand, are allowed.
class RepeatedKeyCheck : public nlohmann::json_sax<nlohmann::json> {
public:
    // Tells a stop caused by a repeated key from one caused by bad syntax, since the parser
    // returns false for both.
    bool repeated = false;

    bool null() override { return value_done(); }
    bool boolean(bool) override { return value_done(); }
    bool number_integer(number_integer_t) override { return value_done(); }
    bool number_unsigned(number_unsigned_t) override { return value_done(); }
    bool number_float(number_float_t, const string_t&) override { return value_done(); }
    bool string(string_t&) override { return value_done(); }
    bool binary(binary_t&) override { return value_done(); }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // Stores the key before anything else, because `child_role` needs it to tell what the value
    // that follows is. Returning false ends the parse at once.
    bool key(string_t& key) override {
        Frame& top = stack_.back();
        top.last_key = key;
        static const std::unordered_set<std::string> index_keys{"version", "id", "entries"};
        static const std::unordered_set<std::string> entry_keys{"path", "sha256", "bytes"};
        // Only the index object and the entry objects have known keys; in any other container no
        // key is checked.
        const auto* known = top.role == Role::Index ? &index_keys : top.role == Role::Entry ? &entry_keys : nullptr;
        if (known == nullptr || known->count(key) == 0) return true;
        if (!top.seen.insert(key).second) {
            repeated = true;
            return false;
        }
        return true;
    }

private:
    enum class Role { Index, Entries, Entry, Other };
    // One frame stands for each container that is still open. `count` holds the values already
    // finished in it, which gives the position in an array, and `seen` holds the known keys met so
    // far.
    struct Frame {
        Role role;
        bool object;
        std::size_t count = 0;
        std::string last_key;
        std::unordered_set<std::string> seen;
    };
    std::vector<Frame> stack_;

    // Works out what the container about to open is, from its parent. In the positional form [1,
    // "x", [...]] two values are finished when the inner array opens, so `count` is 2 and it is
    // the entry list; in the object form the last key decides.
    Role child_role() const {
        if (stack_.empty()) return Role::Index;
        const Frame& top = stack_.back();
        switch (top.role) {
            case Role::Index:
                if (top.object) return top.last_key == "entries" ? Role::Entries : Role::Other;
                return top.count == 2 ? Role::Entries : Role::Other;
            case Role::Entries:
                return Role::Entry;
            default:
                return Role::Other;
        }
    }
    bool open(bool object) {
        // The role is taken from the parent, so it is computed before the new frame is on the
        // stack.
        stack_.push_back(Frame{child_role(), object, 0, {}, {}});
        return true;
    }
    bool close() {
        // The frame is removed first, so that the closed container counts as one finished value of
        // its parent.
        stack_.pop_back();
        return value_done();
    }
    bool value_done() {
        // The stack is empty after the outermost value, which has no parent to count it.
        if (!stack_.empty()) ++stack_.back().count;
        return true;
    }
};

// The fields of a record in declared order, from its object or positional form.
std::optional<std::vector<const nlohmann::json*>> record_fields(const nlohmann::json& value,
                                                                 std::initializer_list<const char*> keys) {
    // The pointers lead into `value`, so they are valid only while it lives unchanged. An object
    // may hold further keys, which are ignored; an array must have exactly as many elements as
    // there are keys.
    std::vector<const nlohmann::json*> fields;
    if (value.is_object()) {
        for (const char* key : keys) {
            auto it = value.find(key);
            if (it == value.end()) return std::nullopt;
            fields.push_back(&*it);
        }
        return fields;
    }
    if (value.is_array() && value.size() == keys.size()) {
        for (const auto& element : value) fields.push_back(&element);
        return fields;
    }
    return std::nullopt;
}

std::optional<Entry> entry_from_json(const nlohmann::json& value) {
    auto fields = record_fields(value, {"path", "sha256", "bytes"});
    if (!fields) return std::nullopt;
    const auto& f = *fields;
    // The size must be a non-negative whole number: -1 and 1.0 are both refused.
    if (!f[0]->is_string() || !f[1]->is_string() || !f[2]->is_number_unsigned()) return std::nullopt;
    return Entry{f[0]->get<std::string>(), f[1]->get<std::string>(), f[2]->get<std::uint64_t>()};
}

// --- Counters and look-ups.

void count_served(ArtCache& art, ArtSource source, std::size_t length) {
    auto& counter = art.served[static_cast<std::size_t>(source)];
    counter.files.fetch_add(1);
    counter.bytes.fetch_add(length);
}

ArtFile served_file(ArtCache& art, std::string bytes, ArtSource source) {
    // The length is taken before the bytes are moved into the result.
    count_served(art, source, bytes.size());
    return ArtFile{std::move(bytes), source};
}

std::optional<std::string> find_in(const PathMap& paths, std::string_view path) {
    auto it = paths.find(std::string(path));
    if (it == paths.end()) return std::nullopt;
    return it->second;
}

// Copies the pointer under the shared lock and returns it. The caller can then search the map with
// no lock held, and a refresh that swaps the pointer meanwhile leaves this map alive. The result
// is null until some index has been loaded.
std::shared_ptr<const IndexData> live_index(ArtCache& art) {
    std::shared_lock lock(art.live_lock);
    return art.live;
}

// Returns after the wait even when no refresh has finished, so callers must still read the state
// themselves.
void wait_until_settled(ArtCache& art) {
    std::unique_lock lock(art.settled_lock);
    art.settled_signal.wait_for(lock, SETTLE_WAIT, [&] { return art.settled; });
}

// The state is stored before the flag is set, so a thread released by the flag sees the outcome.
// Setting the flag under the lock keeps the signal from falling between a waiter's test and its
// sleep.
void settle(ArtCache& art, IndexState outcome) {
    art.state.store(static_cast<std::uint8_t>(outcome));
    {
        std::lock_guard lock(art.settled_lock);
        art.settled = true;
    }
    art.settled_signal.notify_all();
}

void log_line(const std::string& message) { std::fprintf(stderr, "[mw-desktop] %s\n", message.c_str()); }

}  // namespace

// --- Names.

const char* art_source_name(ArtSource source) {
    switch (source) {
        case ArtSource::Installed: return "Installed";
        case ArtSource::Cache: return "Cache";
        case ArtSource::Network: return "Network";
    }
    return "Network";
}

const char* index_state_name(IndexState state) {
    switch (state) {
        case IndexState::Pending: return "Pending";
        case IndexState::Live: return "Live";
        case IndexState::NoIndex: return "NoIndex";
        case IndexState::Offline: return "Offline";
    }
    return "Pending";
}

// Accepts exactly what `sha256_hex` produces. A name that passes has no dots or separators, so
// joined to a blob folder it stays a single file in that folder.
bool is_blob_name(std::string_view name) {
    if (name.size() != 64) return false;
    for (char c : name)
        if (!is_lower_hex(c)) return false;
    return true;
}

// Allows only letters, digits and "/", ".", "_", "-" after one of the two prefixes, and no "..".
// Query marks, percent signs and backslashes are refused, so the text can be appended to the
// server's URL unescaped.
bool is_art_path(std::string_view path) {
    bool prefixed = path.starts_with("/art/") || path.starts_with("/mw-art/");
    if (!prefixed || path.find("..") != std::string_view::npos) return false;
    for (char c : path) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '/' || c == '.' ||
                       c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

// Finds the first part after a dot in the file name that is 12 lower-case hex digits:
// "/art/a/theme.0123456789ab.ogg" gives "0123456789ab". The part before the first dot is never
// tested, and "/mw-art/" paths have no stamp.
std::optional<std::string> name_stamp(std::string_view path) {
    if (!path.starts_with("/art/")) return std::nullopt;
    std::string_view segment = path.substr(path.rfind('/') + 1);
    std::size_t dot = segment.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string_view rest = segment.substr(dot + 1);
    while (true) {
        std::size_t next = rest.find('.');
        std::string_view part = rest.substr(0, next);
        bool stamp = part.size() == 12;
        for (char c : part) stamp = stamp && is_lower_hex(c);
        if (stamp) return std::string(part);
        if (next == std::string_view::npos) return std::nullopt;
        rest = rest.substr(next + 1);
    }
}

// Removes the stamp and the extension: "/art/a.0123456789ab.ogg" gives "/art/a". The folder stays
// in the stem, so equal file names in different folders do not match. The stamp may use upper-case
// digits here, unlike in `name_stamp`.
std::optional<std::string> audio_stem(std::string_view name) {
    if (!name.ends_with(".ogg") && !name.ends_with(".mp3")) return std::nullopt;
    std::string_view rest = name.substr(0, name.size() - 4);
    std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string_view stamp = rest.substr(dot + 1);
    if (stamp.size() != 12) return std::nullopt;
    for (char c : stamp)
        if (!is_any_hex(c)) return std::nullopt;
    return std::string(rest.substr(0, dot));
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first, so 0xAF is written "af".
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0f]);
    }
    return hex;
}

// --- The index format.

Result<Index> index_from_json(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return error("the art index begins with a byte-order mark");
    RepeatedKeyCheck check;
    // The text is parsed twice. This pass only looks for repeated keys, which the second could no
    // longer see, because a built object holds each key once.
    if (!nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json, true, false))
        return error(check.repeated ? "the art index repeats a key" : "the art index is not valid JSON");
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false, false);
    if (value.is_discarded()) return error("the art index is not valid JSON");

    auto fields = record_fields(value, {"version", "id", "entries"});
    if (!fields) return error("the art index is not an index record");
    const auto& f = *fields;
    // The range is tested before the value is narrowed to 32 bits below; otherwise 4294967297
    // would turn into version 1.
    if (!f[0]->is_number_unsigned() || f[0]->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max() ||
        !f[1]->is_string() || !f[2]->is_array())
        return error("the art index has a field of the wrong type");
    Index index;
    index.version = static_cast<std::uint32_t>(f[0]->get<std::uint64_t>());
    index.id = f[1]->get<std::string>();
    index.entries.reserve(f[2]->size());
    for (const auto& element : *f[2]) {
        auto entry = entry_from_json(element);
        if (!entry) return error("the art index has a malformed entry");
        index.entries.push_back(std::move(*entry));
    }
    return index;
}

// A file that is missing, malformed or of another version is treated alike, as no index, and the
// caller goes on without it.
std::optional<Index> read_index_file(const fs::path& file) {
    auto bytes = read_whole_file(file);
    if (!bytes) return std::nullopt;
    auto index = index_from_json(*bytes);
    if (!index || index->version != 1) return std::nullopt;
    return std::move(index).value();
}

PathMap build_path_map(const std::vector<Entry>& entries) {
    PathMap paths;
    paths.reserve(entries.size());
    // When a path is listed twice, the later entry wins.
    for (const Entry& entry : entries) paths.insert_or_assign(entry.path, entry.sha256);
    return paths;
}

IndexData parse_index(const Index& index) { return IndexData{index.id, build_path_map(index.entries)}; }

// --- Files and blobs.

Status write_atomically(const fs::path& target, std::string_view bytes) {
    thread_local std::mt19937 random(std::random_device{}());
    std::string name = target.filename().string();
    // Whatever follows the last dot is replaced: "index.json" becomes "index.tmp" plus digits, and
    // a blob name, having no dot, gains ".tmp" plus digits. `is_temporary_name` recognises just
    // these two forms, so the patterns must change together.
    std::size_t dot = name.rfind('.');
    std::string temporary_name =
        (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "tmp" + std::to_string(random());
    fs::path temporary = target.parent_path() / temporary_name;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return error("cannot create " + temporary.string());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, so the check after it also catches a write that
        // failed only then, such as on a full disk.
        out.close();
        if (!out) return error("cannot write " + temporary.string());
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return error("cannot rename " + temporary.string() + ": " + ec.message());
    }
    return ok();
}

// 9 is the length of "index.tmp", and 68 is a 64-digit blob name plus ".tmp". At least one digit
// must follow, and nothing but digits.
bool is_temporary_name(std::string_view file_name) {
    std::string_view rest;
    if (file_name.starts_with("index.tmp")) {
        rest = file_name.substr(9);
    } else if (file_name.size() > 68 && is_blob_name(file_name.substr(0, 64)) && file_name.substr(64, 4) == ".tmp") {
        rest = file_name.substr(68);
    } else {
        return false;
    }
    if (rest.empty()) return false;
    for (char c : rest)
        if (!is_digit(c)) return false;
    return true;
}

// The installed copy is preferred to the cached one. The bytes are not hashed here; for cached
// copies that is the work of `check_cached_blobs`.
std::optional<Blob> read_blob(ArtCache& art, std::string_view name) {
    if (!is_blob_name(name)) return std::nullopt;
    if (art.installed_dir) {
        if (auto bytes = read_blob_file(*art.installed_dir / "blobs" / name))
            return Blob{std::move(*bytes), ArtSource::Installed};
    }
    if (auto bytes = read_blob_file(art.cache_dir / "blobs" / name)) return Blob{std::move(*bytes), ArtSource::Cache};
    return std::nullopt;
}

// Callers have already compared the hash of the bytes with the name. A failed write is ignored, as
// the blob can be fetched again.
void store_blob(ArtCache& art, std::string_view name, std::string_view bytes) {
    if (!is_blob_name(name)) return;
    (void)write_atomically(art.cache_dir / "blobs" / name, bytes);
}

// Looks in the same places as `read_blob` but opens nothing, so a later read can still fail.
bool has_blob(ArtCache& art, std::string_view name) {
    if (!is_blob_name(name)) return false;
    if (art.installed_dir && is_plain_file(*art.installed_dir / "blobs" / name)) return true;
    return is_plain_file(art.cache_dir / "blobs" / name);
}

// Gives every caller with the same name the same mutex. The map's own lock is held only for the
// look-up, so a long download of one blob does not hold up another.
std::shared_ptr<std::mutex> sha_lock(ArtCache& art, std::string_view name) {
    std::lock_guard lock(art.download_locks_lock);
    auto& slot = art.download_locks[std::string(name)];
    if (!slot) slot = std::make_shared<std::mutex>();
    return slot;
}

// The path follows the server's base URL directly, so callers pass either the fixed index path or
// one that `is_art_path` has accepted.
Result<ServerReply> fetch_art(ArtCache& art, std::string_view path, std::uint64_t timeout_seconds) {
    return call_server("GET", art.server + std::string(path), {}, std::nullopt,
                       std::chrono::seconds(timeout_seconds));
}

// --- The shared record.

std::shared_ptr<ArtCache> art_cache_new(std::string server_url, std::optional<fs::path> installed_dir,
                                        fs::path cache_dir) {
    // Both index files are read before the folder paths are moved into the record. The cached
    // index of an earlier run becomes the live one at once, so stored files can be found before
    // the first refresh or with no network.
    auto art = std::make_shared<ArtCache>();
    if (installed_dir) {
        if (auto index = read_index_file(*installed_dir / "index.json")) art->installed = parse_index(*index);
    }
    art->installed_dir = std::move(installed_dir);
    std::error_code ec;
    fs::create_directories(cache_dir / "blobs", ec);
    if (auto index = read_index_file(cache_dir / "index.json"))
        art->live = std::make_shared<const IndexData>(parse_index(*index));
    art->cache_dir = std::move(cache_dir);
    art->server = std::move(server_url);
    return art;
}

IndexState index_state(ArtCache& art) {
    std::uint8_t value = art.state.load();
    // The stored byte is turned into the enum only when it is one of the four known values.
    return value <= 3 ? static_cast<IndexState>(value) : IndexState::Pending;
}

std::optional<std::string> index_id(ArtCache& art) {
    // The live index comes first, then the installed one if it has an id, then nothing.
    if (auto live = live_index(art)) return live->id;
    if (!art.installed.id.empty()) return art.installed.id;
    return std::nullopt;
}

std::uint64_t installed_files(ArtCache& art) { return art.installed.paths.size(); }

// --- Refresh and prefetch.

std::vector<Entry> prefetch_list(const Index& index, const std::function<bool(std::string_view)>& present) {
    // The stems are gathered in a pass of their own, because an .ogg entry may stand after the
    // .mp3 entry it replaces.
    std::unordered_set<std::string> ogg_stems;
    for (const Entry& entry : index.entries) {
        if (!entry.path.ends_with(".ogg")) continue;
        if (auto stem = audio_stem(entry.path)) ogg_stems.insert(std::move(*stem));
    }
    std::vector<Entry> list;
    for (const Entry& entry : index.entries) {
        // The path goes straight after the server's base URL: anything but a
        // plain art path could point the download at another host.
        if (!is_art_path(entry.path)) continue;
        if (entry.path.ends_with(".mp3")) {
            // An .mp3 is left out when an .ogg with the same stem exists, even though their stamps
            // differ. It can still be fetched when it is asked for.
            auto stem = audio_stem(entry.path);
            if (stem && ogg_stems.count(*stem) != 0) continue;
        }
        if (present(entry.sha256)) continue;
        list.push_back(entry);
    }
    return list;
}

// Removes blobs that `keep` does not want. Files with other names, temporaries among them, are
// left alone.
void clean_blobs(const fs::path& blobs_dir, const std::function<bool(const std::string&)>& keep) {
    std::error_code ec;
    fs::directory_iterator it(blobs_dir, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::string name = it->path().filename().string();
        if (!is_blob_name(name) || keep(name)) continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
    }
}

// Only temporaries at least `stale_after` old are removed, since a younger one may belong to a
// write still going on. A file whose age cannot be read is kept.
void remove_stale_temporaries(const fs::path& dir, fs::file_time_type::duration stale_after) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    auto now = fs::file_time_type::clock::now();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        if (!is_temporary_name(it->path().filename().string())) continue;
        std::error_code info;
        if (!it->is_regular_file(info)) continue;
        auto written = it->last_write_time(info);
        if (info || now - written < stale_after) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

// Fetches the index once, puts it to use and records the outcome. The steps are in a lambda so
// that each early return still reaches `settle`, without which waiting requests would sit out
// their full wait. An index fetched earlier stays live when this attempt fails.
IndexState refresh_index(const std::shared_ptr<ArtCache>& art, bool prefetch) {
    auto outcome = [&]() -> IndexState {
        auto reply = fetch_art(*art, "/art/index.json", INDEX_TIMEOUT_SECONDS);
        // No reply, or a status other than 200 and 404, counts as offline. A 404 or an unusable
        // index means there is none, and `serve_art` then asks the server directly for unstamped
        // paths.
        if (!reply) return IndexState::Offline;
        if (reply->status == 404) return IndexState::NoIndex;
        if (reply->status != 200) return IndexState::Offline;

        auto index = index_from_json(reply->body);
        if (!index || index->version != 1) return IndexState::NoIndex;
        // The hashes become file names and decide what is cleaned, so a single malformed one
        // refuses the whole index before anything is written or replaced.
        for (const Entry& entry : index->entries)
            if (!is_blob_name(entry.sha256)) return IndexState::NoIndex;

        (void)write_atomically(art->cache_dir / "index.json", reply->body);

        auto list = prefetch_list(*index, [&](std::string_view sha) { return has_blob(*art, sha); });
        auto unchecked = prefetch ? unchecked_cached(*art, *index) : std::vector<Entry>();

        // Gathers the hashes of the new index, the learned paths and the installed index.
        // `serve_art` can reach a blob through each of the three maps, so all of them must be in
        // the set before cleaning starts.
        std::unordered_set<std::string> keep;
        for (const Entry& entry : index->entries) keep.insert(entry.sha256);

        auto fresh = std::make_shared<const IndexData>(parse_index(*index));
        {
            // The new map is complete before the lock is taken, so readers wait only for a pointer
            // to change.
            std::unique_lock lock(art->live_lock);
            art->live = std::move(fresh);
        }

        {
            std::lock_guard lock(art->learned_lock);
            for (const auto& [path, sha] : art->learned) keep.insert(sha);
        }
        for (const auto& [path, sha] : art->installed.paths) keep.insert(sha);
        clean_blobs(art->cache_dir / "blobs", [&](const std::string& sha) { return keep.count(sha) != 0; });
        remove_stale_temporaries(art->cache_dir / "blobs", STALE_TEMPORARY);
        remove_stale_temporaries(art->cache_dir, STALE_TEMPORARY);

        // The thread receives its own lists and a shared pointer to the record, which keeps the
        // record alive for as long as the thread runs.
        if (prefetch && (!list.empty() || !unchecked.empty())) {
            if (!list.empty()) art->prefetch_pending.store(list.size());
            (void)platform::start_thread(
                {"art-prefetch", 0, true},
                [list = std::move(list), unchecked = std::move(unchecked), art]() mutable {
                    art_prefetch_thread_main(std::move(list), std::move(unchecked), std::move(art));
                });
        }
        return IndexState::Live;
    }();
    // Comes after the new index is in place, so a request released here already finds it.
    settle(*art, outcome);
    return outcome;
}

void prefetch_missing(ArtCache& art, const std::vector<Entry>& list) {
    for (const Entry& entry : list) {
        // The first test avoids the lock when the blob is there. The test is repeated under the
        // lock, because a request may have stored the blob while this thread waited.
        if (!has_blob(art, entry.sha256)) {
            auto download = sha_lock(art, entry.sha256);
            std::lock_guard hold(*download);
            if (!has_blob(art, entry.sha256)) {
                auto reply = fetch_art(art, entry.path, PREFETCH_TIMEOUT_SECONDS);
                // Only bytes with the listed hash are stored. Otherwise the blob stays missing,
                // and a later refresh can list it again.
                if (reply && reply->status == 200 && sha256_hex(reply->body) == entry.sha256) {
                    store_blob(art, entry.sha256, reply->body);
                    art.prefetch_bytes.fetch_add(reply->body.size());
                }
            }
        }
        // Counts every entry dealt with, whether it was downloaded, already there or failed.
        art.prefetch_done.fetch_add(1);
    }
}

// Lists the cached blobs not yet hashed in this run. The set of checked names is copied, so its
// lock is not held during the file tests.
std::vector<Entry> unchecked_cached(ArtCache& art, const Index& index) {
    std::unordered_set<std::string> seen;
    {
        std::lock_guard lock(art.checked_lock);
        seen = art.checked;
    }
    std::vector<Entry> list;
    for (const Entry& entry : index.entries) {
        // A damaged blob is fetched again by its path, which goes straight
        // after the server's base URL: only plain art paths qualify.
        if (!is_art_path(entry.path) || !is_blob_name(entry.sha256)) continue;
        // Inserting into the copy skips names already checked and also a second path with the same
        // content.
        if (!seen.insert(entry.sha256).second) continue;
        // `read_blob` takes the installed copy first, so the cached one would not be used and need
        // not be hashed.
        if (art.installed_dir && is_plain_file(*art.installed_dir / "blobs" / entry.sha256)) continue;
        if (!is_plain_file(art.cache_dir / "blobs" / entry.sha256)) continue;
        list.push_back(entry);
    }
    return list;
}

void check_cached_blobs(ArtCache& art, const std::vector<Entry>& list) {
    for (const Entry& entry : list) {
        // Held from the read to the store, so a request for the same blob waits for the repaired
        // copy and does not download it as well.
        auto download = sha_lock(art, entry.sha256);
        std::lock_guard hold(*download);
        const fs::path file = art.cache_dir / "blobs" / entry.sha256;
        auto bytes = read_blob_file(file);
        if (!bytes) continue;  // gone meanwhile, or no longer a plain file
        if (sha256_hex(*bytes) != entry.sha256) {
            // Damaged on disk: served from the network until fetched again.
            std::error_code ignored;
            fs::remove(file, ignored);
            auto reply = fetch_art(art, entry.path, PREFETCH_TIMEOUT_SECONDS);
            // The name is not marked as checked here. The damaged file is already gone, so the
            // blob counts as missing at the next refresh.
            if (!reply || reply->status != 200 || sha256_hex(reply->body) != entry.sha256) continue;
            store_blob(art, entry.sha256, reply->body);
            art.prefetch_bytes.fetch_add(reply->body.size());
        }
        std::lock_guard lock(art.checked_lock);
        art.checked.insert(entry.sha256);
    }
}

void art_prefetch_thread_main(std::vector<Entry> missing, std::vector<Entry> unchecked, std::shared_ptr<ArtCache> art) {
    prefetch_missing(*art, missing);
    check_cached_blobs(*art, unchecked);
    art.reset();
}

// Refreshes at once, then again 15 minutes after each refresh ends. It never returns, so it needs
// a thread of its own.
void art_index_loop(std::shared_ptr<ArtCache> art, bool prefetch) {
    while (true) {
        IndexState state = refresh_index(art, prefetch);
        log_line(std::string("art index: ") + index_state_name(state));
        std::this_thread::sleep_for(REFRESH_PERIOD);
    }
}

// --- Serving.

ArtResult serve_art(ArtCache& art, std::string_view path) {
    if (!is_art_path(path)) return ArtFailure{404, "not found"};
    auto stamp = name_stamp(path);
    // An unstamped name says nothing about its content, so the index is waited for. A stamped one
    // carries the start of its hash and goes on without waiting.
    if (!stamp) {
        wait_until_settled(art);
        if (index_state(art) == IndexState::NoIndex) {
            auto reply = fetch_art(art, path, DIRECT_TIMEOUT_SECONDS);
            // The reply is served but not stored, as there is no hash to check it against. If the
            // fetch fails, the look-ups below are still tried.
            if (reply && reply->status == 200) return served_file(art, std::move(reply->body), ArtSource::Network);
        }
    }

    std::optional<std::string> live_sha;
    if (auto live = live_index(art)) live_sha = find_in(live->paths, path);
    std::optional<std::string> installed_sha = find_in(art.installed.paths, path);
    std::optional<std::string> learned_sha;
    {
        std::lock_guard lock(art.learned_lock);
        learned_sha = find_in(art.learned, path);
    }
    // The live index is the newest and wins, then the installed one, then what earlier stamped
    // downloads taught.
    std::optional<std::string> sha = live_sha ? live_sha : installed_sha ? installed_sha : learned_sha;

    if (sha) {
        if (auto blob = read_blob(art, *sha)) return served_file(art, std::move(blob->bytes), blob->source);
        auto download = sha_lock(art, *sha);
        std::lock_guard hold(*download);
        // Another thread may have stored the blob while this one waited for the lock, which saves
        // the download.
        if (auto blob = read_blob(art, *sha)) return served_file(art, std::move(blob->bytes), blob->source);
        auto reply = fetch_art(art, path, ON_DEMAND_TIMEOUT_SECONDS);
        if (reply && reply->status == 200) {
            // A body with a different hash is passed on to the caller but not stored, so the blob
            // name keeps matching its content.
            if (sha256_hex(reply->body) == *sha) store_blob(art, *sha, reply->body);
            return served_file(art, std::move(reply->body), ArtSource::Network);
        }
        // The server cannot give the newer file: an older installed copy is
        // better than nothing.
        if (installed_sha && has_blob(art, *installed_sha)) {
            if (auto blob = read_blob(art, *installed_sha))
                return served_file(art, std::move(blob->bytes), blob->source);
            return ArtFailure{502, "unavailable"};
        }
        // With no reply at all the failure is a 502 with the error's text; otherwise the server's
        // own status is passed on.
        if (!reply) return ArtFailure{502, reply.message()};
        return ArtFailure{reply->status, "not found"};
    }

    auto reply = fetch_art(art, path, ON_DEMAND_TIMEOUT_SECONDS);
    if (!reply) return ArtFailure{502, reply.message()};
    if (reply->status != 200) return ArtFailure{reply->status, "not found"};
    if (stamp) {
        std::string hex = sha256_hex(reply->body);
        // The stamp has to be the first 12 digits of the body's hash. If it matches, the blob is
        // stored under the full hash and the path is remembered, so the next request can find it
        // without the network.
        if (hex.starts_with(*stamp)) {
            store_blob(art, hex, reply->body);
            std::lock_guard lock(art.learned_lock);
            art.learned.insert_or_assign(std::string(path), hex);
        }
    }
    return served_file(art, std::move(reply->body), ArtSource::Network);
}

// --- Statistics.

nlohmann::json art_stats(ArtCache& art) {
    // Each counter is read by itself, so figures taken while requests are running may not belong
    // to exactly the same moment.
    nlohmann::json stats = nlohmann::json::object();
    const std::pair<const char*, ArtSource> sources[] = {
        {"installed", ArtSource::Installed}, {"cache", ArtSource::Cache}, {"network", ArtSource::Network}};
    for (const auto& [key, source] : sources) {
        const auto& counter = art.served[static_cast<std::size_t>(source)];
        stats[key] = {{"files", counter.files.load()}, {"bytes", counter.bytes.load()}};
    }
    std::string state = index_state_name(index_state(art));
    // The names are reported in lower case, so "NoIndex" appears as "noindex".
    state = ascii_lower(state);
    auto id = index_id(art);
    stats["index"] = {{"state", state},
                      {"id", id ? nlohmann::json(*id) : nlohmann::json(nullptr)},
                      {"installedFiles", installed_files(art)}};
    stats["prefetch"] = {{"pending", art.prefetch_pending.load()},
                         {"done", art.prefetch_done.load()},
                         {"bytes", art.prefetch_bytes.load()}};
    return stats;
}

}  // namespace mw
