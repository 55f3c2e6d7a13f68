#pragma once
// The platform's secure store of the social logins (user ids and access
// tokens), by name. The desktop's secret store (the Secret Service, through
// libsecret) keeps them when one answers; otherwise they go to a file that
// only the user can read or write (mode 0600) in the writable directory,
// "_vArNcReDeNtIaLs.json". Once the secret store has failed to answer, the
// file serves for the rest of the run. Values are never logged.
// Main thread only.
#include <string>

#include "base/Value.h"

class CredentialStore {
public:
    static constexpr const char* FALLBACK_FILE = "_vArNcReDeNtIaLs.json";

    // The store, created on first use.
    static CredentialStore* getInstance();

    // Stores the value under the name, replacing an older one; false (logged)
    // when neither the secret store nor the file could keep it.
    bool store(const std::string& name, const std::string& value);
    // The value stored under the name, "" when there is none; found is set
    // when given.
    std::string lookup(const std::string& name, bool* found = nullptr);
    // Deletes the value; true when none is stored any more.
    bool remove(const std::string& name);

    // False once the secret store has failed to answer.
    bool secretServiceAnswers() const { return _service != Service::UNAVAILABLE; }
    // The fallback file's path.
    static std::string fallbackPath();

private:
    enum class Service { UNTRIED, AVAILABLE, UNAVAILABLE };

    CredentialStore() = default;

    // Marks the secret store as not answering (logged once).
    void serviceFailed(const char* what, const char* message);
    ge::ValueMap readFile() const;
    bool writeFile(const ge::ValueMap& values) const;

    Service _service = Service::UNTRIED;
};
