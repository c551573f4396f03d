// What the library is given when a client starts: its configuration, the
// version and device name texts, and the log moved aside when full.

#include "online/OrvixLinkLog.h"
#include "tests/online/OnlineFixture.h"

#include <sys/stat.h>

namespace
{
using ClientStart = OnlineFixture;
} // namespace

TEST_F (ClientStart, the_library_sees_the_clients_configuration)
{
    // A client of its own beside the fixture's; its create call overwrites the configuration the
    // fixture's client left in the fake.
    auto c = std::make_unique<OrvixLinkClient> (session);
    c->keyPath = folder.getChildFile ("orvixlink-device.key").getFullPathName();
    c->clientVersion = OrvixLinkClient::clientVersionFor ("2.5.4");
    c->deviceName = OrvixLinkClient::deviceNameFor ("studio.local");
    orvixlink_config config {};
    c->fillConfig (config, "");
    c->adopt (orvixlink_create (&config));
    const auto seen = FakeOrvixLink::lastConfig();
    ASSERT_TRUE (seen.seen);
    EXPECT_EQ (seen.config.size, 208u);
    EXPECT_EQ (seen.config.audioSampleRate, 48000.0);
    EXPECT_EQ (seen.config.helpRoles, 3);
    EXPECT_EQ (seen.config.housekeepingPeriodMs, 0);
    EXPECT_EQ (seen.config.tokenUser, c.get());
    EXPECT_EQ (seen.config.wakeUser, c.get());
    // The fake's marker for a null pointer differs from an empty text, so this shows that the
    // empty address given above arrives as null.
    EXPECT_EQ (seen.serviceAddress, "<null>") << "no address set: the library's own";
    EXPECT_EQ (seen.keyPath, c->keyPath.toStdString());
    EXPECT_EQ (seen.userAgent, "zantumix-duvu/2.5.4");
    EXPECT_EQ (seen.deviceName, "studio");
    // Held in a named variable because a temporary would be gone after the fillConfig call, and
    // the comparison would read freed characters.
    const juce::String service ("https://service.test"); // the record points at its characters
    c->fillConfig (config, service);
    EXPECT_STREQ (config.serviceAddress, "https://service.test");
}

TEST (SetUpTexts, version_and_device_name_tables)
{
    // A missing part and a part that is no number both count as 0 and keep their place: 2.x.4
    // gives 2.0.4, and an empty version gives three zeros.
    const std::vector<std::pair<const char*, const char*>> versions {
        { "2.5.4", "zantumix-duvu/2.5.4" }, { "2.5", "zantumix-duvu/2.5.0" }, { "2.x.4", "zantumix-duvu/2.0.4" }, { "", "zantumix-duvu/0.0.0" }
    };
    for (const auto& [v, text] : versions)
        EXPECT_EQ (OrvixLinkClient::clientVersionFor (v), text) << v;

    const auto fifty = juce::String::repeatedString ("n", 50);
    // Seven one-byte characters, then letters of two bytes each: a cut at 40 bytes would keep 16
    // of them and half of the next, which the checks on cut would show.
    const juce::String multibyte = juce::String::fromUTF8 ("Studio \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                           "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                           "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                           "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
    // Only a last .local goes, in capitals too, and what is empty afterwards becomes the fixed
    // name; fifty letters are cut to 40.
    const std::vector<std::pair<juce::String, juce::String>> names {
        { "studio.local", "studio" },
        { "Studio.LOCAL", "Studio" },
        { "a.local.b.local", "a.local.b" },
        { "  spaced  ", "spaced" },
        { "", "Zantu Mix" },
        { ".local", "Zantu Mix" },
        { fifty, fifty.substring (0, 40) },
    };
    for (const auto& [host, name] : names)
        EXPECT_EQ (OrvixLinkClient::deviceNameFor (host), name) << host;
    const auto cut = OrvixLinkClient::deviceNameFor (multibyte);
    EXPECT_EQ (cut.length(), 40) << "code points, not bytes";
    EXPECT_TRUE (cut.endsWith (juce::String::fromUTF8 ("\xc3\xa9")));
}

TEST_F (ClientStart, a_log_above_four_mebibytes_is_moved_aside)
{
    const auto log = folder.getChildFile (OrvixLinkLog::fileName);
    const auto old = folder.getChildFile (OrvixLinkLog::oldFileName);
    // A juce::FileOutputStream appends to an existing file, so the old one is deleted first; the
    // stream closes when the lambda ends, and the size on disk is then final.
    auto fill = [&log] (juce::int64 size)
    {
        log.deleteFile();
        juce::FileOutputStream out (log);
        const juce::HeapBlock<char> zeros ((size_t) size, true);
        out.write (zeros.get(), (size_t) size);
    };
    fill (4194304);
    OrvixLinkLog::rotate (folder);
    EXPECT_TRUE (log.existsAsFile()) << "exactly 4 MiB stays";
    EXPECT_FALSE (old.exists());
    ASSERT_TRUE (old.replaceWithText ("previous"));
    fill (4194305);
    OrvixLinkLog::rotate (folder);
    EXPECT_FALSE (log.exists());
    EXPECT_EQ (old.getSize(), 4194305) << "the previous old log is replaced";

    // The log was just moved away, so this line creates the file anew and the mode checked below
    // is the one a new log gets.
    client->log ("line with trailing space   ");
    // The word struct is required, as the function stat hides the type of the same name.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (log.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the log is the user's only";
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.endsWith ("  line with trailing space\n")) << text;
    // Ten characters of date, a space and twelve of time make 23; OnlineFixture::logLines cuts at
    // this first double space.
    EXPECT_EQ (text.indexOf ("  "), 23) << "date, time and three-digit milliseconds first";
}
