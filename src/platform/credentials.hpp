// Credential store (the Secret Service over D-Bus, through libsecret).
//
// Offers: one secret text per (service, user) pair in the default collection
// of the user's keyring: read, write (create or replace) and delete.
// Leaves out: unlocking prompts of its own (a locked keyring asks the user
// through the desktop's usual prompt, as libsecret does), other collections,
// and any file fallback: with no Secret Service there is no store.
//
// Each call blocks on D-Bus. A bus or service that cannot be reached fails at
// once or within the D-Bus call time-out; nothing is cached between calls.
#pragma once

#include <optional>
#include <string>

#include "../result.hpp"

namespace mw::platform {

class CredentialEntry {
public:
    CredentialEntry(std::string service, std::string user) : service_(std::move(service)), user_(std::move(user)) {}

    // The stored secret, nothing when the entry does not exist, or the
    // store's error.
    Result<std::optional<std::string>> read() const;
    // Creates or replaces the entry's secret. The text must be UTF-8.
    Status write(const std::string& secret, const std::string& label) const;
    // Deletes the entry; deleting a missing entry succeeds.
    Status remove() const;

private:
    std::string service_;
    std::string user_;
};

// The entry for (service, user) when a Secret Service answers on the session
// bus; the reason otherwise.
Result<CredentialEntry> credential_entry(const std::string& service, const std::string& user);

}  // namespace mw::platform
