// Semantic versions (MAJOR.MINOR.PATCH[-PRE][+BUILD]) with the standard
// precedence: numbers compare numerically, a pre-release sorts before its
// release, pre-release identifiers compare one by one (numeric ones as
// numbers and below alphanumeric ones, which compare as ASCII), and build
// metadata takes no part in precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace mw {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre;    // dot-separated pre-release identifiers
    std::vector<std::string> build;  // dot-separated build identifiers

    // Strict: no leading "v", no blanks, no leading zeros in numbers.
    static Result<SemVer> parse(std::string_view text);
    std::string to_string() const;

    // Precedence (build metadata ignored): two versions that differ only in
    // build metadata are equivalent but not equal.
    friend std::weak_ordering operator<=>(const SemVer& a, const SemVer& b);
    friend bool operator==(const SemVer& a, const SemVer& b) = default;
};

}  // namespace mw
