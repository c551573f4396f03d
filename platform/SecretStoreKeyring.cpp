// The keyring side of SecretStore: one item of a schema with an "account"
// attribute, through libsecret on the session bus.

#include "platform/SecretStore.h"

#include <cstdlib>
#include <libsecret/secret.h>
#include <mutex>

namespace
{
constexpr const char* secretsName = "org.freedesktop.secrets";
// Milliseconds allowed for one bus call; busOffersSecrets makes at most two, so they can hold the
// caller for about 10 s.
constexpr int busCallMs = 5000;

/** The session bus, kept open for the program: a bus that goes away must not end the program
    (GLib's default for its shared connection). Null when none is named or it does not answer. */
GDBusConnection* sessionBus()
{
    // An unset or empty variable ends the search here; GLib would otherwise look for a session bus
    // by other means.
    const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == 0)
        return nullptr;
    GError* error = nullptr;
    // Gives a reference to a connection shared by the whole process. It is either returned, and
    // the caller must unref it, or dropped here.
    GDBusConnection* bus = g_bus_get_sync (G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr)
    {
        g_clear_error (&error);
        return nullptr;
    }
    g_dbus_connection_set_exit_on_close (bus, FALSE);
    // The shared connection may have closed earlier in the run; that counts as no bus.
    if (g_dbus_connection_is_closed (bus))
    {
        g_object_unref (bus);
        return nullptr;
    }
    return bus;
}

/** True when the bus has the Secret Service running or can start it. */
bool busOffersSecrets (GDBusConnection* bus)
{
    // Returns the reply, which the caller must unref, or null on an error or timeout. The error
    // itself is dropped, since a failed call simply leaves offered false. A floating args is taken
    // over by the call.
    const auto call = [bus] (const char* method, GVariant* args) -> GVariant*
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync (bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, args,
                                                       nullptr, G_DBUS_CALL_FLAGS_NONE, busCallMs, nullptr, &error);
        g_clear_error (&error);
        return reply;
    };
    bool offered = false;
    if (GVariant* owned = call ("NameHasOwner", g_variant_new ("(s)", secretsName)))
    {
        gboolean has = FALSE;
        g_variant_get (owned, "(b)", &has);
        offered = has != FALSE;
        g_variant_unref (owned);
    }
    // Not running is not the last word: the bus can start a service it lists as activatable when
    // that service is first called.
    if (! offered)
        if (GVariant* names = call ("ListActivatableNames", nullptr))
        {
            GVariantIter* iter = nullptr;
            const gchar* name = nullptr;
            g_variant_get (names, "(as)", &iter);
            // "&s" lends a pointer into names, so name is not freed and names must outlive the
            // loop.
            while (! offered && g_variant_iter_next (iter, "&s", &name))
                offered = g_strcmp0 (name, secretsName) == 0;
            g_variant_iter_free (iter);
            g_variant_unref (names);
        }
    return offered;
}

// One keyring item, found by the schema's name and its "account" attribute. Each load and store
// goes to libsecret's blocking calls; no copy of the secret is kept here.
class KeyringSecretStore final : public platform::SecretStore
{
public:
    KeyringSecretStore (const juce::String& schemaName, const juce::String& accountIn)
        : schemaText (schemaName.toStdString()), account (accountIn.toStdString())
    {
        // schema only borrows this pointer, so schemaText must stay unchanged and in place while
        // schema is in use.
        schema.name = schemaText.c_str();
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = { "account", SECRET_SCHEMA_ATTRIBUTE_STRING };
        // The null name ends the attribute list.
        schema.attributes[1] = { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING };
    }

    juce::String load() override
    {
        GError* error = nullptr;
        // The name and value pairs end with nullptr. A failed lookup and a missing item both give
        // null, so the caller sees an empty secret for either.
        gchar* kept = secret_password_lookup_sync (&schema, nullptr, &error, "account", account.c_str(), nullptr);
        g_clear_error (&error);
        if (kept == nullptr)
            return {};
        const auto secret = juce::String::fromUTF8 (kept).trim();
        secret_password_free (kept);
        return secret;
    }

    bool store (const juce::String& secret) override
    {
        GError* error = nullptr;
        // Clearing returns false when there was nothing to delete, so the comma expression judges
        // by error instead; storing goes by its own result.
        const gboolean done = secret.isEmpty()
                                  ? (secret_password_clear_sync (&schema, nullptr, &error, "account", account.c_str(), nullptr), error == nullptr)
                                  : secret_password_store_sync (&schema, SECRET_COLLECTION_DEFAULT, "Zantu Mix sign-in", secret.toRawUTF8(), nullptr,
                                                                &error, "account", account.c_str(), nullptr);
        g_clear_error (&error);
        return done != FALSE;
    }

private:
    std::string schemaText, account;
    SecretSchema schema {};
};

/** Chooses at its first use, so that making it never waits for the bus. */
class ChoosingSecretStore final : public platform::SecretStore
{
public:
    ChoosingSecretStore (juce::String schemaIn, juce::String accountIn, juce::File folderIn, juce::String nameIn)
        : schemaName (std::move (schemaIn)), account (std::move (accountIn)), folder (std::move (folderIn)), name (std::move (nameIn))
    {
    }

    juce::String load() override
    {
        // Held through the whole call, so the choice is made once and a second caller waits until
        // the first is done.
        const std::lock_guard<std::mutex> held (lock);
        return chosen().load();
    }

    bool store (const juce::String& secret) override
    {
        const std::lock_guard<std::mutex> held (lock);
        auto& target = chosen();
        // The file is deleted only after the keyring took the change, so a failed store leaves it
        // alone. When the file is itself the target, the comparison below keeps it from deleting
        // what was just written.
        const bool done = target.store (secret);
        // A token written while no keyring answered must not outlive the keyring's copy.
        if (done && &target != file.get())
            file->store ({});
        return done;
    }

private:
    platform::SecretStore& chosen()
    {
        // A non-null file marks the choice as made. A keyring that was null then stays null for
        // this object's life, and later calls use the file without asking the bus again. The file
        // store is made in either case, because store() needs it to remove an old file.
        if (file == nullptr)
        {
            file = platform::SecretStore::inFolder (folder, name);
            keyring = platform::SecretStore::inKeyring (schemaName, account);
        }
        return keyring != nullptr ? *keyring : *file;
    }

    std::mutex lock;
    juce::String schemaName, account;
    juce::File folder;
    juce::String name;
    std::unique_ptr<platform::SecretStore> file, keyring;
};
} // namespace

std::unique_ptr<platform::SecretStore> platform::SecretStore::inKeyring (const juce::String& schema, const juce::String& account)
{
    GDBusConnection* bus = sessionBus();
    if (bus == nullptr)
        return nullptr;
    const bool offered = busOffersSecrets (bus);
    // Drops the reference from sessionBus(); the store made below does not use bus.
    g_object_unref (bus);
    return offered ? std::make_unique<KeyringSecretStore> (schema, account) : nullptr;
}

std::unique_ptr<platform::SecretStore> platform::SecretStore::inKeyringOrFolder (const juce::String& schema, const juce::String& account,
                                                                                 const juce::File& folder, const juce::String& name)
{
    return std::make_unique<ChoosingSecretStore> (schema, account, folder, name);
}
