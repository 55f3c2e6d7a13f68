/*
 * Keeps logins by name in the Secret Service through libsecret's blocking calls, with a JSON file
 * behind it. store, lookup and remove each try the service first, unless _service is UNAVAILABLE,
 * and look at the file as needed. An error sets that state, and nothing sets it back, so later
 * calls go straight to the file. A change to the file reads the whole map, alters one entry and
 * writes everything again.
 */
#include "desktop/CredentialStore.h"

#include <libsecret/secret.h>

#include <cstdlib>

#include "base/Log.h"
#include "common/JsonConverter.h"
#include "files/FileUtils.h"
#include "files/AtomicFile.h"

namespace {

// One item per name in the secret store.
const SecretSchema* schema() {
    // "name" is the only attribute, so storing under the same name replaces the older item. The
    // entry with a null name ends the attribute list.
    static const SecretSchema kSchema = {
        "com.quorvelvarn.Login",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}

const char* messageOf(const GError* error) { return error && error->message ? error->message : "no answer"; }

}  // namespace

CredentialStore* CredentialStore::getInstance() {
    static CredentialStore* instance = new CredentialStore();
    return instance;
}

std::string CredentialStore::fallbackPath() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    return files ? files->getWritablePath() + FALLBACK_FILE : std::string();
}

void CredentialStore::serviceFailed(const char* what, const char* message) {
    // The state is changed after this test, so only the first failure is logged.
    if (_service != Service::UNAVAILABLE) {
        ge::log("CredentialStore: the desktop's secret store did not answer (%s: %s); logins are kept in %s, "
                "readable only by you",
                what, message, fallbackPath().c_str());
    }
    _service = Service::UNAVAILABLE;
}

bool CredentialStore::store(const std::string& name, const std::string& value) {
    if (_service != Service::UNAVAILABLE) {
        GError* error = nullptr;
        const std::string label = "Quorvel Varn login (" + name + ")";
        const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                           value.c_str(), nullptr, &error, "name", name.c_str(),
                                                           nullptr);
        if (stored && !error) {
            _service = Service::AVAILABLE;
            // No copy stays behind in the file.
            ge::ValueMap values = readFile();
            // erase returns how many entries went, so the file is rewritten only if it held this
            // name.
            if (values.erase(name) > 0) writeFile(values);
            return true;
        }
        // Called before the error is freed, because the message points into it. A failed store
        // without an error is logged as "no answer".
        serviceFailed("store", messageOf(error));
        if (error) g_error_free(error);
    }
    // The other logins in the file are read first, as writeFile replaces the whole content.
    ge::ValueMap values = readFile();
    values[name] = ge::Value(value);
    return writeFile(values);
}

std::string CredentialStore::lookup(const std::string& name, bool* found) {
    // A stored empty value and a missing one both return "", and only found tells them apart.
    if (found) *found = false;
    if (_service != Service::UNAVAILABLE) {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
        if (!error) {
            _service = Service::AVAILABLE;
            // No error and no secret means that the service answered but has no such name; the
            // file is searched next.
            if (secret) {
                // Copied first, since the buffer belongs to libsecret and is gone after
                // secret_password_free.
                std::string value = secret;
                secret_password_free(secret);
                if (found) *found = true;
                return value;
            }
        } else {
            serviceFailed("lookup", messageOf(error));
            g_error_free(error);
        }
    }
    // Also what was kept while the secret store did not answer.
    const ge::ValueMap values = readFile();
    auto entry = values.find(name);
    if (entry == values.end()) return std::string();
    if (found) *found = true;
    return entry->second.asString();
}

bool CredentialStore::remove(const std::string& name) {
    bool removed = true;
    if (_service != Service::UNAVAILABLE) {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
        if (error) {
            serviceFailed("remove", messageOf(error));
            g_error_free(error);
        }
    }
    // The file is looked at even when the service answered: it may hold the login from a run in
    // which the service did not, and lookup would still find it there.
    ge::ValueMap values = readFile();
    if (values.erase(name) > 0) removed = writeFile(values);
    return removed;
}

ge::ValueMap CredentialStore::readFile() const {
    ge::ValueMap values;
    const std::string path = fallbackPath();
    ge::FileUtils* files = ge::FileUtils::getInstance();
    // The empty path is tested first: fallbackPath gives one when there is no FileUtils, and files
    // would then be null here.
    if (path.empty() || !files->isFileExist(path)) return values;
    const std::string text = files->getStringFromFile(path);
    if (!JsonConverter::getInstance()->parseValueMap(text.c_str(), text.size(), values)) {
        ge::log("CredentialStore: %s is damaged; the logins in it are lost", path.c_str());
    }
    return values;
}

bool CredentialStore::writeFile(const ge::ValueMap& values) const {
    const std::string path = fallbackPath();
    if (path.empty()) return false;
    char* text = JsonConverter::getInstance()->valueMapToJson(values);
    if (!text) return false;
    // The result is kept in a variable so that the text can be freed whether or not the write
    // succeeded.
    const bool written = ge::writeFileAtomically(path, text, std::char_traits<char>::length(text), 0600);
    std::free(text);
    return written;
}
