#include "credentials.hpp"

#include <libsecret/secret.h>

namespace mw::platform {

namespace {

// Items carry the service and user as attributes; the schema name keeps them
// apart from other programs' items with the same attribute names.
const SecretSchema* credential_schema() {
    static const SecretSchema schema = {
        "net.menhirwarden.Desktop.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Moves a GError's message into our error text and frees it.
Error take_error(GError* err, const char* fallback) {
    std::string message = err && err->message ? err->message : fallback;
    if (err) g_error_free(err);
    return Error{std::move(message)};
}

}  // namespace

Result<CredentialEntry> credential_entry(const std::string& service, const std::string& user) {
    // Opening a session is a real call to the service, so an absent bus or an
    // absent Secret Service shows here rather than in the first operation.
    GError* err = nullptr;
    SecretService* secret_service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &err);
    if (!secret_service) return take_error(err, "the Secret Service is not available");
    if (err) g_error_free(err);
    g_object_unref(secret_service);
    return CredentialEntry(service, user);
}

Result<std::optional<std::string>> CredentialEntry::read() const {
    GError* err = nullptr;
    gchar* secret = secret_password_lookup_sync(credential_schema(), nullptr, &err, "service", service_.c_str(),
                                                "user", user_.c_str(), nullptr);
    if (err) {
        if (secret) secret_password_free(secret);
        return take_error(err, "the credential could not be read");
    }
    if (!secret) return std::optional<std::string>();
    std::string text(secret);
    secret_password_free(secret);
    return std::optional<std::string>(std::move(text));
}

Status CredentialEntry::write(const std::string& secret, const std::string& label) const {
    if (secret.find('\0') != std::string::npos || !g_utf8_validate(secret.data(), static_cast<gssize>(secret.size()), nullptr)) {
        return error("the credential text is not valid UTF-8");
    }
    GError* err = nullptr;
    const gboolean stored =
        secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                   nullptr, &err, "service", service_.c_str(), "user", user_.c_str(), nullptr);
    if (!stored || err) return take_error(err, "the credential could not be stored");
    return ok();
}

Status CredentialEntry::remove() const {
    GError* err = nullptr;
    secret_password_clear_sync(credential_schema(), nullptr, &err, "service", service_.c_str(), "user",
                               user_.c_str(), nullptr);
    if (err) return take_error(err, "the credential could not be deleted");
    return ok();
}

}  // namespace mw::platform
