// The art cache against a real local game server: index refresh and its
// states, the prefetch, serving art on demand, and the art route.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "art.hpp"
#include "handler.hpp"
#include "support/art_fixture.hpp"
#include "support/closed_port.hpp"
#include "support/files.hpp"
#include "support/test_server.hpp"

namespace fs = std::filesystem;
using namespace mw::test;

namespace {

// names_in hands back sorted names, so an expected list made from computed digests, whose order
// cannot be seen in the test, has to be sorted too.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Digest and size both come from the body, so a server that sends the same body passes the check.
// Tests that need a mismatch build mw::Entry by hand instead.
mw::Entry entry_for(const std::string& path, const std::string& body) {
    return mw::Entry{path, mw::sha256_hex(body), body.size()};
}

// A game server whose answers the test sets per path; unknown paths get 404.
class ArtServer {
public:
    // The handler looks the path up under the mutex and returns a copy of the stored answer, so a
    // test may call set() while requests are coming in. It does not sleep itself; a delay travels
    // inside the Response.
    ArtServer()
        : server_([this](const Request& request) {
              std::lock_guard lock(mutex_);
              auto it = routes_.find(request.path);
              if (it == routes_.end()) return Response::text(404, "no such file");
              return it->second;
          }) {}

    void set(const std::string& path, Response response) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(response);
    }
    void set_file(const std::string& path, const std::string& body, std::chrono::milliseconds delay = {}) {
        Response response = Response::text(200, body, "application/octet-stream");
        response.delay_head = delay;
        set(path, std::move(response));
    }
    // Counts from the server's own log of requests, so those answered with 404 are included. A
    // count of zero therefore means that nobody asked, not that nothing was found.
    std::size_t hits(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : server_.requests()) count += request.path == path ? 1 : 0;
        return count;
    }
    std::string url() const { return server_.url(); }
    TestServer& server() { return server_; }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Response> routes_;
    // Declared last, so that it is built after the mutex and the routes and destroyed before them.
    // Its handler uses both, and in another order a request could reach members that do not exist
    // yet or are already gone.
    TestServer server_;
};

// By value: callers often pass the temporary answer of serve_art.
mw::ArtFile file_of(const mw::ArtResult& result) {
    // The streamed text is evaluated only when the check fails, so std::get<mw::ArtFailure> is not
    // reached for a file. After a failure the function returns an empty ArtFile, which lets the
    // test go on to its other expectations and not end in an exception.
    EXPECT_TRUE(std::holds_alternative<mw::ArtFile>(result))
        << "failure " << std::get<mw::ArtFailure>(result).status << " " << std::get<mw::ArtFailure>(result).text;
    return std::holds_alternative<mw::ArtFile>(result) ? std::get<mw::ArtFile>(result) : mw::ArtFile{};
}

std::vector<std::string> art_paths(const std::vector<mw::Entry>& entries) {
    std::vector<std::string> paths;
    for (const auto& entry : entries) paths.push_back(entry.path);
    return paths;
}

mw::ArtFailure failure_of(const mw::ArtResult& result) {
    // If the result is a file after all, the answer has status 0 and no text, which matches none
    // of the statuses that the tests expect.
    EXPECT_TRUE(std::holds_alternative<mw::ArtFailure>(result));
    return std::holds_alternative<mw::ArtFailure>(result) ? std::get<mw::ArtFailure>(result) : mw::ArtFailure{0, ""};
}

// Polls every 10 milliseconds for up to 20 seconds and returns as soon as the condition holds. The
// last call after the loop catches a condition that came true during the final sleep. Background
// work may still be running meanwhile, so the conditions passed in read atomic counters or files.
bool eventually(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class ArtNetwork : public ::testing::Test {
protected:
    TempDir dir{"mw-art-serve"};
    ArtServer server;
    // Held for the whole test, so no other server can take the port meanwhile.
    ClosedPort closed;
    fs::path installed = dir.path() / "art";
    fs::path cache = dir.path() / "art-cache";

    // The cache folder is the same for every call in a test, so a second cache made here starts
    // from the blobs and the index that the first one left. Index files have to be on disk before
    // the call to count.
    std::shared_ptr<mw::ArtCache> make(bool with_installed = false, std::optional<std::string> url = std::nullopt) {
        return mw::art_cache_new(url.value_or(server.url()),
                                 with_installed ? std::optional<fs::path>(installed) : std::nullopt, cache);
    }
    // The base URL of a server that is not there: connections are refused.
    std::string unreachable_url() const { return closed.url(); }
    // Settles the cache with the given index answer.
    mw::IndexState refresh_with(const std::shared_ptr<mw::ArtCache>& art, Response index, bool prefetch = false) {
        // The answer must be in place before the refresh asks for it. The state is final when
        // refresh_index returns, but with prefetch on the downloads may still be running, which is
        // why such tests go on with eventually().
        server.set("/art/index.json", std::move(index));
        return mw::refresh_index(art, prefetch);
    }
};

}  // namespace

// --- fetch_art.

TEST_F(ArtNetwork, FetchArtAsksBaseUrlFollowedByPathAndHandsBackAnyStatus) {
    auto art = make();
    auto reply = mw::fetch_art(*art, "/art/missing.png", 5);
    ASSERT_TRUE(reply) << reply.message();
    // Success means that an HTTP answer came, whatever its status, so callers have to look at the
    // status themselves. The refused connection further down is what counts as an error.
    EXPECT_EQ(reply->status, 404);
    ASSERT_EQ(server.server().request_count(), 1u);
    auto request = server.server().requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/art/missing.png");

    auto gone = mw::art_cache_new(unreachable_url(), std::nullopt, dir.path() / "other");
    EXPECT_FALSE(mw::fetch_art(*gone, "/art/x.png", 5));
}

// --- Refresh.

TEST_F(ArtNetwork, RefreshOutcomesThatChangeNothing) {
    const std::string good_sha = mw::sha256_hex("x");
    struct Case {
        const char* name;
        Response answer;
        mw::IndexState state;
    };
    // A 404 or a 200 whose body is no usable index means NoIndex; the other statuses mean Offline.
    // "/elsewhere" has no route, so following the redirect would meet a 404 and give NoIndex, and
    // Offline shows that it is not followed. The upper-case digest has the full 64 characters, so
    // its last letter alone makes the index unusable.
    const Case cases[] = {
        {"404", Response::text(404, "none"), mw::IndexState::NoIndex},
        {"500", Response::text(500, "oops"), mw::IndexState::Offline},
        {"304", Response::text(304, ""), mw::IndexState::Offline},
        {"302", Response::redirect(302, "/elsewhere"), mw::IndexState::Offline},
        {"version 2", Response::json(200, R"({"version":2,"id":"v","entries":[]})"), mw::IndexState::NoIndex},
        {"upper-case sha",
         Response::json(200, index_text("u", {{"/art/a.png", std::string(63, 'a') + "A", 1}})),
         mw::IndexState::NoIndex},
        {"short sha", Response::json(200, index_text("s", {{"/art/a.png", std::string(63, 'a'), 1}})),
         mw::IndexState::NoIndex},
        {"not json", Response::json(200, "{"), mw::IndexState::NoIndex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each row, because a cache loads the saved index when it is created, and a
        // row must not start from what the one before it left behind.
        TempDir case_dir{"mw-art-serve"};
        const std::string cached = index_text("before", {{"/art/a.png", good_sha, 1}});
        write_file(case_dir.path() / "index.json", cached);
        // The saved index does not name this blob, so the clean-up that follows a Live refresh
        // would delete it. Finding it afterwards shows that no clean-up ran.
        write_file(case_dir.path() / "blobs" / std::string(64, 'f'), "stale but untouched");
        auto art = mw::art_cache_new(server.url(), std::nullopt, case_dir.path());
        server.set("/art/index.json", c.answer);
        EXPECT_EQ(mw::refresh_index(art, true), c.state);
        EXPECT_EQ(mw::index_state(*art), c.state);
        // Settled has to become true after a failed refresh as well, or requests for unstamped
        // names would wait out their full time although the outcome is known.
        EXPECT_TRUE(art->settled);
        EXPECT_EQ(mw::index_id(*art), "before");
        EXPECT_EQ(read_file(case_dir.path() / "index.json"), cached);
        EXPECT_EQ(names_in(case_dir.path() / "blobs"), std::vector<std::string>{std::string(64, 'f')});
        // Prefetch was asked for and the blob of "/art/a.png" is missing, yet nothing is queued:
        // without a fresh index from the server no run starts.
        EXPECT_EQ(mw::art_stats(*art)["prefetch"]["pending"], 0);
    }
}

TEST_F(ArtNetwork, UnreachableServerIsOffline) {
    auto art = make(false, unreachable_url());
    EXPECT_EQ(mw::refresh_index(art, true), mw::IndexState::Offline);
    EXPECT_EQ(mw::art_stats(*art)["index"]["state"], "offline");
    EXPECT_TRUE(art->settled);
    EXPECT_EQ(art->live, nullptr);
}

TEST_F(ArtNetwork, LiveRefreshSavesBodyExactlyPublishesAndCleans) {
    // Three things keep a blob through the clean-up: the new live index, the installed index and
    // the map of learned names. There is one body for each of them, and a stale digest that none
    // of them names.
    const std::string listed_body = "listed";
    const std::string installed_body = "installed";
    const std::string learned_body = "learned on demand";
    const std::string stale_sha(64, '0');
    write_file(installed / "index.json", index_text("inst", {entry_for("/art/i.png", installed_body)}));
    fs::create_directories(installed / "blobs");

    // The learned map gets its entry through a stamped fetch on demand.
    const std::string learned_sha = mw::sha256_hex(learned_body);
    // The stamp is the first twelve digits of the body's digest. That match is what lets the cache
    // learn the path; StampedNamesAreLearnedWhenTheirHashMatches shows the other case.
    const std::string learned_path = "/art/l." + learned_sha.substr(0, 12) + ".png";
    server.set_file(learned_path, learned_body);

    auto art = make(true);
    // This has to come before the refresh, because it stores the blob and records the path that
    // the clean-up must respect. A stamped name does not wait for the index, so it can be served
    // in the Pending state.
    EXPECT_EQ(file_of(mw::serve_art(*art, learned_path)).source, mw::ArtSource::Network);
    write_file(cache / "blobs" / mw::sha256_hex(listed_body), listed_body);
    write_file(cache / "blobs" / mw::sha256_hex(installed_body), installed_body);
    write_file(cache / "blobs" / stale_sha, "no index names me");
    write_file(cache / "blobs" / std::string(64, 'A'), "upper case: not a blob name");
    write_file(cache / "blobs" / (stale_sha + ".tmp77"), "interrupted write");
    // The two ".tmp" files differ in age and not in kind. The one from three hours ago is removed,
    // while the fresh one has to stay, since a write that is still running may need it.
    fs::last_write_time(cache / "blobs" / (stale_sha + ".tmp77"),
                        fs::file_time_type::clock::now() - std::chrono::hours(3));
    write_file(cache / "blobs" / (stale_sha + ".tmp78"), "write under way");
    write_file(cache / "index.tmp5", "interrupted index write");
    fs::last_write_time(cache / "index.tmp5", fs::file_time_type::clock::now() - std::chrono::hours(3));

    // The odd spacing and the order of the fields would not survive being parsed and written out
    // again. Comparing the saved file with this text thus proves that the bytes are kept as they
    // arrived.
    const std::string body = "\n{ \"version\" : 1,\n  \"entries\": [" R"({"path":"/art/a.png","sha256":")" +
                             mw::sha256_hex(listed_body) + R"(","bytes":6}], "id": "ed-2" }  )";
    EXPECT_EQ(refresh_with(art, Response::json(200, body), false), mw::IndexState::Live);

    EXPECT_EQ(read_file(cache / "index.json"), body);
    EXPECT_EQ(mw::index_id(*art), "ed-2");
    EXPECT_EQ(art->live->paths.at("/art/a.png"), mw::sha256_hex(listed_body));
    // The expected list holds the blobs with an owner, the name that is no blob name and the young
    // temporary. The stale blob and its old temporary must be gone.
    EXPECT_EQ(names_in(cache / "blobs"),
              sorted({std::string(64, 'A'), stale_sha + ".tmp78", mw::sha256_hex(learned_body),
                      mw::sha256_hex(listed_body), mw::sha256_hex(installed_body)}));
    EXPECT_FALSE(fs::exists(cache / "index.tmp5"));
    EXPECT_EQ(mw::art_stats(*art)["index"]["state"], "live");
}

TEST_F(ArtNetwork, PrefetchOffDownloadsNothing) {
    auto art = make();
    server.set_file("/art/a.png", "a");
    EXPECT_EQ(refresh_with(art, Response::json(200, index_text("p", {entry_for("/art/a.png", "a")})), false),
              mw::IndexState::Live);
    // Nothing signals that a download will not come, so the test leaves a wrongly started one 200
    // milliseconds to reach the server before it counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.hits("/art/a.png"), 0u);
    EXPECT_EQ(mw::art_stats(*art)["prefetch"], (nlohmann::json{{"pending", 0}, {"done", 0}, {"bytes", 0}}));
}

TEST_F(ArtNetwork, EmptyIndexIsLiveAndStartsNoPrefetch) {
    auto art = make();
    // A value set by hand as a marker. Starting a run replaces it with the length of the new list,
    // so finding 7 afterwards shows that no run was started, while the clean-up did happen.
    art->prefetch_pending = 7;
    write_file(cache / "blobs" / std::string(64, 'b'), "gone after clean-up");
    EXPECT_EQ(refresh_with(art, Response::json(200, R"({"version":1,"id":"e","entries":[]})"), true),
              mw::IndexState::Live);
    EXPECT_EQ(names_in(cache / "blobs"), std::vector<std::string>{});
    EXPECT_EQ(art->prefetch_pending.load(), 7u);
}

TEST_F(ArtNetwork, PrefetchFetchesMissingBlobsOnceAndChecksThem) {
    const std::string ogg = "ogg audio", mp3 = "mp3 audio", plain_mp3 = "plain mp3", shared = "shared bytes",
                      present = "present";
    write_file(cache / "blobs" / mw::sha256_hex(present), present);
    server.set_file("/art/sfx/a.0123456789ab.ogg", ogg);
    server.set_file("/art/sfx/a.fedcba987654.mp3", mp3);
    server.set_file("/art/sfx/b.mp3", plain_mp3);
    // The delay holds the first download of the shared bytes open, so a worker that takes
    // "/art/two.png" meanwhile meets the same digest in progress and has to wait for it, not
    // download it again.
    server.set_file("/art/one.png", shared, std::chrono::milliseconds(100));
    server.set_file("/art/two.png", shared);
    server.set_file("/art/bad.png", "not what the index says");
    server.set_file("/art/present.png", present);
    mw::Index index{1,
                    "pf",
                    {entry_for("/art/sfx/a.0123456789ab.ogg", ogg), entry_for("/art/sfx/a.fedcba987654.mp3", mp3),
                     entry_for("/art/sfx/b.mp3", plain_mp3), entry_for("/art/one.png", shared),
                     entry_for("/art/two.png", shared), entry_for("/art/present.png", present),
                     mw::Entry{"/art/bad.png", mw::sha256_hex("expected"), 8}}};

    auto art = make();
    EXPECT_EQ(refresh_with(art, Response::json(200, index_text(index.id, index.entries)), true),
              mw::IndexState::Live);
    EXPECT_EQ(art->prefetch_pending.load(), 5u);  // ogg, plain mp3, one, two, bad
    // Done rises for every listed entry, however it ends: "bad" fails its check and one of the two
    // shared paths needs no download, yet both count. Reaching 5 therefore marks the end of the
    // run and not five stored blobs.
    ASSERT_TRUE(eventually([&] { return art->prefetch_done.load() == 5; }));

    EXPECT_EQ(server.hits("/art/sfx/a.fedcba987654.mp3"), 0u);
    EXPECT_EQ(server.hits("/art/present.png"), 0u);
    // Which of the two paths is asked first is not fixed, so just the sum can be checked.
    EXPECT_EQ(server.hits("/art/one.png") + server.hits("/art/two.png"), 1u);
    EXPECT_EQ(read_file(cache / "blobs" / mw::sha256_hex(ogg)), ogg);
    EXPECT_EQ(read_file(cache / "blobs" / mw::sha256_hex(plain_mp3)), plain_mp3);
    EXPECT_EQ(read_file(cache / "blobs" / mw::sha256_hex(shared)), shared);
    // A body with the wrong digest is dropped altogether: it is stored neither under the digest
    // that the index gave nor under its own.
    EXPECT_FALSE(fs::exists(cache / "blobs" / mw::sha256_hex("expected")));
    EXPECT_FALSE(fs::exists(cache / "blobs" / mw::sha256_hex("not what the index says")));
    // The shared bytes count once and the bad body not at all, which makes 9 + 9 + 12 = 30 bytes.
    EXPECT_EQ(art->prefetch_bytes.load(), ogg.size() + plain_mp3.size() + shared.size());

    // A second refresh lists only what is still missing and starts another run.
    EXPECT_EQ(mw::refresh_index(art, true), mw::IndexState::Live);
    // Pending is set anew for each run, here to the one blob still missing, while done keeps
    // adding up over the runs and goes from 5 to 6.
    EXPECT_EQ(art->prefetch_pending.load(), 1u);
    ASSERT_TRUE(eventually([&] { return art->prefetch_done.load() == 6; }));
    EXPECT_EQ(server.hits("/art/bad.png"), 2u);
}

// Serving trusts the bytes on disk; the background pass hashes each cached
// blob once per run and fetches again the ones whose bytes are not their name.
TEST_F(ArtNetwork, CachedBlobsAreCheckedOncePerRunAndDamagedOnesFetchedAgain) {
    const std::string good = "good bytes", fixed = "right bytes", gone = "gone bytes", shipped = "shipped bytes";
    server.set_file("/art/good.png", good);
    server.set_file("/art/fixed.png", fixed);
    server.set_file("/art/twin.png", fixed);
    server.set_file("/art/shipped.png", shipped);
    write_file(cache / "blobs" / mw::sha256_hex(good), good);
    write_file(cache / "blobs" / mw::sha256_hex(fixed), "damaged on disk");
    write_file(cache / "blobs" / mw::sha256_hex(gone), "damaged, and the server has it no more");
    write_file(installed / "blobs" / mw::sha256_hex(shipped), "the installed root is not checked");
    const mw::Index index{1,
                          "chk",
                          {entry_for("/art/good.png", good), entry_for("/art/fixed.png", fixed),
                           entry_for("/art/twin.png", fixed), entry_for("/art/gone.png", gone),
                           entry_for("/art/shipped.png", shipped), entry_for("/art/missing.png", "not on disk")}};
    auto art = make(true);
    // Prefetch is off, so no background pass competes with the test, which calls the two steps of
    // the check itself. The clean-up after this refresh goes by name, so the damaged blobs survive
    // it.
    ASSERT_EQ(refresh_with(art, Response::json(200, index_text(index.id, index.entries))), mw::IndexState::Live);
    EXPECT_EQ(file_of(mw::serve_art(*art, "/art/fixed.png")).bytes, "damaged on disk") << "serving never hashes";

    auto unchecked = art_paths(mw::unchecked_cached(*art, index));
    // Six entries give three: the twin shares its digest with "/art/fixed.png" and is listed once,
    // the shipped blob lies in the installed root, and the missing one is the prefetch's business.
    // Listing marks nothing as checked, so the next line can ask for the same list again.
    EXPECT_EQ(unchecked, (std::vector<std::string>{"/art/good.png", "/art/fixed.png", "/art/gone.png"}));
    mw::check_cached_blobs(*art, mw::unchecked_cached(*art, index));

    // The good blob is hashed on disk and causes no request. The damaged one is fetched once,
    // through its first path, and that repairs the twin too, as both paths share one blob.
    EXPECT_EQ(server.hits("/art/good.png"), 0u);
    EXPECT_EQ(server.hits("/art/fixed.png"), 1u);
    EXPECT_EQ(server.hits("/art/twin.png"), 0u);
    EXPECT_EQ(server.hits("/art/gone.png"), 1u);
    EXPECT_EQ(read_file(cache / "blobs" / mw::sha256_hex(fixed)), fixed);
    // The server answers 404 for this path, so there is nothing to put in the blob's place. It is
    // deleted all the same, because served from disk it would go on giving wrong bytes.
    EXPECT_FALSE(fs::exists(cache / "blobs" / mw::sha256_hex(gone))) << "a damaged blob is not kept";
    EXPECT_EQ(art->prefetch_bytes.load(), fixed.size());
    auto served = file_of(mw::serve_art(*art, "/art/fixed.png"));
    EXPECT_EQ(served.bytes, fixed);
    EXPECT_EQ(served.source, mw::ArtSource::Cache);

    // Once per run: a blob damaged after its check is not hashed again.
    write_file(cache / "blobs" / mw::sha256_hex(good), "damaged later");
    EXPECT_EQ(art_paths(mw::unchecked_cached(*art, index)), std::vector<std::string>{});
    EXPECT_EQ(file_of(mw::serve_art(*art, "/art/good.png")).bytes, "damaged later");
    // A new run (a new process) checks again.
    auto next_run = make(true);
    // The record of checked blobs belongs to the cache object and is not saved, so a new object
    // over the same folder lists them again. "/art/gone.png" is absent now because its blob was
    // deleted.
    EXPECT_EQ(art_paths(mw::unchecked_cached(*next_run, index)),
              (std::vector<std::string>{"/art/good.png", "/art/fixed.png"}));
}

TEST_F(ArtNetwork, RefreshStartsTheCheckEvenWithNothingMissing) {
    const std::string body = "the real bytes";
    server.set_file("/art/a.png", body);
    write_file(cache / "blobs" / mw::sha256_hex(body), "damaged");
    auto art = make();
    // The digest's file exists, so the prefetch list is empty. The refresh still has to start the
    // check, or a damaged blob would stay for as long as nothing else was missing.
    EXPECT_EQ(refresh_with(art, Response::json(200, index_text("r", {entry_for("/art/a.png", body)})), true),
              mw::IndexState::Live);
    ASSERT_TRUE(eventually([&] { return read_file(cache / "blobs" / mw::sha256_hex(body)) == body; }));
    EXPECT_EQ(art->prefetch_pending.load(), 0u) << "nothing was missing";
    // The repair did download a file, but pending and done describe the prefetch list alone, so
    // neither of them moves.
    EXPECT_EQ(art->prefetch_done.load(), 0u);
}

TEST_F(ArtNetwork, PrefetchNeverFetchesAForeignPath) {
    auto art = make();
    // fetch_art puts the path straight after the base URL. A path that starts with "@" would turn
    // the real host into user information and send the request to another host. The digest is well
    // formed, so the index goes live and just this entry is left out.
    mw::Index index{1, "f", {mw::Entry{"@127.0.0.2/art/x.png", std::string(64, '1'), 1}}};
    EXPECT_EQ(refresh_with(art, Response::json(200, index_text(index.id, index.entries)), true),
              mw::IndexState::Live);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(art->prefetch_done.load(), 0u);
    EXPECT_EQ(server.server().request_count(), 1u);  // the index alone
}

// --- Serving.

TEST_F(ArtNetwork, ConcurrentRequestsForOneMissingBlobMakeOneDownload) {
    const std::string body(5000, 'q');
    // The delay keeps the first download open long enough for the second thread to arrive while it
    // is under way. Without it the second request could simply find the finished blob, and the
    // test would prove little.
    server.set_file("/art/big.png", body, std::chrono::milliseconds(300));
    auto art = make();
    ASSERT_EQ(refresh_with(art, Response::json(200, index_text("c", {entry_for("/art/big.png", body)})), false),
              mw::IndexState::Live);

    mw::ArtResult first, second;
    std::thread a([&] { first = mw::serve_art(*art, "/art/big.png"); });
    std::thread b([&] { second = mw::serve_art(*art, "/art/big.png"); });
    a.join();
    b.join();

    EXPECT_EQ(server.hits("/art/big.png"), 1u);
    EXPECT_EQ(file_of(first).bytes, body);
    EXPECT_EQ(file_of(second).bytes, body);
    // Which thread gets there first is not fixed, so the sources are compared as a multiset. One
    // call downloads; the other waits for the lock of that digest and then finds the blob on disk,
    // which makes its source Cache.
    std::multiset<mw::ArtSource> sources{file_of(first).source, file_of(second).source};
    EXPECT_EQ(sources, (std::multiset<mw::ArtSource>{mw::ArtSource::Cache, mw::ArtSource::Network}));
    EXPECT_EQ(read_file(cache / "blobs" / mw::sha256_hex(body)), body);
    auto stats = mw::art_stats(*art);
    // Both calls are counted, each under its own source and with the full 5000 bytes, although the
    // server sent the body once.
    EXPECT_EQ(stats["network"], (nlohmann::json{{"files", 1}, {"bytes", 5000}}));
    EXPECT_EQ(stats["cache"], (nlohmann::json{{"files", 1}, {"bytes", 5000}}));
}

TEST_F(ArtNetwork, BodyThatDoesNotMatchItsShaIsServedButNeverStored) {
    server.set_file("/art/a.png", "tampered");
    auto art = make();
    ASSERT_EQ(refresh_with(art,
                           Response::json(200, index_text("m", {mw::Entry{"/art/a.png", mw::sha256_hex("true"), 4}})),
                           false),
              mw::IndexState::Live);
    // The second round is what proves the rule: had the first one stored the body, the next answer
    // would come from the cache and the server would see a single request.
    for (int i = 0; i < 2; ++i) {
        // file_of returns by value, and binding the result to a const reference keeps it alive
        // until the end of the block.
        const auto& file = file_of(mw::serve_art(*art, "/art/a.png"));
        EXPECT_EQ(file.bytes, "tampered");
        EXPECT_EQ(file.source, mw::ArtSource::Network);
    }
    EXPECT_EQ(server.hits("/art/a.png"), 2u);
    EXPECT_EQ(names_in(cache / "blobs"), std::vector<std::string>{});
}

TEST_F(ArtNetwork, StampedNamesAreLearnedWhenTheirHashMatches) {
    const std::string body = "stamped sprite";
    const std::string sha = mw::sha256_hex(body);
    const std::string good = "/art/s/sprite." + sha.substr(0, 12) + ".png";
    // The same body under a stamp that differs from the start of its digest. The bytes are still
    // served, but the name is not learned, so each request goes to the server again.
    const std::string wrong = "/art/s/other.0123456789ab.png";
    server.set_file(good, body);
    server.set_file(wrong, body);
    auto art = make();  // still Pending: stamped names never wait

    EXPECT_EQ(file_of(mw::serve_art(*art, good)).source, mw::ArtSource::Network);
    const auto& again = file_of(mw::serve_art(*art, good));
    // The name was learned with the first answer, so the digest is known now and the blob is read
    // from disk, although no index has ever been loaded.
    EXPECT_EQ(again.source, mw::ArtSource::Cache);
    EXPECT_EQ(again.bytes, body);
    EXPECT_EQ(server.hits(good), 1u);

    EXPECT_EQ(file_of(mw::serve_art(*art, wrong)).source, mw::ArtSource::Network);
    EXPECT_EQ(file_of(mw::serve_art(*art, wrong)).source, mw::ArtSource::Network);
    EXPECT_EQ(server.hits(wrong), 2u);
    EXPECT_EQ(names_in(cache / "blobs"), std::vector<std::string>{sha});
}

TEST_F(ArtNetwork, NoIndexFetchesDirectlyWithoutStoringAndRetriesAFailure) {
    const std::string body = "direct";
    auto art = make();
    ASSERT_EQ(refresh_with(art, Response::text(404, "")), mw::IndexState::NoIndex);

    server.set_file("/art/d.png", body);
    // Without an index and without a stamp no digest is known for this path. There is nothing to
    // check the bytes against and no name to store them under, so the answer comes from the
    // network and leaves no blob behind.
    EXPECT_EQ(file_of(mw::serve_art(*art, "/art/d.png")).source, mw::ArtSource::Network);
    EXPECT_EQ(server.hits("/art/d.png"), 1u);

    // A failing direct fetch falls through to the look-up and the fetch on demand.
    std::atomic<int> asked{0};
    // Atomic, because the handler may run on a thread of the server while the test reads the
    // counter.
    TestServer flaky([&](const Request& request) {
        if (request.path == "/art/index.json") return Response::text(404, "");
        // The first request for the file gets 503 and the next one the body. A single serve_art
        // call must therefore ask twice to succeed, and the count of 2 below also rules out a
        // third attempt.
        return ++asked == 1 ? Response::text(503, "busy") : Response::text(200, body);
    });
    auto other = mw::art_cache_new(flaky.url(), std::nullopt, dir.path() / "other");
    ASSERT_EQ(mw::refresh_index(other, false), mw::IndexState::NoIndex);
    EXPECT_EQ(file_of(mw::serve_art(*other, "/art/d.png")).bytes, body);
    EXPECT_EQ(asked.load(), 2);
    EXPECT_EQ(names_in(cache / "blobs"), std::vector<std::string>{});
    EXPECT_EQ(names_in(dir.path() / "other" / "blobs"), std::vector<std::string>{});
}

TEST_F(ArtNetwork, UnsettledUnstampedRequestWaitsThenGoesOn) {
    const std::string body(1000, 'i');
    write_file(installed / "index.json", index_text("inst", {entry_for("/art/w.png", body)}));
    write_file(installed / "blobs" / mw::sha256_hex(body), body);
    auto art = make(true);

    auto start = std::chrono::steady_clock::now();
    const auto& file = file_of(mw::serve_art(*art, "/art/w.png"));
    // No refresh runs in this test, so the request waits its full time before it goes on with the
    // installed index. The check is a lower bound, since a slow machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
    EXPECT_EQ(file.source, mw::ArtSource::Installed);
    EXPECT_EQ(file.bytes, body);
}

TEST_F(ArtNetwork, WaitingRequestIsReleasedByTheFirstRefresh) {
    const std::string body = "released";
    server.set_file("/art/r.png", body);
    auto art = make();
    mw::ArtResult result;
    // The thread writes result and the test reads it only after join(), so the variable needs no
    // lock.
    std::thread waiting([&] { result = mw::serve_art(*art, "/art/r.png"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A request that did not wait would have reached the server by now, as nothing is on disk for
    // it and its name has no stamp.
    EXPECT_EQ(server.hits("/art/r.png"), 0u);  // still waiting for the index
    // The refresh settles the cache and so wakes the waiting request, which then finds its digest
    // in the new index and downloads the file once.
    refresh_with(art, Response::json(200, index_text("r", {entry_for("/art/r.png", body)})), false);
    waiting.join();
    EXPECT_EQ(file_of(result).bytes, body);
    EXPECT_EQ(server.hits("/art/r.png"), 1u);
}

TEST_F(ArtNetwork, InstalledCopyStandsInWhenTheNewerFileCannotBeFetched) {
    const std::string old_body = "old art", new_body = "new art";
    write_file(installed / "index.json", index_text("inst", {entry_for("/art/f.png", old_body)}));
    write_file(installed / "blobs" / mw::sha256_hex(old_body), old_body);
    // This index is live from the start and names the newer digest, whose blob is in neither root.
    // The fetch for it fails, and then the installed index, with its older digest for the same
    // path, supplies the file.
    write_file(cache / "index.json", index_text("newer", {entry_for("/art/f.png", new_body)}));
    auto art = make(true, unreachable_url());
    ASSERT_EQ(mw::refresh_index(art, false), mw::IndexState::Offline);
    const auto& file = file_of(mw::serve_art(*art, "/art/f.png"));
    EXPECT_EQ(file.bytes, old_body);
    EXPECT_EQ(file.source, mw::ArtSource::Installed);
}

TEST_F(ArtNetwork, FailuresCarryTheServerStatusOrTheTransportText) {
    auto art = make();
    ASSERT_EQ(refresh_with(art,
                           Response::json(200, index_text("x", {mw::Entry{"/art/listed.png", std::string(64, '7'), 1}})),
                           false),
              mw::IndexState::Live);
    // These two reach the server by different ways: "/art/busy.png" is in no index, while
    // "/art/listed.png" has a digest to look for on disk first. The server's status has to come
    // through in both, with the fixed text "not found" and not the server's own body.
    server.set("/art/busy.png", Response::text(503, "busy"));
    server.set("/art/listed.png", Response::text(410, "gone"));

    auto missing = failure_of(mw::serve_art(*art, "/art/nothing.png"));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.text, "not found");
    auto busy = failure_of(mw::serve_art(*art, "/art/busy.png"));
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.text, "not found");
    auto listed = failure_of(mw::serve_art(*art, "/art/listed.png"));
    EXPECT_EQ(listed.status, 410);
    EXPECT_EQ(listed.text, "not found");

    auto offline = mw::art_cache_new(unreachable_url(), std::nullopt, dir.path() / "offline");
    ASSERT_EQ(mw::refresh_index(offline, false), mw::IndexState::Offline);
    auto cut = failure_of(mw::serve_art(*offline, "/art/nothing.png"));
    // With no answer from a server there is no status to pass on, so a failed connection becomes
    // 502. Its text comes from the transport and may vary, so the test just asks that there is
    // one.
    EXPECT_EQ(cut.status, 502);
    EXPECT_FALSE(cut.text.empty());

    // Failed requests are not counted under any source, even though the server did answer these
    // with a status.
    auto stats = mw::art_stats(*art);
    for (const char* source : {"installed", "cache", "network"})
        EXPECT_EQ(stats[source], (nlohmann::json{{"files", 0}, {"bytes", 0}})) << source;
}

TEST_F(ArtNetwork, StatsKeepTheLiveIdAfterALaterNoIndex) {
    auto art = make();
    ASSERT_EQ(refresh_with(art, Response::json(200, index_text("first", {})), false), mw::IndexState::Live);
    // The 404 changes the state but leaves the live index in place, so requests go on using the
    // digests it already has, and the statistics still give its id.
    ASSERT_EQ(refresh_with(art, Response::text(404, "")), mw::IndexState::NoIndex);
    auto index = mw::art_stats(*art)["index"];
    EXPECT_EQ(index["state"], "noindex");
    EXPECT_EQ(index["id"], "first");
}

// --- The art route.

TEST_F(ArtNetwork, RangedArtRequestThroughTheRouter) {
    std::string body;
    // The repeating alphabet makes a slice that starts a few bytes off differ from the expected
    // one, which a body of one repeated letter would not show.
    for (int i = 0; i < 1000; ++i) body.push_back(static_cast<char>('a' + i % 26));
    // The name is stamped, so the route answers at once although no refresh has settled the cache.
    write_file(installed / "index.json", index_text("inst", {entry_for("/art/r/big.0123456789ab.png", body)}));
    write_file(installed / "blobs" / mw::sha256_hex(body), body);

    mw::HandlerConfig config;
    config.server_url = server.url();
    config.art_cache_dir = cache;
    config.data_dir = dir.path() / "data";
    config.app_version = "0.0.0-test";
    config.installed_art_dir = installed;
    config.prefetch = false;
    auto handler = mw::Handler::create(
        config, [](std::string_view) { return std::optional<mw::Asset>(); },
        [](const std::string&) { return mw::Status(mw::ok()); });

    for (const char* method : {"GET", "HEAD"}) {
        SCOPED_TRACE(method);
        mw::HandlerRequest request;
        request.method = method;
        request.path = "/art/r/big.0123456789ab.png";
        // The value has spaces on both sides, so it has to be trimmed before the range is read.
        request.headers = {{"range", " bytes=0-99 "}};
        auto response = mw::route_request(*handler, request);
        EXPECT_EQ(response.status, 206);
        // HEAD gets the same status and headers as GET, including the range, but no bytes.
        EXPECT_EQ(response.body, std::string(method) == "GET" ? body.substr(0, 100) : "");
        // Names are compared exactly, case included. A missing header gives "(absent)", so the
        // expectation fails with a readable text.
        auto header = [&](const std::string& name) {
            for (const auto& [key, value] : response.headers)
                if (key == name) return value;
            return std::string("(absent)");
        };
        EXPECT_EQ(header("Content-Range"), "bytes 0-99/1000");
        EXPECT_EQ(header("Accept-Ranges"), "bytes");
        EXPECT_EQ(header("X-MW-Art-Source"), "Installed");
    }
    // A HEAD answer counts its whole file, as a GET does.
    EXPECT_EQ(mw::art_stats(handler->art())["installed"], (nlohmann::json{{"files", 2}, {"bytes", 2000}}));
    // With prefetch off, creating the handler does not even ask for the index, and both answers
    // come from the installed blob, so the server sees no request at all.
    EXPECT_EQ(server.server().request_count(), 0u);
}
