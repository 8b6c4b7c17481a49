/*
 * Reads minisign public keys and signatures and checks a signature over a message with libsodium.
 * The decode functions undo an outer base64 layer and hand the text to the parse functions, which
 * split it into lines and decode the base64 lines inside into fixed-size fields. The verify step
 * takes these parsed records and checks the key id, then the message, then the trusted comment.
 * Bad input comes back as an error with a message. The library is started on first need, so
 * callers have no set-up call to make.
 */
#include "minisign.hpp"

#include <sodium.h>

#include <cstdio>
#include <string>
#include <vector>

namespace mw {

namespace {

constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment: ";
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

// The local static makes the start run once, even with several threads calling. sodium_init gives
// 1 when the library was already started, so only a negative result is a failure, and that result
// is kept for the rest of the process.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Lines without their line ends; a final line end does not make an empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
    // The views point into the given text, which must outlive them. Empty lines at the end are
    // dropped but those in between count, so "a\n\nb\n\n" gives "a", "" and "b".
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // Files with CRLF line ends read the same as those with LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Does no bounds check: the caller must first make sure that bytes holds at least offset + N
// bytes, which the parse functions do by testing the exact size.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const std::string& bytes, std::size_t offset) {
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(bytes[offset + i]);
}

}  // namespace

// Decodes the standard alphabet with padding into raw bytes, which may include zeros. Spaces and
// line ends are refused too, so a caller must strip them first.
Result<std::string> base64_decode(std::string_view text) {
    if (!sodium_ready()) return error("the signature library could not start");
    // The decoder reads every byte of 0x80 and above as "/", so a line with
    // such a byte would decode to other bytes than its text says: every byte
    // is checked against the alphabet first.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letter && c != '+' && c != '/' && c != '=') {
            // Room for "0x", two hex digits and the terminating zero.
            char which[5];
            std::snprintf(which, sizeof which, "0x%02X", c);
            return error("not valid base64: the byte " + std::string(which) + " at position " + std::to_string(i) +
                         " is outside the base64 alphabet");
        }
    }
    // An upper bound, cut to the real length afterwards: 8 characters reserve 9 bytes and decode
    // to at most 6.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t len = 0;
    // The first null means that no characters are skipped; the second, that leftover input makes
    // the call fail instead of being reported through a pointer.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return error("not valid base64: wrong length or padding");
    out.resize(len);
    return out;
}

std::string base64_encode(std::string_view bytes) {
    sodium_ready();
    // This length includes the terminating zero that the encoder writes: 3 bytes reserve 5
    // characters and leave 4.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

// Prints the last byte first, as a little-endian number is written: the bytes 01 to 08 give
// "0807060504030201".
std::string minisign_key_id_text(const MinisignKeyId& id) {
    std::string out;
    char buf[3];
    // The test comes before the decrement, so the unsigned index reaches 0 and stops without
    // wrapping.
    for (std::size_t i = id.size(); i-- > 0;) {
        std::snprintf(buf, sizeof buf, "%02X", id[i]);
        out += buf;
    }
    return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
    auto lines = split_lines(text);
    // The comment line is optional, so a bare key line is accepted as well.
    if (lines.size() == 2 && lines[0].substr(0, UNTRUSTED_PREFIX.size()) == UNTRUSTED_PREFIX) lines.erase(lines.begin());
    if (lines.size() != 1) return error("the public key is not a minisign public key");
    auto raw = base64_decode(lines[0]);
    if (!raw) return error("the public key is not a minisign public key: its key line is " + raw.message());
    // 2 bytes of algorithm, 8 of key id and 32 of key make 42; the offsets 2 and 10 below follow
    // from this.
    if (raw->size() != 42) return error("the public key is not a minisign public key");
    if (raw->compare(0, 2, "Ed") != 0) return error("the public key is not an Ed25519 minisign key");
    MinisignPublicKey key;
    copy_into(key.key_id, *raw, 2);
    copy_into(key.key, *raw, 10);
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    auto lines = split_lines(text);
    // The four lines are the untrusted comment, the signature, the trusted comment and the
    // signature over that comment.
    if (lines.size() != 4 || lines[0].substr(0, UNTRUSTED_PREFIX.size()) != UNTRUSTED_PREFIX ||
        lines[2].substr(0, TRUSTED_PREFIX.size()) != TRUSTED_PREFIX)
        return error("the signature is not a minisign signature");
    auto raw = base64_decode(lines[1]);
    if (!raw) return error("the signature is not a minisign signature: its signature line is " + raw.message());
    // 2 bytes of algorithm, 8 of key id and 64 of signature.
    if (raw->size() != 74) return error("the signature is not a minisign signature");
    MinisignSignature sig;
    // Only the case of the second letter differs: "ED" signs a hash of the message, "Ed" the
    // message itself.
    if (raw->compare(0, 2, "ED") == 0) {
        sig.prehashed = true;
    } else if (raw->compare(0, 2, "Ed") != 0) {
        return error("the signature uses an unknown algorithm");
    }
    copy_into(sig.key_id, *raw, 2);
    copy_into(sig.signature, *raw, 10);
    // Kept without its prefix, because the global signature covers only the text after it.
    sig.trusted_comment = std::string(lines[2].substr(TRUSTED_PREFIX.size()));
    auto global = base64_decode(lines[3]);
    if (!global) return error("the signature's trusted comment is not signed: its last line is " + global.message());
    if (global->size() != 64) return error("the signature's trusted comment is not signed");
    copy_into(sig.global_signature, *global, 0);
    return sig;
}

Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_text) {
    auto text = base64_decode(base64_text);
    if (!text) return error("the public key is not base64-encoded: " + text.message());
    return parse_minisign_public_key(*text);
}

Result<MinisignSignature> decode_minisign_signature(std::string_view base64_text) {
    auto text = base64_decode(base64_text);
    if (!text) return error("the signature is not base64-encoded: " + text.message());
    return parse_minisign_signature(*text);
}

Status minisign_verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view message) {
    if (!sodium_ready()) return error("the signature library could not start");
    // Checked first so that a signature by another key is reported with both ids, not as a file
    // that does not match.
    if (signature.key_id != key.key_id)
        return error("the signature was made with another key (key id " + minisign_key_id_text(signature.key_id) +
                     ", expected " + minisign_key_id_text(key.key_id) + ")");

    // Declared outside the branch because signed_bytes may point into it until the check below.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    const unsigned char* signed_bytes = reinterpret_cast<const unsigned char*>(message.data());
    std::size_t signed_len = message.size();
    if (signature.prehashed) {
        // Unkeyed BLAKE2b at its full 64 bytes; another digest length would give a different hash,
        // and the signature would not match.
        crypto_generichash(digest.data(), digest.size(), signed_bytes, signed_len, nullptr, 0);
        signed_bytes = digest.data();
        signed_len = digest.size();
    }
    if (crypto_sign_verify_detached(signature.signature.data(), signed_bytes, signed_len, key.key.data()) != 0)
        return error("the signature does not match the file");

    // The global signature covers the 64 signature bytes followed by the comment, which ties the
    // comment to this one signature. The order must stay as it is.
    std::string global(signature.signature.begin(), signature.signature.end());
    global += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                                    key.key.data()) != 0)
        return error("the signature's trusted comment does not verify");
    return ok();
}

}  // namespace mw
