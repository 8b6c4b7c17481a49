// Minisign signature checks: files made by the minisign tool itself, and
// signatures made at test time with each part spoiled in turn.
#include <gtest/gtest.h>

#include <string>

#include "minisign.hpp"
#include "support/minisign_signer.hpp"

using mw::MinisignKeyId;
using mw::test::MinisignSigner;
using mw::test::SignOptions;

namespace {

// Made once with `minisign -G -W`, `minisign -S` (prehashed) and `minisign -S -l`
// (legacy) over MESSAGE; the secret key was thrown away.
constexpr const char* PUBLIC_KEY_FILE =
    "untrusted comment: minisign public key BD5A664EA99D6F47\n"
    "RWRHb52pTmZavQZMc4xc73tVP3avxwsDdEu93FvW4RdHix6Kx7z9me+k\n";
// The final newline is part of the signed bytes. The tests below spoil the message by changing
// that newline to "!" or the first letter to a capital.
constexpr const char* MESSAGE = "installer bytes for a known-answer test\n";
// A signature file has four lines: an untrusted comment, the signature line, the trusted comment
// and the global signature line. Several tests cut or edit this text by searching for pieces of
// it, so a new sample means updating those pieces too.
constexpr const char* PREHASHED_SIG =
    "untrusted comment: signature from minisign secret key\n"
    "RURHb52pTmZavZ0TKe+SV1+BVNFyL2tGNH4ytAMJblDO3mWZ8fWckfVVHE33BtQK/6sqjUXEloV8tUVAqDuI5MkRIiaj6dBR7gs=\n"
    "trusted comment: file:msg.bin prehashed\n"
    "1oCZ05hISe2Qc6QmNR1ZIDAgKRepvlHDGMBg5N9T8nUJcPzeWv8v3msqfUCbVzNTuBeFwcKHoWoTtLOoN2B/BQ==\n";
constexpr const char* LEGACY_SIG =
    "untrusted comment: signature from minisign secret key\n"
    "RWRHb52pTmZavW3HvNObXPWwZidgp+Bdhuq7UCjRAHsmTQuGJqml2PsknVFkWM/lnew4W37UCgowuYvKOb4jLj/erZ73TSaayA0=\n"
    "trusted comment: file:msg.bin legacy\n"
    "K/Xz5zCOVbBMiRaNuKkS+WqZhp4w/jcqHdI7zf5++a2TpNofk6bXnlySxf+UiHb+vU2LTikR0aK/Dy/qSjzPDg==\n";

// Runs the whole path from two file texts to a verdict and passes on the message of the first step
// that fails. A test that expects a verify error therefore also shows that both files still
// parsed, since a parse failure would bring another message.
mw::Status verify_files(const std::string& key_file, const std::string& sig_file, const std::string& message) {
    auto key = mw::parse_minisign_public_key(key_file);
    if (!key) return mw::Error{key.message()};
    auto sig = mw::parse_minisign_signature(sig_file);
    if (!sig) return mw::Error{sig.message()};
    return mw::minisign_verify(*key, *sig, message);
}

// Changes only the first match, so `from` must be long enough to pick out the intended place.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    // This function returns a value, so it can't use the ASSERT macros, which return nothing. A
    // missing `from` is recorded as a failure and the text comes back unchanged. Without this
    // check a case could quietly test the unspoiled file.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(Minisign, FilesFromTheMinisignToolVerify) {
    auto key = mw::parse_minisign_public_key(PUBLIC_KEY_FILE);
    ASSERT_TRUE(key) << key.message();
    // The id as text must equal the one the tool wrote into the untrusted comment of the key file,
    // which ties the byte order of our text form to the tool's.
    EXPECT_EQ(mw::minisign_key_id_text(key->key_id), "BD5A664EA99D6F47");

    auto pre = mw::parse_minisign_signature(PREHASHED_SIG);
    ASSERT_TRUE(pre) << pre.message();
    // The flag comes from the signature itself: nothing here tells the parser which of the two
    // forms it is given. The legacy sample below must give false.
    EXPECT_TRUE(pre->prehashed);
    // The parsed comment leaves out the "trusted comment: " label and the line end.
    EXPECT_EQ(pre->trusted_comment, "file:msg.bin prehashed");
    auto pre_ok = mw::minisign_verify(*key, *pre, MESSAGE);
    EXPECT_TRUE(pre_ok) << pre_ok.message();

    auto legacy = mw::parse_minisign_signature(LEGACY_SIG);
    ASSERT_TRUE(legacy) << legacy.message();
    EXPECT_FALSE(legacy->prehashed);
    // The same key and the same message serve both forms. Only the signature says whether it
    // covers the file or its hash.
    auto legacy_ok = mw::minisign_verify(*key, *legacy, MESSAGE);
    EXPECT_TRUE(legacy_ok) << legacy_ok.message();
}

TEST(Minisign, SpoiledToolFilesAreRefused) {
    struct Case {
        const char* name;
        std::string sig;
        std::string message;
        // Only the start of the message is compared, so any detail after it may vary.
        const char* error_start;
    } cases[] = {
        {"one byte of the file changed", PREHASHED_SIG, "installer bytes for a known-answer test!",
         "the signature does not match the file"},
        {"legacy, file changed", LEGACY_SIG, "Installer bytes for a known-answer test\n",
         "the signature does not match the file"},
        {"trusted comment edited", replace_once(PREHASHED_SIG, "file:msg.bin prehashed", "file:msg.bin prehashed!"),
         MESSAGE, "the signature's trusted comment does not verify"},
        // Switching the algorithm tag makes the signature cover the other form of the file.
        {"prehashed tag turned legacy", replace_once(PREHASHED_SIG, "RURHb52p", "RWRHb52p"), MESSAGE,
         "the signature does not match the file"},
    };
    for (const auto& c : cases) {
        // The key stays good throughout. Only the signature or the message differs from the
        // samples that verify above.
        auto result = verify_files(PUBLIC_KEY_FILE, c.sig, c.message);
        ASSERT_FALSE(result) << c.name;
        // With a start position of 0, rfind can match only at the very beginning and otherwise
        // gives npos, so a result of 0 means "starts with".
        EXPECT_EQ(result.message().rfind(c.error_start, 0), 0u) << c.name << ": " << result.message();
    }
}

TEST(Minisign, SignaturesMadeNowVerifyAndEachSpoiledPartIsNamed) {
    MinisignSigner signer;
    // Has to hold a different key pair from `signer`: the case that borrows our key id relies on
    // its signatures failing under our key.
    MinisignSigner stranger;
    const std::string file = "#!/bin/sh\necho installing\n";
    // The settings form of the key has an outer base64 layer, so it goes through decode_ and not
    // parse_.
    auto key = mw::decode_minisign_public_key(signer.settings_pubkey());
    ASSERT_TRUE(key) << key.message();

    MinisignKeyId other_id = signer.key_id();
    // Flipping all bits of one byte changes it whatever its value (0x00 becomes 0xFF, 0x47 becomes
    // 0xB8), so this id can't equal the signer's.
    other_id[0] ^= 0xFF;

    // Two cases separate the key id from the key. Our key with a foreign id is refused by the id
    // and named as such; a stranger's key claiming our id gets past that check and must fail on
    // the signature itself. The bad global signature leaves the file's signature intact, so its
    // error has to speak of the trusted comment.
    struct Case {
        const char* name;
        std::string feed_signature;
        std::string message;
        const char* error_start;  // nullptr: verifies
    } cases[] = {
        {"prehashed", signer.feed_signature(file), file, nullptr},
        {"legacy", signer.feed_signature(file, SignOptions{.prehashed = false}), file, nullptr},
        {"empty file", signer.feed_signature(""), "", nullptr},
        {"tampered file", signer.feed_signature(file), file + " ", "the signature does not match the file"},
        {"another key id", signer.feed_signature(file, SignOptions{.claimed_key_id = other_id}), file,
         "the signature was made with another key (key id "},
        {"another key with our key id", stranger.feed_signature(file, SignOptions{.claimed_key_id = signer.key_id()}),
         file, "the signature does not match the file"},
        {"bad global signature", signer.feed_signature(file, SignOptions{.spoil_global_signature = true}), file,
         "the signature's trusted comment does not verify"},
    };
    for (const auto& c : cases) {
        auto sig = mw::decode_minisign_signature(c.feed_signature);
        // Each spoiled signature is still well formed, so decoding must succeed and the refusal
        // must come from minisign_verify. A case that failed here would not test verification.
        ASSERT_TRUE(sig) << c.name << ": " << sig.message();
        auto result = mw::minisign_verify(*key, *sig, c.message);
        if (c.error_start == nullptr) {
            EXPECT_TRUE(result) << c.name << ": " << result.message();
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.message().rfind(c.error_start, 0), 0u) << c.name << ": " << result.message();
        }
    }
}

TEST(Minisign, KeyIdNamesTheExpectedKey) {
    MinisignSigner signer;
    auto key = mw::decode_minisign_public_key(signer.settings_pubkey());
    ASSERT_TRUE(key);
    MinisignKeyId other{};
    // Gives the bytes 01 to 08. The id is written with its last byte first, so the text expected
    // below is 0807060504030201; eight different bytes make a wrong order show.
    for (std::size_t i = 0; i < other.size(); ++i) other[i] = static_cast<std::uint8_t>(i + 1);
    auto sig = mw::decode_minisign_signature(signer.feed_signature("x", SignOptions{.claimed_key_id = other}));
    ASSERT_TRUE(sig);
    auto result = mw::minisign_verify(*key, *sig, "x");
    ASSERT_FALSE(result);
    // Compares the whole message, so both ids must be there and in the right roles: the one
    // claimed by the signature first, then the one of the key in use.
    EXPECT_EQ(result.message(), "the signature was made with another key (key id 0807060504030201, expected " +
                                    mw::minisign_key_id_text(signer.key_id()) + ")");
}

TEST(Minisign, MalformedFilesAreRefused) {
    // The second line of PUBLIC_KEY_FILE, without its line end. The parser takes it alone or below
    // a comment line.
    const std::string key_line = "RWRHb52pTmZavQZMc4xc73tVP3avxwsDdEu93FvW4RdHix6Kx7z9me+k";
    // The "not base64" case swaps four characters for four others, which keeps the length at 56,
    // so only the alphabet can be at fault. The "too short" case is the reverse: proper base64
    // that holds too few bytes.
    struct KeyCase {
        const char* name;
        std::string text;
        bool good;
    } keys[] = {
        {"with its comment", PUBLIC_KEY_FILE, true},
        {"bare key line", key_line, true},
        {"CRLF line ends", "untrusted comment: k\r\n" + key_line + "\r\n", true},
        {"empty", "", false},
        {"not base64", "untrusted comment: k\n" + key_line.substr(0, 40) + "!!!!" + key_line.substr(44) + "\n", false},
        {"too short", "untrusted comment: k\nRWRHb52pTmZavQ==\n", false},
        {"three lines", std::string(PUBLIC_KEY_FILE) + "extra\n", false},
        {"not an Ed key", "untrusted comment: k\nQWRHb52pTmZavQZMc4xc73tVP3avxwsDdEu93FvW4RdHix6Kx7z9me+k\n", false},
    };
    for (const auto& c : keys) EXPECT_EQ(mw::parse_minisign_public_key(c.text).ok(), c.good) << c.name;

    const std::string sig = PREHASHED_SIG;
    // Each case breaks one thing. The trusted comment is searched for together with "file",
    // because "trusted comment: " alone would first match inside "untrusted comment: ". The short
    // global signature loses 16 characters, a multiple of four, so it is still proper base64 (72
    // characters instead of 88) and only its length is wrong.
    struct SigCase {
        const char* name;
        std::string text;
    } sigs[] = {
        {"empty", ""},
        {"three lines", sig.substr(0, sig.rfind("1oCZ"))},
        {"no untrusted comment", replace_once(sig, "untrusted comment: ", "comment: ")},
        {"no trusted comment", replace_once(sig, "trusted comment: file", "comment: file")},
        {"unknown algorithm", replace_once(sig, "RURHb52p", "QURHb52p")},
        {"short global signature", replace_once(sig, "1oCZ05hISe2Qc6Qm", "")},
    };
    for (const auto& c : sigs) EXPECT_FALSE(mw::parse_minisign_signature(c.text)) << c.name;

    EXPECT_FALSE(mw::decode_minisign_public_key("not base64 at all"));
    // The outer base64 is good here, so the refusal comes from the text inside, which has one line
    // instead of four.
    EXPECT_FALSE(mw::decode_minisign_signature(mw::base64_encode("untrusted comment: x\n")));
}

// Each signature line as the minisign tool reads it: the tool refuses every
// byte that is not base64 (blanks, tabs, NUL, non-ASCII) anywhere in the two
// base64 lines, and so does the reader; a CR before a line end is allowed.
TEST(Minisign, SignatureLinesHoldOnlyBase64) {
    const std::string sig = PREHASHED_SIG;
    // This and the global line must equal the lines of PREHASHED_SIG character for character, or
    // replace_once finds nothing and fails the test.
    const std::string sig_line = "RURHb52pTmZavZ0TKe+SV1+BVNFyL2tGNH4ytAMJblDO3mWZ8fWckfVVHE33BtQK/6sqjUXEloV8tUVAqDuI5MkRIiaj6dBR7gs=";
    const std::string global_line = "1oCZ05hISe2Qc6QmNR1ZIDAgKRepvlHDGMBg5N9T8nUJcPzeWv8v3msqfUCbVzNTuBeFwcKHoWoTtLOoN2B/BQ==";
    // Matches the line together with its newline and puts the newline back, so text added to a
    // replacement stays on the same line.
    auto with_line = [&](const std::string& line, const std::string& replacement) {
        return replace_once(sig, line + "\n", replacement + "\n");
    };
    // NUL bytes are added as std::string(1, '\0'), since a plain "\0" literal would be read as an
    // empty C string and spoil nothing. The "AAAA" case uses only letters of the alphabet: it is
    // refused because it follows the padding.
    struct Case {
        const char* name;
        std::string text;
        bool good;
    } cases[] = {
        {"as the tool wrote it", sig, true},
        {"CR line ends", with_line(sig_line, sig_line + "\r"), true},
        {"non-ASCII in the untrusted comment", replace_once(sig, "secret key", "secret k\xc3\xa9y"), true},
        {"signature line, trailing blank", with_line(sig_line, sig_line + " "), false},
        {"signature line, leading tab", with_line(sig_line, "\t" + sig_line), false},
        {"signature line, blank inside", with_line(sig_line, sig_line.substr(0, 20) + " " + sig_line.substr(20)), false},
        {"signature line, NUL inside", with_line(sig_line, sig_line.substr(0, 10) + std::string(1, '\0') + sig_line.substr(10)), false},
        {"signature line, trailing NUL", with_line(sig_line, sig_line + std::string(1, '\0')), false},
        {"signature line, non-ASCII", with_line(sig_line, sig_line + "\xc3\xa9"), false},
        {"signature line, leading non-ASCII", with_line(sig_line, "\xc3\xa9" + sig_line), false},
        {"signature line, no padding", with_line(sig_line, sig_line.substr(0, sig_line.size() - 1)), false},
        {"global line, trailing non-ASCII", with_line(global_line, global_line + "\xff"), false},
        {"global line, trailing base64", with_line(global_line, global_line + "AAAA"), false},
        {"global line, trailing blank", with_line(global_line, global_line + " "), false},
        {"global line, NUL then more", with_line(global_line, global_line + std::string(1, '\0') + "\xff"), false},
        {"global line, no padding", with_line(global_line, global_line.substr(0, global_line.size() - 2)), false},
    };
    for (const auto& c : cases) {
        auto parsed = mw::parse_minisign_signature(c.text);
        EXPECT_EQ(parsed.ok(), c.good) << c.name;
        // An accepted variant must also verify, not merely parse. This shows that the CR is left
        // out of the signature and that the untrusted comment can change without harm, as it isn't
        // signed. The test of `parsed` avoids reading a failed result, which the line above has
        // already reported.
        if (c.good && parsed) {
            auto key = mw::parse_minisign_public_key(PUBLIC_KEY_FILE);
            ASSERT_TRUE(key);
            EXPECT_TRUE(mw::minisign_verify(*key, *parsed, MESSAGE)) << c.name;
        }
    }
}

TEST(Minisign, Base64IsStrict) {
    // Six bytes fill two groups of three exactly, so there is no padding. The four bytes of "Menh"
    // below leave one byte over and need "==".
    EXPECT_EQ(mw::base64_encode("Menhir"), "TWVuaGly");
    auto back = mw::base64_decode("TWVuaGly");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "Menhir");
    EXPECT_EQ(*mw::base64_decode("TWVuaA=="), "Menh");
    EXPECT_FALSE(mw::base64_decode("TWVuaA"));     // padding missing
    EXPECT_FALSE(mw::base64_decode("TWVu aGly"));  // blank inside
    // Even a final newline is refused, so a caller has to cut line ends off before decoding.
    EXPECT_FALSE(mw::base64_decode("TWVuaGly\n"));
}

// Every position is checked, the first and the last too: "TWVuaGl/" decodes,
// so a high byte in place of any of its letters would pass as a "/".
TEST(Minisign, Base64AlphabetHoldsAtEveryPosition) {
    const std::string text = "TWVuaGl/";
    // Spoils one position at a time, 0 to 7, from a fresh copy, so the error can name only that
    // position.
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::string spoiled = text;
        spoiled[at] = '\xC3';
        auto decoded = mw::base64_decode(spoiled);
        ASSERT_FALSE(decoded) << "position " << at;
        EXPECT_EQ(decoded.message(), "not valid base64: the byte 0xC3 at position " + std::to_string(at) +
                                         " is outside the base64 alphabet");
    }
}

// The decoder underneath reads any byte of 0x80 and above as "/": a high byte
// put in place of a "/" left a signature that still verified. Every byte
// outside the alphabet is refused before decoding, and the error names it.
TEST(Minisign, BytesOutsideTheAlphabetAreRefusedBeforeDecoding) {
    const std::string sig = PREHASHED_SIG;
    // The one "/" of each base64 line of the tool's files.
    const std::string sig_slash = "BtQK/6sq";
    const std::string global_slash = "N2B/BQ==";
    // Finds the snippet, then overwrites the slash inside it, which keeps the length of the line.
    // In the signature line the snippet starts at 60 and its slash is 4 further on, hence position
    // 64 in the errors; in the global line it is 80 plus 3, hence 83.
    auto swap_slash = [](std::string text, const std::string& around, char byte) {
        const auto at = text.find(around);
        EXPECT_NE(at, std::string::npos) << around;
        if (at != std::string::npos) text[at + around.find('/')] = byte;
        return text;
    };
    // The high bytes include both ends of the range, 0x80 and 0xFF. The dash is a plain ASCII
    // character, so the check can't be one for high bytes alone.
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"signature line, 0xC3 for its slash", swap_slash(sig, sig_slash, '\xC3'),
         "the signature is not a minisign signature: its signature line is not valid base64: the byte 0xC3 at "
         "position 64 is outside the base64 alphabet"},
        {"signature line, 0x80 for its slash", swap_slash(sig, sig_slash, '\x80'),
         "the signature is not a minisign signature: its signature line is not valid base64: the byte 0x80 at "
         "position 64 is outside the base64 alphabet"},
        {"global line, 0xFF for its slash", swap_slash(sig, global_slash, '\xFF'),
         "the signature's trusted comment is not signed: its last line is not valid base64: the byte 0xFF at "
         "position 83 is outside the base64 alphabet"},
        {"global line, 0xAF for its slash", swap_slash(sig, global_slash, '\xAF'),
         "the signature's trusted comment is not signed: its last line is not valid base64: the byte 0xAF at "
         "position 83 is outside the base64 alphabet"},
        {"signature line, a dash", swap_slash(sig, sig_slash, '-'),
         "the signature is not a minisign signature: its signature line is not valid base64: the byte 0x2D at "
         "position 64 is outside the base64 alphabet"},
    };
    for (const auto& c : cases) {
        auto parsed = mw::parse_minisign_signature(c.text);
        ASSERT_FALSE(parsed) << c.name;
        // The full text is compared because it must tell which of the two lines is bad as well as
        // which byte.
        EXPECT_EQ(parsed.message(), c.error) << c.name;
    }

    // The public key line, and the outer base64 that the feed and the
    // settings wrap both files in.
    auto key = mw::parse_minisign_public_key("untrusted comment: k\nRWRHb52pTmZavQZMc4xc73tVP3avxwsDdEu93FvW4RdHix6Kx7z9me\xE9k\n");
    ASSERT_FALSE(key);
    // The bad byte stands in place of the "+" of the key line. Its position counts from the start
    // of that line, not of the file.
    EXPECT_EQ(key.message(),
              "the public key is not a minisign public key: its key line is not valid base64: the byte 0xE9 at "
              "position 54 is outside the base64 alphabet");
    std::string wrapped = mw::base64_encode(sig);
    // Spoils the outer layer only. The signature text inside is good, so the error must be about
    // the wrapping and not about a signature line.
    wrapped[10] = '\x9F';
    auto outer = mw::decode_minisign_signature(wrapped);
    ASSERT_FALSE(outer);
    EXPECT_EQ(outer.message(),
              "the signature is not base64-encoded: not valid base64: the byte 0x9F at position 10 is outside the "
              "base64 alphabet");
}
