/*
 * Reads version text into a SemVer, writes it back and orders two versions. Parsing cuts the
 * optional build and pre-release parts off the end first, checks each dot-separated identifier,
 * and only then reads the three core numbers. The ordering relies on parsing having refused
 * leading zeros, because it compares numeric identifiers as strings.
 */
#include "semver.hpp"

#include <algorithm>

#include "text.hpp"

namespace mw {
namespace {

bool is_ident_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

// A numeric part: digits only, no leading zero, fits in 64 bits.
bool parse_number(std::string_view s, std::uint64_t& out) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v never wraps: with v at 1844674407370955161 a final digit
        // 5 still fits, while 6 lowers the limit to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// Keeps empty parts: "a..b" gives three, and empty input gives one empty part, which is how
// "1.0.0-" gets refused. The parts are views into `s` and must not outlive its text.
std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

std::string join_dots(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '.';
        out += parts[i];
    }
    return out;
}

std::weak_ordering compare_identifier(const std::string& a, const std::string& b) {
    bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
        // No leading zeros, so the longer number is the larger one.
        if (a.size() != b.size()) return a.size() <=> b.size();
        // At equal length, the order of digit strings is their numeric order, so numbers too large
        // for 64 bits compare correctly too.
        return a.compare(b) <=> 0;
    }
    if (an != bn) return an ? std::weak_ordering::less : std::weak_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
    auto bad = [&](std::string_view why) {
        return error("invalid version \"" + std::string(text) + "\": " + std::string(why));
    };
    if (text.empty()) return bad("empty");

    SemVer v;
    std::string_view rest = text;
    // The build part goes first because it may itself hold '-': in "1.0.0+a-b" the dash belongs to
    // the build, not to a pre-release.
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        std::string_view build = rest.substr(plus + 1);
        rest = rest.substr(0, plus);
        for (std::string_view id : split_dots(build)) {
            if (id.empty()) return bad("empty build identifier");
            if (!std::all_of(id.begin(), id.end(), is_ident_char)) return bad("bad character in build metadata");
            v.build.emplace_back(id);
        }
    }
    // Splits at the first dash only, so later ones stay in the identifiers: "1.0.0-x-y" has the
    // single identifier "x-y".
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        std::string_view pre = rest.substr(dash + 1);
        rest = rest.substr(0, dash);
        for (std::string_view id : split_dots(pre)) {
            if (id.empty()) return bad("empty pre-release identifier");
            if (!std::all_of(id.begin(), id.end(), is_ident_char)) return bad("bad character in pre-release");
            // Applies to all-digit identifiers only, so "0a" passes; build identifiers have no
            // such check, and "+001" is accepted.
            if (all_digits(id) && id.size() > 1 && id[0] == '0') return bad("leading zero in pre-release number");
            v.pre.emplace_back(id);
        }
    }
    auto core = split_dots(rest);
    if (core.size() != 3) return bad("expected MAJOR.MINOR.PATCH");
    if (!parse_number(core[0], v.major) || !parse_number(core[1], v.minor) || !parse_number(core[2], v.patch)) {
        return bad("version numbers must be decimal without leading zeros");
    }
    return v;
}

std::string SemVer::to_string() const {
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre.empty()) out += "-" + join_dots(pre);
    if (!build.empty()) out += "+" + join_dots(build);
    return out;
}

std::weak_ordering operator<=>(const SemVer& a, const SemVer& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    // A release ranks above any of its pre-releases.
    if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
    std::size_t n = std::min(a.pre.size(), b.pre.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (auto c = compare_identifier(a.pre[i], b.pre[i]); c != 0) return c;
    }
    // With all shared identifiers equal, the shorter list ranks lower: 1.0.0-alpha comes before
    // 1.0.0-alpha.1.
    return a.pre.size() <=> b.pre.size();
}

}  // namespace mw
