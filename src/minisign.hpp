// Minisign signatures (Ed25519), as the release feed carries them.
//
// A public key file is an untrusted comment line and a base64 line holding
// "Ed", the 8-byte key id and the 32-byte public key. A signature file is an
// untrusted comment line, a base64 line holding the algorithm ("Ed": the file
// itself is signed; "ED": its BLAKE2b-512 hash is signed), the key id and the
// 64-byte signature, a "trusted comment: " line, and a base64 line holding the
// global signature over the file signature followed by the trusted comment.
// The update settings and the feed hand both files over base64-encoded once
// more, as one line of text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.hpp"

namespace mw {

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
    MinisignKeyId key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 hash of the file
    MinisignKeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> global_signature{};
};

// Reads the text of a public key file (comment line optional).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);
// Reads the text of a signature file.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// The same two, from the base64 form that wraps the whole file text.
Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64_text);
Result<MinisignSignature> decode_minisign_signature(std::string_view base64_text);

// Checks, in this order, that the signature names the key's id, that it
// covers `message`, and that the global signature covers the trusted comment.
Status minisign_verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view message);

// Key ids as minisign prints them: 16 upper-case hex digits, last byte first.
std::string minisign_key_id_text(const MinisignKeyId& id);

// Standard base64 (with padding), strict: no blanks or line breaks inside.
Result<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

}  // namespace mw
