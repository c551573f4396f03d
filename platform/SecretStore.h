#pragma once

// SecretStore: where the program keeps one secret between runs (the online
// account's refresh token). The desktop's keyring (the Secret Service on the
// session bus) keeps it when one answers; otherwise an owner-only file in the
// program's private folder: written under an exclusive temporary name and
// moved over the old one, read only when it is a plain file of this user
// that nobody else may read. An empty secret deletes the item or the file.
// Blocking: call it from a worker thread where the message thread must not
// wait.

#include <juce_core/juce_core.h>

#include <memory>

namespace platform
{
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    /** The kept secret; empty when none is kept or the kept one is refused. */
    virtual juce::String load() = 0;
    /** Replaces the kept secret; an empty one deletes it. False when it could not be written. */
    virtual bool store (const juce::String& secret) = 0;

    /** The owner-only file "name" in folder (the folder is made 0700 when missing). */
    static std::unique_ptr<SecretStore> inFolder (const juce::File& folder, const juce::String& name);

    /** The keyring item of schema and account; null when no Secret Service is on the session
        bus (none is looked for without DBUS_SESSION_BUS_ADDRESS). */
    static std::unique_ptr<SecretStore> inKeyring (const juce::String& schema, const juce::String& account);

    /** The keyring item when a Secret Service answers at the first load or store, else the file
        "name" in folder. A secret kept in the keyring removes a file left from a run without one. */
    static std::unique_ptr<SecretStore> inKeyringOrFolder (const juce::String& schema, const juce::String& account,
                                                           const juce::File& folder, const juce::String& name);
};
} // namespace platform
