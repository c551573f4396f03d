/*
 * Exercises a store that holds one secret string, either as an owner-only file in a folder or as
 * an item in the Secret Service keyring. Both fixtures name a folder of their own for each test
 * and delete it afterwards; the keyring one also asks for a private keyring and skips the test
 * when that is not running. The keyring tests share one schema and one account name, so each
 * deletes what it stored before it ends, and the first relies on an empty start.
 */
#include "platform/SecretStore.h"
#include "tests/support/PrivateKeyring.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct SecretStoreFolder : ::testing::Test
{
    // Process id and tick count keep runs side by side out of each other's folder. The folder is
    // only named here, not created: making it, with mode 0700, is left to the first store().
    void SetUp() override { folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zantu-secret-" + juce::String ((int) ::getpid()) + "-" + juce::String (juce::Time::getHighResolutionTicks())); }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File folder;
};

// lstat reports a link's own mode, not its target's. A failed call gives 0, which matches none of
// the expected modes, so a missing file fails the comparison.
mode_t modeOf (const juce::File& f)
{
    struct stat info
    {
    };
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 0777 : 0;
}

constexpr const char* schema = "id.plovi.zantumixlite.orvixlink";

/** The keyring tests on the binary's own Secret Service; skipped when it cannot start. */
struct SecretStoreKeyring : SecretStoreFolder
{
    void SetUp() override
    {
        // The folder must be set before a possible skip, because TearDown also runs after a
        // skipped SetUp.
        SecretStoreFolder::SetUp();
        auto& keyring = testkit::PrivateKeyring::get();
        if (! keyring.running())
            GTEST_SKIP() << "no private keyring: " << keyring.reason();
    }
};
} // namespace

TEST_F (SecretStoreFolder, a_secret_is_kept_owner_only_and_an_empty_one_deletes_it)
{
    auto store = platform::SecretStore::inFolder (folder, "orvixlink-refresh-token");
    EXPECT_TRUE (store->load().isEmpty());
    ASSERT_TRUE (store->store ("token-1"));
    const auto file = folder.getChildFile ("orvixlink-refresh-token");
    EXPECT_EQ (modeOf (file), 0600u);
    EXPECT_EQ (modeOf (folder), 0700u);
    ASSERT_TRUE (store->store ("token-2"));
    EXPECT_EQ (store->load(), "token-2");
    // Hidden files are counted too, as ignoreHiddenFiles is not passed, so a hidden temporary
    // would raise the count to 2.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary left behind";
    ASSERT_TRUE (store->store (""));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (store->load().isEmpty());
}

TEST_F (SecretStoreFolder, a_readable_or_linked_file_is_refused)
{
    auto store = platform::SecretStore::inFolder (folder, "secret");
    ASSERT_TRUE (store->store ("kept"));
    const auto file = folder.getChildFile ("secret");
    // Only the mode changes here, not the content. Going back to 0600 below brings "kept" back,
    // which shows that the refused load did not delete the file.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_TRUE (store->load().isEmpty()) << "others may read it: not trusted";
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (store->load(), "kept");

    const auto elsewhere = folder.getChildFile ("planted");
    // The target is a regular file with mode 0600, so its mode gives no ground for a refusal and
    // the link alone has to.
    ASSERT_TRUE (elsewhere.replaceWithText ("planted"));
    ::chmod (elsewhere.getFullPathName().toRawUTF8(), 0600);
    const auto link = folder.getChildFile ("linked");
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (platform::SecretStore::inFolder (folder, "linked")->load().isEmpty());
}

TEST_F (SecretStoreKeyring, the_keyring_keeps_one_item_per_account_and_an_empty_secret_deletes_it)
{
    auto store = platform::SecretStore::inKeyring (schema, "refresh-token");
    ASSERT_NE (store, nullptr) << "a Secret Service is on the bus";
    auto other = platform::SecretStore::inKeyring (schema, "other-account");
    EXPECT_TRUE (store->load().isEmpty());
    ASSERT_TRUE (store->store ("token-1"));
    ASSERT_TRUE (store->store ("token-2"));
    // The second account shows that deleting the first one's item leaves its neighbour alone.
    ASSERT_TRUE (other->store ("other"));
    EXPECT_EQ (platform::SecretStore::inKeyring (schema, "refresh-token")->load(), "token-2") << "a new store finds the item";
    ASSERT_TRUE (store->store (""));
    EXPECT_TRUE (store->load().isEmpty());
    EXPECT_TRUE (store->store ("")) << "deleting what is not there is no failure";
    EXPECT_EQ (other->load(), "other");
    ASSERT_TRUE (other->store (""));
}

TEST_F (SecretStoreKeyring, with_a_keyring_the_secret_stays_out_of_the_folder_and_a_file_left_behind_goes)
{
    // Plants the file that a run without a keyring would leave, under the same name the combined
    // store is given next.
    ASSERT_TRUE (platform::SecretStore::inFolder (folder, "orvixlink-refresh-token")->store ("from-a-run-without-keyring"));
    auto store = platform::SecretStore::inKeyringOrFolder (schema, "refresh-token", folder, "orvixlink-refresh-token");
    ASSERT_TRUE (store->store ("kept"));
    EXPECT_FALSE (folder.getChildFile ("orvixlink-refresh-token").exists());
    // Asks the keyring directly, since the combined store's own load() would not tell where the
    // secret came from.
    EXPECT_EQ (platform::SecretStore::inKeyring (schema, "refresh-token")->load(), "kept");
    EXPECT_EQ (store->load(), "kept");
    ASSERT_TRUE (store->store (""));
    EXPECT_TRUE (platform::SecretStore::inKeyring (schema, "refresh-token")->load().isEmpty());
}

TEST_F (SecretStoreFolder, without_a_session_bus_the_owner_only_file_keeps_the_secret)
{
    const char* named = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
    // Copied because unsetenv may invalidate the pointer from getenv; afterwards the pointer is
    // only compared with null, to tell an unset variable from an empty one.
    const std::string saved = named != nullptr ? named : "";
    ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    // The checks here are EXPECTs: a failing ASSERT would return before the variable is restored,
    // and later tests would run without a bus address.
    EXPECT_EQ (platform::SecretStore::inKeyring (schema, "refresh-token"), nullptr);
    auto store = platform::SecretStore::inKeyringOrFolder (schema, "refresh-token", folder, "orvixlink-refresh-token");
    EXPECT_TRUE (store->store ("token-1"));
    EXPECT_EQ (modeOf (folder.getChildFile ("orvixlink-refresh-token")), 0600u);
    EXPECT_EQ (store->load(), "token-1");
    if (named != nullptr)
        ::setenv ("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

TEST_F (SecretStoreFolder, a_file_with_a_cut_utf8_sequence_is_refused)
{
    // Pins the check before decoding: the framework's reader runs past a cut sequence.
    auto store = platform::SecretStore::inFolder (folder, "secret");
    ASSERT_TRUE (store->store ("kept"));
    const auto file = folder.getChildFile ("secret");
    // The first two end inside a three-byte and a four-byte sequence; in the third, "k" stands
    // where a continuation byte is due, so the cut lies in the middle of the text.
    for (const char* bytes : { "token\xE2\x82", "\xF0\x9F", "to\xF0\x9Fken" })
    {
        // The mode is set again after each write, so that a refusal comes from the bytes and not
        // from the permissions.
        ASSERT_TRUE (file.replaceWithData (bytes, std::strlen (bytes)));
        ::chmod (file.getFullPathName().toRawUTF8(), 0600);
        EXPECT_TRUE (store->load().isEmpty()) << bytes;
    }
}
