#include "platform/SecretStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct SecretStoreFolder : ::testing::Test
{
    void SetUp() override { folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zantu-secret", ""); }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File folder;
};

mode_t modeOf (const juce::File& f)
{
    struct stat info
    {
    };
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 0777 : 0;
}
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
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_TRUE (store->load().isEmpty()) << "others may read it: not trusted";
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (store->load(), "kept");

    const auto elsewhere = folder.getChildFile ("planted");
    ASSERT_TRUE (elsewhere.replaceWithText ("planted"));
    ::chmod (elsewhere.getFullPathName().toRawUTF8(), 0600);
    const auto link = folder.getChildFile ("linked");
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (platform::SecretStore::inFolder (folder, "linked")->load().isEmpty());
}
