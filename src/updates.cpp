/*
 * Looks for a newer release in a feed, downloads its installer, checks the signature and starts
 * it. Settings and environment become UpdaterOptions, and requests, environment lookups and the
 * installer start go through an UpdateIo. check_for_update runs one pass on the update thread and
 * leaves a verified installer in pending_, guarded by mutex_ like the progress that status()
 * reports. install() and the exit path both empty that slot through take_pending, so one download
 * is started at most once. Signatures are checked after the download and again just before the
 * start.
 */
#include "updates.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "minisign.hpp"
#include "platform/folders.hpp"
#include "platform/installer.hpp"
#include "platform/thread.hpp"
#include "semver.hpp"
#include "text.hpp"

namespace mw {

OnceCell<UpdateState> UPDATES;

namespace {

constexpr std::chrono::seconds FIRST_RUN_DELAY{5};
// Six hours, counted from the end of one check to the start of the next, because update_loop
// sleeps after the check has returned.
constexpr std::chrono::seconds RUN_PERIOD{21600};
constexpr std::chrono::milliseconds INSTALL_DELAY{400};
// Ends up in CURLOPT_TIMEOUT, which limits a whole transfer, so it bounds the installer download
// as well as the feed request.
constexpr std::chrono::seconds REQUEST_TIMEOUT{120};
constexpr long MAX_REDIRECTS = 10;

// An environment value that is set and valid text.
std::optional<std::string> usable(const std::optional<std::string>& value) {
    // A value that is not valid UTF-8 is treated as unset, not as an error, so configure_updater
    // then goes on with the settings alone.
    if (value && is_valid_utf8(*value)) return value;
    return std::nullopt;
}

void curl_ready() {
    // The function-local static makes the global initialisation run once, even when several
    // threads get here together.
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)done;
}

// Holds copies, so parse_url can free libcurl's strings before it returns. A part that libcurl
// could not give stays empty.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string normalized;
};

Result<UrlParts> parse_url(const std::string& text) {
    curl_ready();
    CURLU* url = curl_url();
    if (url == nullptr) return error("out of memory");
    UrlParts parts;
    // With no flags libcurl does not guess a scheme: "example.com/feed" is an error here, not an
    // http address.
    CURLUcode rc = curl_url_set(url, CURLUPART_URL, text.c_str(), 0);
    if (rc == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(url, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) parts.scheme = part;
        curl_free(part);
        // Cleared after each free, so the next curl_free gets null rather than the old pointer if
        // the next part cannot be read.
        part = nullptr;
        if (curl_url_get(url, CURLUPART_HOST, &part, 0) == CURLUE_OK) parts.host = part;
        curl_free(part);
        part = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &part, 0) == CURLUE_OK) parts.normalized = part;
        curl_free(part);
    }
    curl_url_cleanup(url);
    if (rc != CURLUE_OK) return error(curl_url_strerror(rc));
    return parts;
}

// This machine, by address: 127.0.0.0/8, ::1, or the name "localhost". A
// name that merely begins with "127." is someone else's host.
bool is_loopback_host(const std::string& host) {
    if (ascii_lower(host) == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    // A URL carries an IPv6 host in brackets, which inet_pton does not accept: "[::1]" has to
    // become "::1" first.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        const std::string literal = host.substr(1, host.size() - 2);
        return ::inet_pton(AF_INET6, literal.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}

// The updater talks https, and plain http only to this machine (test feeds).
Status allowed_update_url(const std::string& url) {
    // Applied to the override and to each endpoint during configuration, and again by
    // fetch_for_update before a request, which also covers the download URL that comes from the
    // feed.
    auto parts = parse_url(url);
    if (!parts) return error("not a usable URL: " + url + " (" + parts.message() + ")");
    if (parts->scheme == "https") return ok();
    if (parts->scheme == "http" && is_loopback_host(parts->host)) return ok();
    return error("the updater only uses https: " + url);
}

Result<std::string> read_whole_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return error(std::strerror(errno));
    std::string out;
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal may interrupt the read before any byte came; that is no failure, so the
            // read is repeated.
            if (errno == EINTR) continue;
            // Saved first, because close may change errno.
            int err = errno;
            ::close(fd);
            return error(std::strerror(err));
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string openssl_error_text() {
    // Takes the oldest queued error, usually the cause of the later ones, then empties the queue
    // so that nothing leaks into the next OpenSSL call on this thread.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "no certificate found";
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return buf;
}

// Owns its certificates and frees them at the end. Copying is deleted because two lists with the
// same pointers would free them twice.
struct X509List {
    std::vector<X509*> certs;
    X509List() = default;
    X509List(const X509List&) = delete;
    X509List& operator=(const X509List&) = delete;
    ~X509List() {
        for (X509* c : certs) X509_free(c);
    }
};

// Every certificate of a PEM text; an error when there is none or one is broken.
Status parse_pem_certificates(const std::string& pem, X509List& out) {
    // Errors left over from earlier calls would otherwise be mistaken for a parsing fault by the
    // check after the loop.
    ERR_clear_error();
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return error("out of memory");
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) out.certs.push_back(cert);
    BIO_free(bio);
    unsigned long last = ERR_peek_last_error();
    // The reader returns null both at the end of the text and at a broken block; only the queued
    // error tells them apart. "No start line" is the normal end once something was read: two good
    // blocks give two certificates and success. A damaged second block leaves another reason and
    // refuses the whole text.
    bool clean_end = ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE;
    if (last != 0 && !(clean_end && !out.certs.empty()))
        return error("the extra root certificates could not be read: " + openssl_error_text());
    ERR_clear_error();
    if (out.certs.empty()) return error("the extra root certificates could not be read: no certificate found");
    return ok();
}

// libcurl calls this while it sets up TLS. The roots join the store that is already there rather
// than replacing it. The store takes its own reference to each certificate, so X509List still
// frees its own.
CURLcode add_roots(CURL*, void* ssl_ctx, void* user) {
    auto* roots = static_cast<X509List*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    for (X509* cert : roots->certs) {
        // A root the system already trusts is reported as a duplicate; that is fine.
        if (X509_STORE_add_cert(store, cert) != 1) ERR_clear_error();
    }
    return CURLE_OK;
}

// What on_body needs for one request. curl and on_chunk are borrowed from fetch_for_update and
// must stay valid until the transfer ends. too_large lets that function tell a passed limit from
// another aborted write.
struct Transfer {
    CURL* curl = nullptr;
    std::string body;
    const ChunkCallback* on_chunk = nullptr;
    std::uint64_t max_bytes = 0;
    bool too_large = false;
};

// Returning a count other than n makes libcurl abort the transfer with a write error; both return
// 0 paths rely on that.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // The body never grows past max_bytes, since each chunk passes this test first, so the
    // subtraction cannot wrap as a sum might. With a limit of 100 and 90 bytes held, 10 more fit
    // and 11 are refused.
    if (n > t->max_bytes - t->body.size()) {
        t->too_large = true;
        return 0;
    }
    // Nothing may unwind through libcurl's C frames: a failure aborts the transfer.
    try {
        t->body.append(data, n);
    } catch (const std::exception&) {
        return 0;
    }
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    // Only bytes of a 2xx answer count as progress, so a redirect or error page does not move the
    // figures. The callback may also be empty, as it is for feed requests.
    if (t->on_chunk && *t->on_chunk && status >= 200 && status < 300) {
        curl_off_t length = -1;
        curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        std::optional<std::uint64_t> total;
        // libcurl reports -1 when the server announced no length; the total then stays empty.
        if (length >= 0) total = static_cast<std::uint64_t>(length);
        (*t->on_chunk)(n, total);
    }
    return n;
}

// A missing key and a value that is not a string look the same to the caller: empty.
// read_release_feed refuses an empty url or signature.
std::string opt_text(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// --- Settings and configuration.

namespace {

// The result points into plugin_settings, so it is valid only while that object lives unchanged.
// Null covers both a missing "updater" and one that is not an object.
const nlohmann::ordered_json* updater_object(const nlohmann::ordered_json& plugin_settings) {
    if (!plugin_settings.is_object()) return nullptr;
    auto updater = plugin_settings.find("updater");
    if (updater == plugin_settings.end() || !updater->is_object()) return nullptr;
    return &*updater;
}

}  // namespace

// Keeps the order of the settings, which is the order in which check_feed tries the endpoints.
// Entries that are not strings are dropped without an error.
std::vector<std::string> updater_endpoints(const nlohmann::ordered_json& plugin_settings) {
    std::vector<std::string> out;
    const auto* updater = updater_object(plugin_settings);
    if (updater == nullptr) return out;
    if (auto endpoints = updater->find("endpoints"); endpoints != updater->end() && endpoints->is_array()) {
        for (const auto& e : *endpoints) {
            if (e.is_string()) out.push_back(e.get<std::string>());
        }
    }
    return out;
}

std::string updater_pubkey(const nlohmann::ordered_json& plugin_settings) {
    const auto* updater = updater_object(plugin_settings);
    if (updater == nullptr) return {};
    auto key = updater->find("pubkey");
    return key != updater->end() && key->is_string() ? key->get<std::string>() : std::string();
}

bool updater_require_signed_version(const nlohmann::ordered_json& plugin_settings) {
    const auto* updater = updater_object(plugin_settings);
    if (updater == nullptr) return true;
    auto required = updater->find("requireSignedVersion");
    // Only a literal false switches the requirement off. A missing key, the string "false" or the
    // number 0 all leave it on.
    return !(required != updater->end() && required->is_boolean() && !required->get<bool>());
}

// Builds the options for one run from the settings and the two environment values. An override URL
// replaces the whole endpoint list instead of joining it. Any bad input fails the configuration,
// so no request is made with half of what was asked for.
Result<UpdaterOptions> configure_updater(const std::vector<std::string>& endpoints,
                                         const std::optional<std::string>& url_env,
                                         const std::optional<std::string>& ca_env, const std::string& current) {
    UpdaterOptions options;
    options.endpoints = endpoints;
    if (auto url = usable(url_env)) {
        auto parts = parse_url(*url);
        if (!parts) return error("MW_DESKTOP_UPDATE_URL: " + parts.message());
        if (Status allowed = allowed_update_url(parts->normalized); !allowed) return Error{allowed.message()};
        options.endpoints = {parts->normalized};
    }
    // An unreadable certificate file ends the run instead of being passed over. The text is only
    // loaded here; fetch_for_update parses it for each request.
    if (auto ca = usable(ca_env)) {
        auto pem = read_whole_file(*ca);
        if (!pem) return error("MW_DESKTOP_UPDATE_CA " + *ca + ": " + pem.message());
        options.extra_roots_pem = std::move(*pem);
    }
    options.headers.emplace_back("X-MW-Desktop", current);
    options.timeout = REQUEST_TIMEOUT;
    if (options.endpoints.empty()) return error("no update endpoint is configured");
    // One endpoint that is not allowed refuses the list, even if the others would do.
    for (const auto& endpoint : options.endpoints) {
        if (Status allowed = allowed_update_url(endpoint); !allowed) return Error{allowed.message()};
    }
    return options;
}

// --- The HTTP client of the updater.

Result<UpdateAnswer> fetch_for_update(const UpdateRequest& request, const ChunkCallback& on_chunk) {
    // Checked before any certificate is parsed or libcurl handle made, so the early returns up to
    // here leave nothing to release by hand.
    if (Status allowed = allowed_update_url(request.url); !allowed) return Error{allowed.message()};
    X509List roots;
    if (request.extra_roots_pem) {
        if (Status parsed = parse_pem_certificates(*request.extra_roots_pem, roots); !parsed)
            return Error{parsed.message()};
    }

    curl_ready();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return error("the HTTP client could not start");
    Transfer transfer;
    transfer.curl = curl;
    transfer.on_chunk = &on_chunk;
    transfer.max_bytes = request.max_bytes;
    // Starts as an empty string so that, after a failure, an empty buffer means libcurl wrote no
    // detail and its general text for the code is used. It must outlive the handle that holds its
    // address.
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    // curl_slist_append copies the text, so the temporary may go. The list itself is used during
    // the transfer and is freed only after it.
    for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Narrower than the first request: even a plain http feed on this machine can redirect only to
    // https.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    // Keeps libcurl from using signals for its timeouts, which do not mix with a program of
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeout.count()));
    // Local test feeds are reached directly, even when the environment names a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // An announced length over the limit is refused before the body comes.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
    if (!roots.certs.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_roots);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &roots);
    }

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Must be read before the cleanup, which frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // The limit can trip in two ways: libcurl refuses an announced length, or on_body counts too
    // many bytes. This comes before the general test because the second way would otherwise appear
    // as a mere write error.
    if (transfer.too_large || rc == CURLE_FILESIZE_EXCEEDED)
        return error("request to " + request.url + " failed: the answer is larger than the limit of " +
                     std::to_string(request.max_bytes) + " bytes");
    if (rc != CURLE_OK) {
        std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        return error("request to " + request.url + " failed: " + detail);
    }
    // An HTTP error status is still an answer here; check_feed and download_update judge the
    // status themselves.
    return UpdateAnswer{status, std::move(transfer.body)};
}

UpdateIo system_update_io(std::filesystem::path data_dir) {
    UpdateIo io;
    io.fetch = fetch_for_update;
    // Holds its own copy of data_dir, since it is called long after system_update_io has returned.
    // A successful start is followed by the end of this process, so the caller sees a Status only
    // when the start failed.
    io.start_installer = [data_dir](std::string_view bytes, const std::vector<std::string>& args) -> Status {
        auto started = platform::start_installer(data_dir, bytes, args);
        if (!started) return Error{started.message()};
        platform::end_process(0);
    };
    io.env = platform::env_var;
    return io;
}

// --- The feed, the download and the install.

Result<std::optional<UpdateOffer>> read_release_feed(std::string_view body, const std::string& current,
                                                     std::string_view platform_key) {
    // The last argument turns parse exceptions off; broken JSON comes back as a discarded value,
    // which the next line tests.
    nlohmann::json feed = nlohmann::json::parse(body, nullptr, false);
    if (feed.is_discarded() || !feed.is_object()) return error("the release feed is not a JSON object");
    auto version = feed.find("version");
    if (version == feed.end() || !version->is_string()) return error("the release feed has no version");
    auto offered = SemVer::parse(version->get<std::string>());
    if (!offered) return error("the release feed's version is not usable: " + offered.message());
    auto running = SemVer::parse(current);
    if (!running) return error("this app's version is not usable: " + running.message());
    // An equal or older version is an empty offer, not an error. It returns before "platforms" is
    // looked at, so a feed without an entry for this platform does no harm while the app is up to
    // date.
    if (!(*offered > *running)) return std::optional<UpdateOffer>();

    UpdateOffer offer;
    // Kept exactly as the feed spells it, because verify_installer compares this text with the
    // signed one.
    offer.version = version->get<std::string>();
    if (auto notes = feed.find("notes"); notes != feed.end() && notes->is_string()) offer.notes = notes->get<std::string>();
    if (auto date = feed.find("pub_date"); date != feed.end() && date->is_string()) offer.pub_date = date->get<std::string>();
    auto platforms = feed.find("platforms");
    if (platforms == feed.end() || !platforms->is_object()) return error("the release feed has no platforms");
    auto entry = platforms->find(std::string(platform_key));
    if (entry == platforms->end() || !entry->is_object())
        return error("the release feed offers nothing for " + std::string(platform_key));
    offer.url = opt_text(*entry, "url");
    offer.signature = opt_text(*entry, "signature");
    if (offer.url.empty()) return error("the release feed gives no download URL for " + std::string(platform_key));
    if (offer.signature.empty()) return error("the release feed gives no signature for " + std::string(platform_key));
    return std::optional<UpdateOffer>(std::move(offer));
}

// Tries the endpoints in order. A failed request or a status outside 2xx moves on to the next; a
// 204 or the first other 2xx answer settles the matter, even if its body proves unusable. With two
// endpoints, a 500 from the first and a 204 from the second mean no update. When all fail, the
// last error is reported.
Result<std::optional<UpdateOffer>> check_feed(const UpdaterOptions& options, const std::string& current,
                                              const UpdateIo& io) {
    std::string last_error = "no update endpoint is configured";
    for (const auto& endpoint : options.endpoints) {
        auto answer = io.fetch(
            UpdateRequest{endpoint, options.headers, options.extra_roots_pem, options.timeout, MAX_FEED_BYTES}, {});
        if (!answer) {
            last_error = answer.message();
            continue;
        }
        if (answer->status == 204) return std::optional<UpdateOffer>();
        if (answer->status < 200 || answer->status >= 300) {
            last_error = "the release feed answered " + std::to_string(answer->status);
            continue;
        }
        return read_release_feed(answer->body, current, UPDATE_PLATFORM_KEY);
    }
    return error(last_error);
}

namespace {

// The signature must hold, and, when the trust asks for it, its trusted
// comment (covered by the signature) must name the offered version: a
// genuine older installer offered under a newer version is refused, so a
// feed cannot roll the app back.
Status verify_installer(const UpdateOffer& offer, std::string_view bytes, const UpdateTrust& trust) {
    auto key = decode_minisign_public_key(trust.pubkey);
    if (!key) return error("the update key is not usable: " + key.message());
    auto signature = decode_minisign_signature(offer.signature);
    if (!signature) return Error{signature.message()};
    // The trusted comment is read further down only because this has passed; before that, its
    // version claim would mean nothing.
    if (Status verified = minisign_verify(*key, *signature, bytes); !verified) return verified;
    if (!trust.require_signed_version) return ok();
    auto version = signed_version(signature->trusted_comment);
    if (!version) return Error{version.message()};
    // Compared as text, not as versions: a signed "v1.4.0" does not match an offered "1.4.0".
    if (*version != offer.version)
        return error("the installer's signature names version " + *version + ", not " + offer.version);
    return ok();
}

}  // namespace

// Splits the comment at spaces and tabs and looks for one "version:" field: "timestamp:1
// version:1.4.0" gives "1.4.0". Doubled separators make empty fields, which are skipped. A second
// version field is refused even if it repeats the first, so the answer is never a matter of order.
Result<std::string> signed_version(std::string_view trusted_comment) {
    std::optional<std::string_view> found;
    while (!trusted_comment.empty()) {
        const auto end = trusted_comment.find_first_of(" \t");
        const std::string_view field = trusted_comment.substr(0, end);
        // The last field has no separator after it. Without the separate case, npos + 1 would wrap
        // to 0, nothing would be removed and the loop would not end.
        trusted_comment.remove_prefix(end == std::string_view::npos ? trusted_comment.size() : end + 1);
        if (!field.starts_with("version:")) continue;
        if (found) return error("the signature's trusted comment names more than one version");
        // Skips the 8 characters of "version:". An empty rest is kept here and refused after the
        // loop.
        found = field.substr(8);
    }
    if (!found || found->empty()) return error("the signature's trusted comment names no version");
    return std::string(*found);
}

// Holds the whole installer in memory and returns it only when its signature has been verified.
// on_chunk reports progress during the transfer, before anything has been checked.
Result<std::string> download_update(const UpdaterOptions& options, const UpdateOffer& offer, const UpdateTrust& trust,
                                    const UpdateIo& io, const ChunkCallback& on_chunk) {
    auto answer = io.fetch(
        UpdateRequest{offer.url, options.headers, options.extra_roots_pem, options.timeout, MAX_INSTALLER_BYTES},
        on_chunk);
    if (!answer) return Error{answer.message()};
    if (answer->status < 200 || answer->status >= 300)
        return error("the download answered " + std::to_string(answer->status));
    // Nothing is done with the bytes before their signature holds.
    if (Status verified = verify_installer(offer, answer->body, trust); !verified) return Error{verified.message()};
    return std::move(answer->body);
}

Status install_update(const UpdateOffer& offer, std::string_view bytes, const UpdateTrust& trust, const UpdateIo& io) {
    // Repeated here although download_update checked the same bytes, so that whatever a caller
    // passes in, nothing unverified reaches start_installer.
    if (Status verified = verify_installer(offer, bytes, trust); !verified) return verified;
    // The installer is a self-extracting archive: its own options come first,
    // and it hands the install script only what follows "--".
    std::vector<std::string> args{"--", "--passive"};
    if (offer.relaunch) args.emplace_back("--relaunch");
    return io.start_installer(bytes, args);
}

// --- The record.

UpdateState::UpdateState(UpdateConfig config)
    : config_(std::move(config)), log_path_(config_.data_dir / "update.log") {}

std::shared_ptr<UpdateState> make_update_state(UpdateConfig config) {
    return std::make_shared<UpdateState>(std::move(config));
}

std::shared_ptr<UpdateState> update_state_new(std::string current_version, std::filesystem::path data_dir,
                                              const nlohmann::ordered_json& plugin_settings) {
    UpdateConfig config;
    config.current = std::move(current_version);
    // Must come before the next line: data_dir is copied here and moved away there.
    config.io = system_update_io(data_dir);
    config.data_dir = std::move(data_dir);
    config.endpoints = updater_endpoints(plugin_settings);
    config.pubkey = updater_pubkey(plugin_settings);
    config.require_signed_version = updater_require_signed_version(plugin_settings);
    // Only the exact text "1" turns automatic installation on.
    config.auto_install = platform::env_var("MW_DESKTOP_UPDATE_AUTO") == std::optional<std::string>("1");
    return make_update_state(std::move(config));
}

std::shared_ptr<UpdateControl> as_update_control(const std::shared_ptr<UpdateState>& state) { return state; }

// One lock spans all the fields, so the reader gets a picture of a single moment. Values not known
// yet appear as null rather than being left out.
nlohmann::json UpdateState::status() {
    auto text_or_null = [](const std::optional<std::string>& v) { return v ? nlohmann::json(*v) : nlohmann::json(); };
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::object();
    out["current"] = config_.current;
    out["deferred"] = deferred_;
    out["downloaded"] = downloaded_;
    out["error"] = text_or_null(error_);
    out["notes"] = text_or_null(notes_);
    out["state"] = state_;
    out["total"] = total_ ? nlohmann::json(*total_) : nlohmann::json();
    out["version"] = text_or_null(version_);
    return out;
}

// Reads and empties the slot under one lock. If install() and the exit path come at the same time,
// one gets the installer and the other gets nothing.
std::optional<UpdateState::Pending> UpdateState::take_pending() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, std::nullopt);
}

// Once taken, the installer is not put back, even when the start fails; a later check finds the
// slot empty and downloads again. The lock is not held while the installer is verified and
// started, so status() stays responsive.
Status UpdateState::install() {
    auto pending = take_pending();
    if (!pending) return error("no update is ready");
    update_log(*this, "installing " + pending->offer.version + " and restarting");
    Status installed = install_update(pending->offer, pending->bytes, trust(), config_.io);
    if (installed) return installed;  // only a stand-in installer comes back
    {
        std::lock_guard lock(mutex_);
        state_ = "error";
        error_ = "The update could not be installed: " + installed.message();
    }
    return installed;
}

// Only records the choice for status(). The installation itself happens because the bytes stay in
// pending_ until install_on_exit_of takes them.
void UpdateState::later() {
    bool waiting;
    {
        std::lock_guard lock(mutex_);
        deferred_ = true;
        waiting = pending_.has_value();
    }
    if (waiting) update_log(*this, "later: will install when the app closes");
}

// Writes to stderr and appends a line such as "1700000000 up to date" to the log file, the number
// being seconds since 1970. Failures are swallowed, so a full disk or missing folder cannot stop
// an update. It does not take mutex_.
void update_log(const UpdateState& state, const std::string& message) {
    auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    if (since_epoch < 0) since_epoch = 0;

    std::string err_line = "[mw-desktop] update: " + message + "\n";
    std::fwrite(err_line.data(), 1, err_line.size(), stderr);
    std::fflush(stderr);

    std::error_code ec;
    std::filesystem::create_directories(state.log_path().parent_path(), ec);
    // O_APPEND places each write at the current end of the file, so earlier lines are not
    // overwritten.
    int fd = ::open(state.log_path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string line = std::to_string(since_epoch) + " " + message + "\n";
    std::string_view rest = line;
    // write may accept only part of the line; the loop sends the rest, repeats after a signal and
    // gives up on any other failure.
    while (!rest.empty()) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

// --- The run, the schedule and the install on exit.

void check_for_update(const std::shared_ptr<UpdateState>& state) {
    UpdateState& s = *state;
    {
        std::lock_guard lock(s.mutex_);
        // While an installer is waiting, the state is left alone, so a routine check does not hide
        // that something can be installed.
        if (!s.pending_) s.state_ = "checking";
    }

    // With an installer waiting, the failure goes to the log alone and the status keeps showing
    // what is ready.
    auto fail = [&s](const std::string& text) {
        update_log(s, "check failed: " + text);
        std::lock_guard lock(s.mutex_);
        if (!s.pending_) {
            s.state_ = "error";
            s.error_ = text;
        }
    };
    auto nothing_new = [&s] {
        std::lock_guard lock(s.mutex_);
        if (!s.pending_) {
            s.state_ = "idle";
            s.error_.reset();
        }
    };

    const UpdateIo& io = s.io();
    auto options = configure_updater(s.endpoints(), io.env("MW_DESKTOP_UPDATE_URL"), io.env("MW_DESKTOP_UPDATE_CA"),
                                     s.current());
    if (!options) return fail(options.message());

    update_log(s, "checking (this is " + s.current() + ")");
    auto offered = check_feed(*options, s.current(), io);
    if (!offered) return fail(offered.message());
    // Two layers: the Result says whether the check worked, the optional inside whether it found
    // something newer.
    if (!*offered) {
        update_log(s, "up to date");
        return nothing_new();
    }
    UpdateOffer offer = std::move(**offered);
    bool already_waiting;
    {
        std::lock_guard lock(s.mutex_);
        // The same version is not downloaded again. A different one goes on, and the old installer
        // stays available until the new one has been verified.
        already_waiting = s.pending_ && s.pending_->offer.version == offer.version;
    }
    if (already_waiting) return nothing_new();

    update_log(s, offer.version + " is available (" + offer.url + "); downloading");
    {
        // From here version_ describes the new offer while pending_ may still hold an older
        // installer, which install() would take if called during the download.
        std::lock_guard lock(s.mutex_);
        s.state_ = "downloading";
        s.version_ = offer.version;
        s.notes_ = offer.notes;
        s.downloaded_ = 0;
        s.total_.reset();
        s.error_.reset();
    }
    auto bytes = download_update(*options, offer, s.trust(), io,
                                 [&s](std::uint64_t chunk, std::optional<std::uint64_t> total) {
                                     // Runs on this thread during the transfer, while status() may
                                     // read from another. It takes mutex_ itself, so
                                     // download_update must be called without holding it.
                                     std::lock_guard lock(s.mutex_);
                                     s.downloaded_ += chunk;
                                     s.total_ = total;
                                 });
    if (!bytes) {
        {
            std::lock_guard lock(s.mutex_);
            // fail() does not touch the state when an installer is waiting, so without this step
            // it would stay at "downloading".
            if (s.pending_) {
                s.state_ = "ready";
                s.version_ = s.pending_->offer.version;
            }
        }
        return fail(offer.version + " refused: " + bytes.message());
    }

    // Copied because offer is moved into pending_ below and the log line still needs the version.
    const std::string version = offer.version;
    {
        std::lock_guard lock(s.mutex_);
        s.state_ = "ready";
        // An earlier "later" applied to the previous installer, not to this one.
        s.deferred_ = false;
        s.pending_ = UpdateState::Pending{std::move(offer), std::move(*bytes)};
    }
    update_log(s, version + " downloaded and its signature verified; ready to install");
    if (s.auto_install()) {
        update_log(s, "MW_DESKTOP_UPDATE_AUTO=1: installing now");
        // With the system's UpdateIo a successful install ends the process, so going on from here
        // normally means it failed.
        if (Status installed = s.install(); !installed) update_log(s, "not installed: " + installed.message());
    }
}

// sleep decides how long the loop lives: it returns false to stop, before the first check or
// between two. start_update_thread passes one that never stops it.
void update_loop(const std::shared_ptr<UpdateState>& state, const std::function<bool(std::chrono::seconds)>& sleep) {
    if (!sleep(FIRST_RUN_DELAY)) return;
    while (true) {
        check_for_update(state);
        if (!sleep(RUN_PERIOD)) return;
    }
}

void start_update_thread(const std::shared_ptr<UpdateState>& state) {
    // A thread that cannot start means no update runs in this process.
    (void)platform::start_thread({"app-update", 0, true}, [state] {
        // Runs once, before the first delay, so its file work stays off the thread that started
        // this one. The captured pointer keeps the state alive as long as the loop runs.
        platform::remove_old_installers(state->data_dir(), OLD_INSTALLER_AGE);
        update_loop(state, [](std::chrono::seconds d) {
            std::this_thread::sleep_for(d);
            return true;
        });
    });
}

// Returns at once and installs from a thread of its own, because a successful install ends the
// process. A thread that cannot start is fatal here, unlike in start_update_thread, where updates
// simply do not run.
void spawn_update_install(std::shared_ptr<UpdateControl> control) {
    auto started = platform::start_thread({"", 0, true}, [control = std::move(control)]() mutable {
        // Time for the page to receive its answer before the app goes away.
        std::this_thread::sleep_for(INSTALL_DELAY);
        if (Status installed = control->install(); !installed) {
            std::string line = "[mw-desktop] update not installed: " + installed.message() + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        }
        control.reset();
    });
    if (!started) platform::fatal("failed to spawn thread: " + started.message());
}

// Installs whatever is waiting, whether or not later() was called. It calls install_update
// directly because the offer has to be changed first.
void install_on_exit_of(const std::shared_ptr<UpdateState>& state) {
    auto pending = state->take_pending();
    if (!pending) return;
    update_log(*state, "installing " + pending->offer.version + " as the app closes");
    pending->offer.relaunch = false;  // the player closed the app
    Status installed = install_update(pending->offer, pending->bytes, state->trust(), state->io());
    if (!installed) update_log(*state, "not installed: " + installed.message());
}

void install_on_exit(platform::RunEvent event) {
    if (event != platform::RunEvent::Exit) return;
    // Without a stored state there is nothing to install, and the exit goes on.
    if (auto state = UPDATES.get()) install_on_exit_of(state);
}

// --- Whether updates run.

bool updates_enabled_from(const std::optional<std::string>& updates_env,
                          const std::optional<std::filesystem::path>& executable_folder) {
    // The environment decides first, in both directions. Any other value, such as "true", is
    // ignored and the mark in the program's folder decides.
    if (updates_env == std::optional<std::string>("0")) return false;
    if (updates_env == std::optional<std::string>("1")) return true;
    if (!executable_folder || executable_folder->empty()) return false;
    std::error_code ec;
    // Looks at the entry itself without following a link, so a mark that is a dangling link still
    // counts. An error while looking counts as not installed.
    auto st = std::filesystem::symlink_status(*executable_folder / INSTALLED_MARK, ec);
    return !ec && st.type() != std::filesystem::file_type::not_found;
}

bool updates_enabled() {
    std::optional<std::filesystem::path> folder;
    // If the folder cannot be found it stays empty, and updates then run only when the environment
    // says "1".
    if (auto f = platform::executable_folder()) folder = *f;
    return updates_enabled_from(platform::env_var("MW_DESKTOP_UPDATES"), folder);
}

}  // namespace mw
