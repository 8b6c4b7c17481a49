// Self-update: whether it runs, its state and the run-event callback.
//
// The app checks a JSON release feed, downloads the installer it offers for
// this platform, verifies its minisign signature, keeps the verified bytes in
// memory and installs them on request, automatically, or when the app exits.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "once_cell.hpp"
#include "platform/webview.hpp"
#include "result.hpp"

namespace mw {

// The update component as the handler sees it; callable from any thread.
class UpdateControl {
public:
    virtual ~UpdateControl() = default;
    // The status record: current, deferred, downloaded, error, notes, state,
    // total, version.
    virtual nlohmann::json status() = 0;
    // Installs the waiting update. On success the process ends inside the
    // call; it returns only with an error ("no update is ready" when nothing
    // waits).
    virtual Status install() = 0;
    // Puts the waiting update off until the app closes.
    virtual void later() = 0;
};

// This build's member of the feed's `platforms`.
inline constexpr const char* UPDATE_PLATFORM_KEY = "linux-x86_64";
// The mark of an installed copy, beside the executable.
inline constexpr const char* INSTALLED_MARK = "uninstall";

// The configured feed endpoints and public key, read from the application
// record's plug-in settings ({"updater": {"endpoints": [...], "pubkey": ...}}).
// Whatever is missing stays empty, and every check then fails saying so.
std::vector<std::string> updater_endpoints(const nlohmann::ordered_json& plugin_settings);
std::string updater_pubkey(const nlohmann::ordered_json& plugin_settings);
// Whether an installer's signature must name the version the feed offers:
// true unless the settings say exactly false.
bool updater_require_signed_version(const nlohmann::ordered_json& plugin_settings);

// The largest feed and installer the updater takes; a longer answer is
// refused while it streams in, before it is held in memory.
inline constexpr std::uint64_t MAX_FEED_BYTES = 4u * 1024 * 1024;
inline constexpr std::uint64_t MAX_INSTALLER_BYTES = 512u * 1024 * 1024;

using UpdateHeaders = std::vector<std::pair<std::string, std::string>>;

// What one update run sets up for its requests.
struct UpdaterOptions {
    std::vector<std::string> endpoints;
    std::optional<std::string> extra_roots_pem;  // trusted beside the system roots
    UpdateHeaders headers;
    std::chrono::seconds timeout{120};
};

// One request of the updater, and its answer.
struct UpdateRequest {
    std::string url;
    UpdateHeaders headers;
    std::optional<std::string> extra_roots_pem;
    std::chrono::seconds timeout{120};
    std::uint64_t max_bytes = MAX_FEED_BYTES;  // a longer body fails the request
};
struct UpdateAnswer {
    long status = 0;
    std::string body;
};
// Called for every received chunk: its length, and the full length when the
// server announced one.
using ChunkCallback = std::function<void(std::uint64_t chunk, std::optional<std::uint64_t> total)>;

// The update offered by the feed.
struct UpdateOffer {
    std::string version;
    std::string url;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string signature;  // base64 of the minisign signature file
    bool relaunch = true;   // ask the installer to start the app again
};

// The outside world of the updater, replaceable in tests.
struct UpdateIo {
    // One GET; an error text when no complete answer arrived or its body
    // would pass the request's `max_bytes`.
    std::function<Result<UpdateAnswer>(const UpdateRequest&, const ChunkCallback&)> fetch;
    // Starts the verified installer with these arguments. The real one ends
    // the process on success and returns only an error.
    std::function<Status(std::string_view bytes, const std::vector<std::string>& args)> start_installer;
    // Reads an environment variable (absent = unset).
    std::function<std::optional<std::string>(const char*)> env;
};

// The real world: libcurl, a private installer file in `data_dir`, the process environment.
UpdateIo system_update_io(std::filesystem::path data_dir);

// One GET through the updater's own client: https only (http only on a
// loopback host), the extra roots trusted beside the system's.
Result<UpdateAnswer> fetch_for_update(const UpdateRequest& request, const ChunkCallback& on_chunk);

// --- The updater's steps, each a function of its inputs.

// Builds one run's options from the configured endpoints and the values of
// MW_DESKTOP_UPDATE_URL and MW_DESKTOP_UPDATE_CA (absent = unset); reads the
// certificate file. Refuses an endpoint that is not https unless it is loopback.
Result<UpdaterOptions> configure_updater(const std::vector<std::string>& endpoints,
                                         const std::optional<std::string>& url_env,
                                         const std::optional<std::string>& ca_env, const std::string& current);

// Reads the feed's answer: nothing when it offers no version newer than `current`.
Result<std::optional<UpdateOffer>> read_release_feed(std::string_view body, const std::string& current,
                                                     std::string_view platform_key);

// The version a verified signature's trusted comment names: the value of its
// one "version:" field (fields are separated by tabs or blanks, as the
// minisign tool writes them: "timestamp:…<TAB>file:…<TAB>version:0.2.0").
Result<std::string> signed_version(std::string_view trusted_comment);

// Asks the feed (each endpoint in turn until one answers).
Result<std::optional<UpdateOffer>> check_feed(const UpdaterOptions& options, const std::string& current,
                                              const UpdateIo& io);

// What an installer's signature must satisfy: the key, and whether its
// trusted comment must name the offered version.
struct UpdateTrust {
    std::string pubkey;  // base64 of a minisign public key file
    bool require_signed_version = true;
};

// Downloads the offered installer and verifies it; gives the bytes only when
// the signature holds (and, when required, names the offered version).
Result<std::string> download_update(const UpdaterOptions& options, const UpdateOffer& offer, const UpdateTrust& trust,
                                    const UpdateIo& io, const ChunkCallback& on_chunk);

// Verifies the bytes once more and starts the installer with "-- --passive",
// and "--relaunch" when the offer asks for it (the archive passes what follows
// "--" to its install script).
Status install_update(const UpdateOffer& offer, std::string_view bytes, const UpdateTrust& trust, const UpdateIo& io);

// --- The shared update record.

struct UpdateConfig {
    std::string current;
    std::filesystem::path data_dir;
    std::vector<std::string> endpoints;  // the configured release feed
    std::string pubkey;                  // base64 of a minisign public key file
    bool require_signed_version = true;  // the signature must name the offered version
    bool auto_install = false;
    UpdateIo io;
};

class UpdateState final : public UpdateControl {
public:
    explicit UpdateState(UpdateConfig config);

    nlohmann::json status() override;
    Status install() override;
    void later() override;

    const std::string& current() const { return config_.current; }
    const std::filesystem::path& data_dir() const { return config_.data_dir; }
    const std::filesystem::path& log_path() const { return log_path_; }
    bool auto_install() const { return config_.auto_install; }
    const std::vector<std::string>& endpoints() const { return config_.endpoints; }
    const std::string& pubkey() const { return config_.pubkey; }
    UpdateTrust trust() const { return {config_.pubkey, config_.require_signed_version}; }
    const UpdateIo& io() const { return config_.io; }

    struct Pending {
        UpdateOffer offer;
        std::string bytes;
    };

private:
    friend void check_for_update(const std::shared_ptr<UpdateState>& state);
    friend void install_on_exit_of(const std::shared_ptr<UpdateState>& state);

    // Takes the waiting update out, leaving none.
    std::optional<Pending> take_pending();

    const UpdateConfig config_;
    const std::filesystem::path log_path_;

    std::mutex mutex_;  // the status lock
    std::string state_ = "idle";
    std::optional<std::string> version_;
    std::optional<std::string> notes_;
    std::optional<std::string> error_;
    std::uint64_t downloaded_ = 0;
    std::optional<std::uint64_t> total_;
    bool deferred_ = false;
    std::optional<Pending> pending_;
};

// The running app's update state, published by start-up when updates run and
// before the router is; what closes the app installs what it holds.
extern OnceCell<UpdateState> UPDATES;

// MW_DESKTOP_UPDATES "0" off, "1" on, otherwise on only for an installed copy.
bool updates_enabled();
// The same from the variable's value and the executable's folder (absent = unknown).
bool updates_enabled_from(const std::optional<std::string>& updates_env,
                          const std::optional<std::filesystem::path>& executable_folder);

// `plugin_settings` is the application record's; without it no feed is known
// and every check fails saying so.
std::shared_ptr<UpdateState> update_state_new(std::string current_version, std::filesystem::path data_dir,
                                              const nlohmann::ordered_json& plugin_settings = {});
std::shared_ptr<UpdateState> make_update_state(UpdateConfig config);
std::shared_ptr<UpdateControl> as_update_control(const std::shared_ptr<UpdateState>& state);

// Writes the message to standard error and appends it to update.log.
void update_log(const UpdateState& state, const std::string& message);

// One update run: feed, download, verification, and the automatic install.
void check_for_update(const std::shared_ptr<UpdateState>& state);

// Installers older than this, left by earlier updates, are removed when the
// update thread starts.
inline constexpr std::chrono::seconds OLD_INSTALLER_AGE{600};

// The "app-update" schedule: a run after 5 s, then 21,600 s after each run
// ends. `sleep` waits the given time; the loop stops when it answers false
// (the real one never does).
void update_loop(const std::shared_ptr<UpdateState>& state, const std::function<bool(std::chrono::seconds)>& sleep);
void start_update_thread(const std::shared_ptr<UpdateState>& state);

// Installs a downloaded update 400 ms from now, on a thread of its own.
void spawn_update_install(std::shared_ptr<UpdateControl> control);

// The run-event callback: installs a waiting update when the app exits.
void install_on_exit(platform::RunEvent event);
// Its work for one record: installs what waits, without asking for a relaunch.
void install_on_exit_of(const std::shared_ptr<UpdateState>& state);

}  // namespace mw
