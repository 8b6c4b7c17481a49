#include "auth.hpp"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "content_coding.hpp"
#include "platform/credentials.hpp"
#include "platform/loopback.hpp"
#include "strict_json.hpp"
#include "text.hpp"

namespace mw {

// ============================================================================
// HTTP client
// ============================================================================

namespace {

constexpr const char* PRODUCT_NAME = "Menhirwarden";
constexpr long CONNECT_TIMEOUT_MS = 10'000;
// Without a time-out of its own a call gives up after this long without data.
constexpr long STALL_TIMEOUT_S = 30;
// Idle handles kept for reuse, in all; each keeps at most one connection.
// Many may belong to one server: the page asks it dozens of things at once,
// and a call that finds no idle connection pays for a new one.
constexpr std::size_t MAX_IDLE_HANDLES = 100;

// The version set by init_agent. Function-local so that it can be set from
// any static initialiser, whatever the order of translation units.
struct VersionSlot {
    std::mutex mutex;
    std::string version;
};
VersionSlot& version_slot() {
    static VersionSlot slot;
    return slot;
}

// The one shared client agent. Connections are reused through a pool of easy
// handles, each holding its own single-connection cache: libcurl's shared
// connection cache is not safe between concurrent threads, while its shared
// DNS and TLS-session caches are, given the locks below.
class Agent {
public:
    explicit Agent(std::string version)
        : version_(std::move(version)), user_agent_(std::string(PRODUCT_NAME) + "-Desktop/" + version_) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl_share_init();
        if (share_) {
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Agent::lock);
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Agent::unlock);
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }

    const std::string& version() const { return version_; }
    const std::string& user_agent() const { return user_agent_; }
    CURLSH* share() const { return share_; }

    // An idle handle, preferably one that last spoke to `origin`; a new one
    // when none is idle.
    CURL* take(const std::string& origin) {
        {
            std::lock_guard<std::mutex> guard(pool_mutex_);
            auto it = std::find_if(idle_.rbegin(), idle_.rend(), [&](const auto& e) { return e.first == origin; });
            if (it == idle_.rend() && !idle_.empty()) it = idle_.rbegin();
            if (it != idle_.rend()) {
                CURL* handle = it->second;
                idle_.erase(std::next(it).base());
                return handle;
            }
        }
        return curl_easy_init();
    }

    void give_back(const std::string& origin, CURL* handle) {
        {
            std::lock_guard<std::mutex> guard(pool_mutex_);
            if (idle_.size() < MAX_IDLE_HANDLES) {
                idle_.emplace_back(origin, handle);
                return;
            }
        }
        curl_easy_cleanup(handle);
    }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<Agent*>(self)->locks_[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<Agent*>(self)->locks_[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].unlock();
    }

    std::string version_;
    std::string user_agent_;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    std::mutex pool_mutex_;
    std::vector<std::pair<std::string, CURL*>> idle_;
};

// AGENT: filled by the first call, never replaced. The agent lives until the
// process ends; it is never destroyed, so no call can outlive it.
Agent& the_agent() {
    static Agent* agent = [] {
        VersionSlot& slot = version_slot();
        std::lock_guard<std::mutex> guard(slot.mutex);
        return new Agent(slot.version.empty() ? std::string("unknown") : slot.version);
    }();
    return *agent;
}


bool is_token_char(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool has_header(const HeaderPairs& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals_ascii(h.first, name); });
}

// The scheme and authority of a URL, to pair calls with idle connections.
std::string origin_of(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto end = url.find_first_of("/?#", scheme + 3);
    return ascii_lower(url.substr(0, end));
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool visible_value(std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == '\t' || (c >= 0x20 && c <= 0x7E);
    });
}

struct Exchange {
    CURL* handle = nullptr;
    std::vector<std::pair<std::string, std::string>> lines;  // name as sent, raw value
    bool head_done = false;
    std::string body;
    bool too_large = false;
    bool reserved = false;
    std::unique_ptr<ContentDecoder> decoder;  // made at the first body byte
    std::optional<std::string> coding_error;
};

// The answer's content coding, from its Content-Encoding lines.
Result<ContentCoding> answer_coding(const Exchange& ex) {
    std::vector<std::string> values;
    for (const auto& [name, raw] : ex.lines) {
        if (iequals_ascii(name, "content-encoding")) values.push_back(raw);
    }
    return content_coding_of(values);
}

// Whether the body, if coded, reached the end of its coded stream; a coded
// answer without a single body byte has not.
bool coded_body_complete(const Exchange& ex) {
    if (ex.decoder) return ex.decoder->finished();
    auto coding = answer_coding(ex);
    return !coding || *coding == ContentCoding::Identity;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const size_t total = size * count;
    std::string_view line(data, total);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        // A new head (after an interim 1xx answer) replaces what came before.
        ex->lines.clear();
        ex->head_done = false;
    } else if (line.empty()) {
        ex->head_done = true;
    } else if (!ex->head_done && line.front() != ' ' && line.front() != '\t') {
        // Trailer lines after the body and folded continuation lines are not
        // header lines of the answer.
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            ex->lines.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
        }
    }
    return total;
}

// The announced length is only a hint: memory is reserved for at most this
// much before the bytes arrive, so a server cannot make many threads claim
// the whole body limit each at once.
constexpr std::uint64_t MAX_EARLY_RESERVE = 4u * 1024 * 1024;

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const size_t total = size * count;
    // Nothing may unwind through libcurl's C frames: a failure aborts the transfer.
    try {
        if (!ex->reserved) {
            ex->reserved = true;
            curl_off_t length = -1;
            if (curl_easy_getinfo(ex->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
                ex->body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(length, MAX_EARLY_RESERVE)));
            }
        }
        if (!ex->decoder) {
            auto coding = answer_coding(*ex);
            if (!coding) {
                ex->coding_error = coding.message();
                return 0;
            }
            ex->decoder = std::make_unique<ContentDecoder>(*coding);
        }
        // The limit holds for the decoded body, so a small coded answer cannot
        // grow past it either.
        Status decoded = ex->decoder->push(std::string_view(data, total), [ex](std::string_view piece) {
            if (piece.size() > MAX_REPLY_BODY - ex->body.size()) {
                ex->too_large = true;
                return false;
            }
            ex->body.append(piece);
            return true;
        });
        if (!decoded) {
            if (!ex->too_large) ex->coding_error = decoded.message();
            return 0;
        }
        return total;
    } catch (const std::exception&) {
        return 0;
    }
}

HeaderPairs reply_headers(const std::vector<std::pair<std::string, std::string>>& lines) {
    // Each name is lowered once; every line then looks back for the first
    // line of its name among the lowered names.
    std::vector<std::string> keys;
    keys.reserve(lines.size());
    for (const auto& line : lines) keys.push_back(ascii_lower(line.first));
    HeaderPairs out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t first = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), keys[i]) - keys.begin());
        const std::string_view value = trim_blanks(lines[first].second);
        if (!visible_value(value)) continue;
        out.emplace_back(keys[i], std::string(value));
    }
    return out;
}

struct SlistGuard {
    curl_slist* list = nullptr;
    ~SlistGuard() { curl_slist_free_all(list); }
    bool add(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
        return true;
    }
};

}  // namespace

void init_agent(std::string app_version) {
    VersionSlot& slot = version_slot();
    std::lock_guard<std::mutex> guard(slot.mutex);
    slot.version = std::move(app_version);
}

Result<ServerReply> call_server(std::string_view method, const std::string& url, const HeaderPairs& headers,
                                const std::optional<std::string>& body, std::chrono::milliseconds timeout) {
    // The token and other server texts travel in headers: a line break or
    // NUL in one would split the request, so such a header is never sent.
    for (const auto& [name, value] : headers) {
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(c); })) {
            return error("refused to send a header with an invalid name");
        }
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return error("refused to send the header " + name + ": its value holds a line break or NUL");
        }
    }
    if (method.empty() || !std::all_of(method.begin(), method.end(), [](char c) { return is_token_char(c); })) {
        return error("refused to send a request with an invalid method");
    }

    Agent& agent = the_agent();
    const std::string origin = origin_of(url);
    CURL* handle = agent.take(origin);
    if (!handle) return error("the HTTP client could not be started");
    curl_easy_reset(handle);

    SlistGuard request_headers;
    bool listed = request_headers.add("X-MW-Desktop: " + agent.version());
    for (const auto& [name, value] : headers) {
        // "Name;" is how the client is told to send a header with an empty value.
        listed = listed && request_headers.add(value.empty() ? name + ";" : name + ": " + value);
    }
    // Headers the client would add of its own accord and that this program
    // does not send: a form Content-Type for bodies, Expect, Accept.
    if (body && !has_header(headers, "content-type")) listed = listed && request_headers.add("Content-Type:");
    if (!has_header(headers, "expect")) listed = listed && request_headers.add("Expect:");
    if (!has_header(headers, "accept")) listed = listed && request_headers.add("Accept:");
    // gzip is asked for only when the caller asks for no encoding and no
    // range; a gzip answer is decoded in every case.
    if (!has_header(headers, "accept-encoding") && has_header(headers, "range")) {
        listed = listed && request_headers.add("Accept-Encoding:");
    }
    if (!listed) {
        agent.give_back(origin, handle);
        return error("out of memory building the request");
    }

    Exchange ex;
    ex.handle = handle;
    char error_buffer[CURL_ERROR_SIZE] = {0};
    const std::string method_text(method);

    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SHARE, agent.share());
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.user_agent().c_str());
    curl_easy_setopt(handle, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
    // The coding is undone by on_body, which also knows when a coded stream
    // stops short.
    curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, request_headers.list);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &ex);
    if (timeout.count() > 0) {
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(CONNECT_TIMEOUT_MS, timeout.count()));
    } else {
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, CONNECT_TIMEOUT_MS);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, STALL_TIMEOUT_S);
    }

    if (!body && method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (!body && method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method_text.c_str());
        if (body) {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
        }
    }

    const CURLcode rc = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // The list is freed on return; the handle must not keep pointing at it.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    agent.give_back(origin, handle);

    if (ex.too_large) return error("response too large");
    if (ex.coding_error) return error(*ex.coding_error);
    if (rc != CURLE_OK) return error(error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(rc)));
    // A coded body that ends before its stream does was cut short, even when
    // the transfer itself looked complete.
    const bool has_body = method != "HEAD" && status >= 200 && status != 204 && status != 304;
    if (has_body && !coded_body_complete(ex)) return error("the answer's body ends before its coded stream does");

    ServerReply reply;
    reply.status = static_cast<std::uint16_t>(status);
    reply.headers = reply_headers(ex.lines);
    reply.body = std::move(ex.body);
    return reply;
}

std::optional<std::string> reply_header(const ServerReply& reply, std::string_view name) {
    for (const auto& [key, value] : reply.headers) {
        if (iequals_ascii(key, name)) return value;
    }
    return std::nullopt;
}

std::string not_reachable_text(std::string_view error_text) {
    return "The game server is not reachable (" + std::string(error_text) + ").";
}

std::string not_understood_text() { return "The server's answer was not understood."; }

// ============================================================================
// Records read from the game server and the stored session
// ============================================================================

Result<Reply> parse_reply(std::string_view body) {
    static const std::vector<json::FieldSpec> fields = {
        {"token", json::FieldKind::String},
        {"expiresAt", json::FieldKind::UInt64},
        {"name", json::FieldKind::String},
    };
    auto values = json::read_record(body, fields);
    if (!values) return Error{values.message()};
    auto& v = *values;
    return Reply{std::get<std::string>(std::move(v[0])), std::get<std::uint64_t>(v[1]),
                 std::get<std::string>(std::move(v[2]))};
}

Result<WsTicket> parse_ws_ticket(std::string_view body) {
    static const std::vector<json::FieldSpec> fields = {{"ticket", json::FieldKind::String}};
    auto values = json::read_record(body, fields);
    if (!values) return Error{values.message()};
    return WsTicket{std::get<std::string>(std::move((*values)[0]))};
}

std::string token_json(const Token& token) {
    std::string out = "{\"token\":" + json::quote(token.token);
    out += ",\"expiresAt\":" + std::to_string(token.expires_at);
    out += ",\"name\":" + json::quote(token.name);
    out += ",\"server\":" + json::quote(token.server);
    out += '}';
    return out;
}

Result<Token> parse_token(std::string_view text) {
    static const std::vector<json::FieldSpec> fields = {
        {"token", json::FieldKind::String},
        {"expiresAt", json::FieldKind::UInt64},
        {"name", json::FieldKind::String},
        {"server", json::FieldKind::String},
    };
    auto values = json::read_record(text, fields);
    if (!values) return Error{values.message()};
    auto& v = *values;
    return Token{std::get<std::string>(std::move(v[0])), std::get<std::uint64_t>(v[1]),
                 std::get<std::string>(std::move(v[2])), std::get<std::string>(std::move(v[3]))};
}

std::optional<Token> session_from_stored(std::string_view stored, const std::string& server_url,
                                         std::uint64_t now_ms) {
    auto token = parse_token(stored);
    if (!token) return std::nullopt;
    if (token->server != server_url) return std::nullopt;
    if (token->expires_at <= now_ms) return std::nullopt;
    return std::move(token).value();
}

std::uint64_t now_millis() {
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return since_epoch.count() < 0 ? 0 : static_cast<std::uint64_t>(since_epoch.count());
}

namespace {

// UTF-16 code units of a UTF-8 text (four-byte sequences take two).
std::size_t utf16_units(std::string_view utf8) {
    std::size_t units = 0;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80) ++units;  // one per sequence start
        if (c >= 0xF0) ++units;           // and one more for a surrogate pair
    }
    return units;
}

std::optional<platform::CredentialEntry> credential_entry() {
    auto entry = platform::credential_entry(CREDENTIAL_SERVICE, CREDENTIAL_USER);
    if (!entry) return std::nullopt;
    return std::move(entry).value();
}

void remove_legacy_file(const std::filesystem::path& session_file) {
    std::error_code ignored;
    std::filesystem::remove(session_file, ignored);
}

}  // namespace

std::filesystem::path session_file_path(const std::filesystem::path& data_dir) { return data_dir / "session.json"; }

std::optional<Token> load_session(const std::filesystem::path&, const std::string& server_url) {
    auto entry = credential_entry();
    if (!entry) return std::nullopt;
    auto stored = entry->read();
    if (!stored || !*stored) return std::nullopt;
    return session_from_stored(**stored, server_url, now_millis());
}

Status save_session(const std::filesystem::path&, const Token& token) {
    const std::string text = token_json(token);
    auto entry = credential_entry();
    if (!entry) return error("no credential store");
    const std::size_t units = utf16_units(text);
    if (units > MAX_STORED_UTF16_UNITS) {
        return error("the session is too long to store: " + std::to_string(units * 2) +
                     " bytes as UTF-16, more than the limit of " + std::to_string(MAX_STORED_UTF16_UNITS * 2));
    }
    return entry->write(text, std::string(PRODUCT_NAME) + " desktop session");
}

void delete_session(const std::filesystem::path& session_file) {
    if (auto entry = credential_entry()) (void)entry->remove();
    remove_legacy_file(session_file);
}

void delete_session_holding(const std::filesystem::path& session_file, const std::string& token_text) {
    if (auto entry = credential_entry()) {
        auto stored = entry->read();
        if (stored && *stored) {
            auto token = parse_token(**stored);
            if (token && token->token == token_text) (void)entry->remove();
        }
    }
    remove_legacy_file(session_file);
}

// ============================================================================
// Sign-in through the system browser
// ============================================================================

const std::string SIGNED_IN_PAGE =
    "<!doctype html><meta charset=utf-8><title>Menhirwarden</title><style>body{font:16px "
    "system-ui,sans-serif;background:#121923;color:#e6f4ff;display:grid;place-items:center;min-height:90vh}main{"
    "text-align:center}</style><main><h1>Signed in</h1><p>You can close this tab and go back to "
    "Menhirwarden.</p></main>";

const std::string NOT_FINISHED_PAGE =
    "<!doctype html><meta charset=utf-8><title>Menhirwarden</title><style>body{font:16px "
    "system-ui,sans-serif;background:#121923;color:#e6f4ff;display:grid;place-items:center;min-height:90vh}main{"
    "text-align:center}</style><main><h1>Sign-in not finished</h1><p>Close this tab and try again from "
    "Menhirwarden.</p></main>";

std::string base64url(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        if (rest == 2) out += alphabet[(n >> 6) & 63];
    }
    return out;
}

std::string pkce_challenge(std::string_view verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    return base64url(std::string_view(reinterpret_cast<const char*>(digest), length));
}

Pkce make_pkce() {
    unsigned char random[32];
    if (RAND_bytes(random, sizeof random) != 1) throw std::runtime_error("no secure random source");
    Pkce pkce;
    pkce.verifier = base64url(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
    pkce.challenge = pkce_challenge(pkce.verifier);
    return pkce;
}

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
    while (true) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const auto eq = piece.find('=');
        if (eq != std::string_view::npos && piece.substr(0, eq) == name) return std::string(piece.substr(eq + 1));
        if (amp == std::string_view::npos) return std::nullopt;
        query.remove_prefix(amp + 1);
    }
}

std::optional<std::string> captured_query(std::string_view method, std::string_view target) {
    if (method != "GET") return std::nullopt;
    const auto q = target.find('?');
    if (target.substr(0, q) != "/captured") return std::nullopt;
    return q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));
}

platform::LoopbackAnswer loopback_page(int status, std::string_view body) {
    // The listener adds Content-Length and "Connection: close".
    return platform::LoopbackAnswer{status,
                                    {{"Content-Type", "text/html; charset=utf-8"},
                                     {"Cache-Control", "no-store"},
                                     {"Referrer-Policy", "no-referrer"}},
                                    std::string(body),
                                    {}};
}

std::string token_exchange_body(std::string_view code, std::string_view verifier) {
    return "{\"code\":" + json::quote(code) + ",\"verifier\":" + json::quote(verifier) + "}";
}

namespace {

// Browser requests answered side by side.
constexpr std::size_t BROWSER_WORKERS = 4;

// Where the browser's "GET /captured" is handed from the listener's workers
// to the waiting sign-in.
struct BrowserWait {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<std::string> query;
    std::atomic<bool> claimed{false};
};

// The listener's answer to one request. Connections are read side by side
// and a worker takes only a request that has come whole, so a silent, slow or
// hostile connection never holds up the browser; only the first
// "GET /captured" gets its page and ends the wait, once that page is sent.
std::optional<platform::LoopbackAnswer> answer_browser(BrowserWait& wait, const platform::LoopbackRequest& request) {
    // A request line that is not UTF-8 is dropped without an answer.
    if (!is_valid_utf8(request.method) || !is_valid_utf8(request.target)) return std::nullopt;
    auto query = captured_query(request.method, request.target);
    if (!query || wait.claimed.exchange(true)) return loopback_page(404, "");
    platform::LoopbackAnswer page =
        loopback_page(200, query_value(*query, "code") ? SIGNED_IN_PAGE : NOT_FINISHED_PAGE);
    page.on_done = [&wait, query = std::move(*query)]() mutable {
        std::lock_guard<std::mutex> lock(wait.mutex);
        wait.query = std::move(query);
        wait.arrived.notify_all();
    };
    return page;
}

Result<Token> run_sign_in(const std::string& server_url, const Opener& opener, const SignInTimes& times) {
    Pkce pkce;
    std::string query;
    {
        // Declared before the listener, so that it outlives the listener's workers.
        BrowserWait wait;
        platform::LoopbackOptions options;
        options.head_deadline = times.connection;
        options.max_head_bytes = MAX_BROWSER_REQUEST_BYTES;
        options.workers = BROWSER_WORKERS;
        auto listener = platform::LoopbackServer::start(
            options, [&wait](const platform::LoopbackRequest& request) { return answer_browser(wait, request); });
        if (!listener) return error("Could not listen for the sign-in: " + listener.message());

        pkce = make_pkce();
        const std::string start_url = server_url + "/auth/desktop/start?port=" + std::to_string((*listener)->port()) +
                                      "&challenge=" + pkce.challenge;
        if (auto opened = opener(start_url); !opened) return Error{opened.message()};

        std::unique_lock<std::mutex> lock(wait.mutex);
        if (!wait.arrived.wait_for(lock, times.wait, [&wait] { return wait.query.has_value(); })) {
            return error("Sign-in timed out. Try again.");
        }
        query = std::move(*wait.query);
    }  // the listener is closed before the exchange

    if (auto failure = query_value(query, "error")) {
        return error(*failure == "cancelled" ? "Discord sign-in was cancelled." : "Discord sign-in did not complete.");
    }
    auto code = query_value(query, "code");
    if (!code) return error("Discord sign-in did not complete.");

    auto reply = call_server("POST", server_url + "/auth/desktop/token", {{"Content-Type", "application/json"}},
                             token_exchange_body(*code, pkce.verifier), std::chrono::seconds(20));
    if (!reply) return error(not_reachable_text(reply.message()));
    if (reply->status != 200) return error("Sign-in refused by the server (" + std::to_string(reply->status) + ").");
    auto parsed = parse_reply(reply->body);
    if (!parsed) return error(not_understood_text());
    // The token goes out in an Authorization header on every later call; one
    // holding control bytes (CR, LF, NUL, …) could never be sent, or would
    // split the request, so it is neither kept nor stored.
    const bool control = std::any_of(parsed->token.begin(), parsed->token.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
    if (control) return error("Sign-in failed: the server sent a token with control characters, which cannot be used.");
    return Token{std::move(parsed->token), parsed->expires_at, std::move(parsed->name), server_url};
}

}  // namespace

Result<Token> sign_in(const std::string& server_url, const Opener& opener) {
    return sign_in(server_url, opener, SignInTimes{});
}

Result<Token> sign_in(const std::string& server_url, const Opener& opener, const SignInTimes& times) {
    // The caller clears its one-sign-in-at-a-time flag when this returns, so
    // nothing may escape as an exception.
    try {
        return run_sign_in(server_url, opener, times);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[mw-desktop] auth: sign-in failed: %s\n", e.what());
        return error("Discord sign-in did not complete.");
    } catch (...) {
        std::fprintf(stderr, "[mw-desktop] auth: sign-in failed\n");
        return error("Discord sign-in did not complete.");
    }
}

}  // namespace mw
