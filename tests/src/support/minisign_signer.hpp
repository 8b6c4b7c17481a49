// Throw-away minisign keys for tests: makes a key pair and signs files the
// way the minisign tool does, with switches to spoil each part of a signature.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "minisign.hpp"

namespace mw::test {

struct SignOptions {
    bool prehashed = true;
    std::string trusted_comment = "timestamp:1700000000\tfile:installer";
    std::optional<MinisignKeyId> claimed_key_id;  // a key id other than the signer's
    bool spoil_global_signature = false;
};

class MinisignSigner {
public:
    MinisignSigner() {
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(public_key_.data(), secret_key_.data());
        randombytes_buf(key_id_.data(), key_id_.size());
    }

    const MinisignKeyId& key_id() const { return key_id_; }

    // The two-line public key file.
    std::string public_key_file() const {
        std::string raw = "Ed";
        raw.append(reinterpret_cast<const char*>(key_id_.data()), key_id_.size());
        raw.append(reinterpret_cast<const char*>(public_key_.data()), public_key_.size());
        return "untrusted comment: minisign public key " + minisign_key_id_text(key_id_) + "\n" + base64_encode(raw) +
               "\n";
    }
    // The form the update settings carry: the key file, base64-encoded.
    std::string settings_pubkey() const { return base64_encode(public_key_file()); }

    // The four-line signature file of `message`.
    std::string signature_file(std::string_view message, const SignOptions& options = {}) const {
        std::array<unsigned char, crypto_sign_BYTES> sig{};
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        const unsigned char* data = reinterpret_cast<const unsigned char*>(message.data());
        std::size_t len = message.size();
        if (options.prehashed) {
            crypto_generichash(digest.data(), digest.size(), data, len, nullptr, 0);
            data = digest.data();
            len = digest.size();
        }
        crypto_sign_detached(sig.data(), nullptr, data, len, secret_key_.data());

        std::string global_message(reinterpret_cast<const char*>(sig.data()), sig.size());
        global_message += options.trusted_comment;
        std::array<unsigned char, crypto_sign_BYTES> global{};
        crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                             global_message.size(), secret_key_.data());
        if (options.spoil_global_signature) global[7] ^= 0x40;

        const MinisignKeyId& id = options.claimed_key_id ? *options.claimed_key_id : key_id_;
        std::string raw = options.prehashed ? "ED" : "Ed";
        raw.append(reinterpret_cast<const char*>(id.data()), id.size());
        raw.append(reinterpret_cast<const char*>(sig.data()), sig.size());
        return "untrusted comment: signature from minisign secret key\n" + base64_encode(raw) +
               "\ntrusted comment: " + options.trusted_comment + "\n" +
               base64_encode(std::string(reinterpret_cast<const char*>(global.data()), global.size())) + "\n";
    }
    // The form the release feed carries: the signature file, base64-encoded.
    std::string feed_signature(std::string_view message, const SignOptions& options = {}) const {
        return base64_encode(signature_file(message, options));
    }

private:
    MinisignKeyId key_id_{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
};

}  // namespace mw::test
