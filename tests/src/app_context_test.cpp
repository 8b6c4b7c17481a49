/*
 * Tests the application context built from the embedded asset table: its identity, plugin
 * settings, icon, assets and command authority. One context serves the whole fixture suite and is
 * read through a const accessor. The script tests hold the embedded files against the front end's
 * build output under MW_WEB_DIST and follow the chunks' imports with regular expressions instead
 * of running them. The catalogue, grant and icon decoder tests at the end do without the shared
 * context, the decoder ones reading images under MW_TEST_FIXTURES.
 */
#include "app_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/icon.hpp"
#include "table_builder.hpp"

namespace mw {
namespace {

// GoogleTest makes a new fixture object for each test, so the context is static: SetUpTestSuite
// builds it before the first test and TearDownTestSuite deletes it after the last. ctx()
// dereferences without a check and is valid only between the two; it is const so that no test
// changes what a later one sees.
class AppContextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context_ = new AppContext(build_app_context(embedded_asset_table())); }
    static void TearDownTestSuite() { delete context_; }
    static const AppContext& ctx() { return *context_; }
    static inline AppContext* context_ = nullptr;
};

TEST_F(AppContextTest, CarriesTheApplicationsIdentity) {
    EXPECT_EQ(ctx().config.product_name, "Menhirwarden");
    EXPECT_EQ(ctx().config.version, "0.1.12");
    EXPECT_EQ(ctx().config.identifier, "net.menhirwarden.desktop");
    EXPECT_EQ(ctx().config.frontend_dist, "../web/dist");
    EXPECT_EQ(ctx().config.bundle_icons, std::vector<std::string>{"icons/icon.png"});
}

TEST_F(AppContextTest, PackageVersionIsTheOneVersion) {
    EXPECT_EQ(ctx().package.version.to_string(), "0.1.12");
    EXPECT_EQ(ctx().package.version.to_string(), ctx().config.version);
    EXPECT_EQ(ctx().package.version, SemVer::parse("0.1.12").value());
    EXPECT_EQ(ctx().package.name, "Menhirwarden");
    EXPECT_EQ(ctx().package.package_name, "menhirwarden");
    EXPECT_EQ(ctx().package.authors.size(), 1u);
    EXPECT_TRUE(ctx().package.description.ends_with("the page and the art on disk, the game on the live server"));
    EXPECT_EQ(ctx().package.description.find('\n'), std::string::npos);
}

TEST_F(AppContextTest, UpdaterSettingsAreOneObjectInTheirOrder) {
    const auto& settings = ctx().config.plugin_settings;
    ASSERT_EQ(settings.size(), 1u);
    const auto& updater = settings.at("updater");
    const std::string pubkey = updater.at("pubkey").get<std::string>();
    EXPECT_EQ(pubkey.size(), 152u);
    // The text comparison fixes member order as well as values. The key is spliced in from the
    // value just read, so it is checked only by its length above.
    EXPECT_EQ(settings.dump(),
              "{\"updater\":{\"endpoints\":[\"https://downloads.menhirwarden.net/downloads/latest.json\"],"
              "\"pubkey\":\"" + pubkey + "\",\"requireSignedVersion\":true,\"windows\":{\"installMode\":\"passive\"}}}");
}

TEST_F(AppContextTest, TheDefaultWindowIconIsTheEmbeddedPng) {
    ASSERT_TRUE(ctx().default_window_icon);
    const auto& icon = *ctx().default_window_icon;
    EXPECT_EQ(icon.width, 64u);
    EXPECT_EQ(icon.height, 64u);
    EXPECT_EQ(icon.rgba.size(), 64u * 64u * 4u);
    // The corners are transparent, the middle opaque.
    EXPECT_EQ(icon.rgba[3], 0);
    // Four bytes per pixel, row after row: the alpha of column x, row y is at (y * 64 + x) * 4 +
    // 3, here 8323 for the pixel at 32, 32. Index 3 above is the alpha of the first pixel.
    EXPECT_EQ(icon.rgba[(32 * 64 + 32) * 4 + 3], 255);
}

TEST_F(AppContextTest, EveryEmbeddedFileIsFoundAndDecodes) {
    const auto& table = ctx().assets;
    auto entries = table.iter();
    ASSERT_FALSE(entries.empty());
    bool has_index = false;
    std::vector<std::string> expected_digests;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string key(entries[i].first);
        EXPECT_TRUE(key.starts_with("/")) << key;
        EXPECT_EQ(table.find(key), std::optional<std::size_t>(i)) << key;
        auto bytes = table.get(key);
        ASSERT_TRUE(bytes) << key;
        std::string near = key;
        // Flips the case bit of the last letter, so /index.html becomes /index.htmL. The table
        // must tell the whole key apart from one that merely looks alike.
        near.back() = static_cast<char>(near.back() ^ 0x20);
        EXPECT_FALSE(table.find(near)) << near;
        has_index = has_index || key == "/index.html";
        if (key.ends_with(".js")) expected_digests.push_back(embed::script_digest(*bytes));
    }
    EXPECT_TRUE(has_index);
    std::sort(expected_digests.begin(), expected_digests.end());
    // std::unique removes only neighbouring duplicates, hence the sort first. Scripts with equal
    // bytes share one digest, which the table is expected to list once, in ascending order.
    expected_digests.erase(std::unique(expected_digests.begin(), expected_digests.end()), expected_digests.end());
    EXPECT_EQ(table.script_digests("/index.html"), expected_digests);
}

TEST_F(AppContextTest, ResolvesTheIndexPage) {
    auto index = resolve_asset(ctx(), "/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->mime, "text/html");
    EXPECT_EQ(index->bytes, ctx().assets.get("/index.html"));
    // A path that names no asset gets the index page, not an empty result, so success of
    // resolve_asset does not show that a file exists.
    auto unknown = resolve_asset(ctx(), "/no/such/page");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->bytes, index->bytes);
}

// The front end's scripts as the build split them: the index page's module
// and the chunks it reaches through static imports (what the first screen
// needs), and the rest, which the page imports when a place opens.
std::string file_bytes(const std::filesystem::path& path) {
    // Binary mode keeps line ends untouched on Windows, which the byte comparison needs. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "/assets/<name>" of every "./<name>" a chunk names after `from`, or as a
// bare `import "./x.js"` (static), or inside `import("./x.js")` (dynamic).
std::set<std::string> chunk_imports(const std::string& code, bool dynamic) {
    // The patterns themselves contain a parenthesis followed by a quote, so the raw strings need
    // the re delimiter. Whitespace is optional because minified code may leave it out. A dynamic
    // import( does not match here, since the quote must follow the word.
    static const std::regex static_import(R"re((?:\bfrom|\bimport)\s*"\./([\w.-]+\.js)")re");
    // Captures any quoted target, not just relative ones, so that a foreign one is returned
    // unchanged and fails the caller's /assets/ check.
    static const std::regex dynamic_import(R"re(\bimport\(\s*"([^"]*)"\s*\))re");
    std::set<std::string> out;
    const std::regex& pattern = dynamic ? dynamic_import : static_import;
    for (std::sregex_iterator it(code.begin(), code.end(), pattern), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (!dynamic) out.insert("/assets/" + name);
        else out.insert(name.starts_with("./") ? "/assets/" + name.substr(2) : name);
    }
    return out;
}

std::set<std::string> attribute_values(const std::string& html, const std::string& tag_pattern, const std::string& attribute) {
    std::set<std::string> out;
    const std::regex tag(tag_pattern);
    const std::regex value("\\b" + attribute + "=\"([^\"]+)\"");
    for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
        std::smatch m;
        // str() returns a temporary and m holds iterators into the string searched, so the text
        // needs a name that lives until m[1] is copied out.
        const std::string text = it->str();
        if (std::regex_search(text, m, value)) out.insert(m[1]);
    }
    return out;
}

TEST_F(AppContextTest, EveryChunkTheBuildWritesIsServedAsAScriptOfThePagesOwnOrigin) {
    std::size_t chunks = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(MW_WEB_DIST) / "assets")) {
        const std::string name = file.path().filename().string();
        if (!name.ends_with(".js")) continue;
        ++chunks;
        const std::string key = "/assets/" + name;
        auto asset = resolve_asset(ctx(), key);
        ASSERT_TRUE(asset) << key;
        // Success above proves little, as an unknown path resolves to the index page; the type and
        // the bytes show that this very chunk was embedded.
        EXPECT_EQ(asset->mime, "text/javascript") << key;
        const std::string bytes = file_bytes(file.path());
        EXPECT_EQ(asset->bytes, bytes) << key;
        // Chunks import one another by relative paths only: the page's own
        // origin, which the policy's script-src 'self' allows.
        for (bool dynamic : {false, true}) {
            for (const std::string& target : chunk_imports(bytes, dynamic)) {
                EXPECT_TRUE(target.starts_with("/assets/")) << key << " imports " << target;
                // Asks the table and not resolve_asset, whose fallback would hide a missing chunk.
                EXPECT_TRUE(ctx().assets.find(target)) << key << " imports " << target;
            }
        }
    }
    EXPECT_GT(chunks, 3u);
    const std::string policy = content_security_policy("http://127.0.0.1:1");
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos) << policy;
}

TEST_F(AppContextTest, TheIndexPagePreloadsOnlyWhatTheFirstScreenImports) {
    const auto index = ctx().assets.get("/index.html");
    ASSERT_TRUE(index);
    const auto entries = attribute_values(*index, R"(<script[^>]*type="module"[^>]*>)", "src");
    ASSERT_EQ(entries.size(), 1u);
    const std::string entry = *entries.begin();
    const auto preloads = attribute_values(*index, R"(<link[^>]*rel="modulepreload"[^>]*>)", "href");

    // The first screen's chunks: the entry's static imports, followed through.
    std::set<std::string> first{entry};
    std::vector<std::string> queue{entry};
    std::set<std::string> later;
    // Walks the static import graph. The set first doubles as the visited set: a chunk is queued
    // only when its insertion is new, so import cycles end. What these chunks import dynamically
    // goes into later and is not followed.
    while (!queue.empty()) {
        const std::string key = queue.back();
        queue.pop_back();
        const auto code = ctx().assets.get(key);
        ASSERT_TRUE(code) << key;
        for (const std::string& target : chunk_imports(*code, false)) {
            if (first.insert(target).second) queue.push_back(target);
        }
        for (const std::string& target : chunk_imports(*code, true)) later.insert(target);
    }
    std::set<std::string> expected = first;
    // The entry has its own script tag and needs no preload. Equality catches both a missing
    // preload and a superfluous one.
    expected.erase(entry);
    EXPECT_EQ(preloads, expected);
    // The places past the sign-in card come later, through import().
    for (const std::string place : {"/assets/sanctum-", "/assets/tavernPage-", "/assets/arenaEntry-", "/assets/settingsPlaces-"}) {
        // Compares by prefix because the file names go on after the dash. Requiring a match in
        // later keeps the check on first from passing just because a chunk was renamed.
        const auto named = [&](const std::string& key) { return key.starts_with(place); };
        EXPECT_TRUE(std::any_of(later.begin(), later.end(), named)) << place;
        EXPECT_FALSE(std::any_of(first.begin(), first.end(), named)) << place;
    }
}

TEST_F(AppContextTest, TheAuthorityRefusesEveryCommand) {
    const auto& catalogue = ctx().authority.catalogue();
    const auto& grants = ctx().authority.grants();
    EXPECT_TRUE(grants.allowed.empty() && grants.denied.empty() && grants.scopes.empty() && grants.global_scopes.empty());
    std::size_t commands = 0;
    for (const auto& [group, g] : catalogue) {
        for (const auto& [id, permission] : g.permissions) {
            // Deny permissions have an empty allow list, so commands are counted through their
            // allow permissions alone. With nothing granted, check() must refuse each with a
            // message such as "command window:set_title not allowed".
            for (const auto& command : permission.allow) {
                ++commands;
                auto status = ctx().authority.check(group, command);
                EXPECT_FALSE(status) << group << ":" << command;
                if (!status) EXPECT_EQ(status.message(), "command " + group + ":" + command + " not allowed");
            }
        }
    }
    EXPECT_GT(commands, 0u);
    EXPECT_FALSE(ctx().authority.check("window", "no_such_command"));
    EXPECT_FALSE(ctx().authority.check("no_such_group", "title"));
}

TEST(CommandCatalogue, EachCommandHasAnAllowAndADenyPermission) {
    const CommandCatalogue catalogue = build_command_catalogue();
    const std::vector<std::string> groups = {"application", "core", "events", "images", "menus", "paths",
                                             "resources", "tray", "updater", "webview", "window"};
    std::vector<std::string> names;
    for (const auto& [name, group] : catalogue) names.push_back(name);
    EXPECT_EQ(names, groups);  // byte-wise ascending
    std::size_t allow = 0, deny = 0;
    for (const auto& [name, group] : catalogue) {
        EXPECT_EQ(group.default_permissions.identifier, "default");
        EXPECT_TRUE(group.default_permissions.description.empty());
        for (const auto& [id, p] : group.permissions) {
            EXPECT_EQ(id, p.identifier);
            // Stops here on failure because the lines below index element 0 of whichever list is
            // filled.
            ASSERT_EQ(p.allow.size() + p.deny.size(), 1u) << id;
            const bool is_allow = id.starts_with("allow-");
            EXPECT_EQ(is_allow, !p.allow.empty()) << id;
            const std::string& command = is_allow ? p.allow[0] : p.deny[0];
            EXPECT_EQ(id, permission_identifier(is_allow ? "allow" : "deny", command));
            const std::string twin = permission_identifier(is_allow ? "deny" : "allow", command);
            EXPECT_TRUE(group.permissions.contains(twin)) << twin;
            (is_allow ? allow : deny)++;
        }
        // Core's defaults have the form group:default and point into other groups, so they are
        // checked separately below.
        if (name != "core") {
            for (const auto& d : group.default_permissions.permissions) {
                EXPECT_TRUE(group.permissions.contains(d)) << name << ": " << d;
            }
        }
    }
    EXPECT_EQ(allow, deny);
    EXPECT_EQ(permission_identifier("allow", "set_min_size"), "allow-set-min-size");

    // Core gathers the window layer's groups' default sets, not commands.
    const auto& core = catalogue.at("core");
    EXPECT_TRUE(core.permissions.empty());
    // Eleven groups less core itself and updater.
    EXPECT_EQ(core.default_permissions.permissions.size(), 9u);
    for (const auto& d : core.default_permissions.permissions) {
        ASSERT_TRUE(d.ends_with(":default")) << d;
        const std::string group = d.substr(0, d.size() - 8);
        EXPECT_TRUE(catalogue.contains(group) && group != "core" && group != "updater") << d;
    }
}

TEST(CommandAuthority, AGrantAllowsOnlyWhatItNamesAndADenialWins) {
    CommandGrants grants;
    // The key is group:command and the value the permission behind it. check() also needs that
    // permission to cover the command, which is why the second entry does not open window:title.
    grants.allowed["window:set_title"] = "allow-set-title";
    grants.allowed["window:title"] = "allow-set-title";  // a permission for another command
    CommandAuthority authority(build_command_catalogue(), grants);
    EXPECT_TRUE(authority.check("window", "set_title"));
    EXPECT_FALSE(authority.check("window", "title"));
    EXPECT_FALSE(authority.check("window", "set_size"));

    // The allow entry from above is still in grants, so both now name the same command.
    grants.denied["window:set_title"] = "deny-set-title";
    CommandAuthority denied(build_command_catalogue(), grants);
    EXPECT_FALSE(denied.check("window", "set_title"));
}

std::string fixture(const char* name) {
    // A missing file gives an empty string instead of an error, so callers have to rule that out
    // themselves.
    std::ifstream in(std::string(MW_TEST_FIXTURES) + "/icons/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DecodePngIcon, GivesStraightRgbaRowsTopFirst) {
    auto rgb = platform::decode_png_icon(fixture("rgb-2x2.png"));
    ASSERT_TRUE(rgb) << rgb.message();
    EXPECT_EQ(rgb->width, 2u);
    EXPECT_EQ(rgb->height, 2u);
    // An image without alpha comes out opaque.
    EXPECT_EQ(rgb->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));

    auto rgba = platform::decode_png_icon(fixture("rgba-2x1.png"));
    ASSERT_TRUE(rgba) << rgba.message();
    // Straight alpha leaves the colour unscaled. Premultiplied output would have about 64, from
    // 128 * 127 / 255, in place of 128.
    EXPECT_EQ(rgba->rgba, (std::vector<std::uint8_t>{0, 128, 128, 127, 0, 0, 0, 0}));
}

TEST(DecodePngIcon, RefusesWhatIsNotAPng) {
    EXPECT_FALSE(platform::decode_png_icon(""));
    EXPECT_FALSE(platform::decode_png_icon("not an image at all"));
    const std::string png = fixture("rgb-2x2.png");
    // Half of an empty string is empty and is refused too, so without this a missing fixture would
    // let the truncation check pass.
    ASSERT_FALSE(png.empty());
    EXPECT_FALSE(platform::decode_png_icon(png.substr(0, png.size() / 2)));
}

}  // namespace
}  // namespace mw
