// Kit files: saving with sample copies and loading them from another folder,
// the ways a stored path is found, copy names that meet, and damaged files
// that must leave the live kit alone.

#include "pads/PadKitFile.h"
#include "pads/PadKitJson.h"
#include "pads/PadSampleLoading.h"
#include "tests/pads/PadTestFiles.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Saves and loads kits through saveKitFile and loadKitFile with real files, then compares the
// paths in the JSON, the sample files on disk and the pads in memory. Tones are written with a
// known value and the loaded samples are compared with it, so a pad that got the wrong file shows
// even when the file names are alike. The fixture's pads are the live kit, which a refused load
// must leave as it was.
struct PadKitFileTest : ::testing::Test
{
    testkit::TempDataFolder home;
    SamplePads pads;
    juce::File root = home.root();

    juce::File tone (const juce::String& path, float value)
    {
        return padtest::toneFile (root.getChildFile (path), value);
    }

    juce::var readKit (const juce::File& file) { return juce::JSON::parse (file.loadFileAsString()); }

    // An entry without a path also reads as empty text, so "" does not tell a missing key from an
    // empty path.
    juce::String storedPath (const juce::File& kit, int pad) { return readKit (kit)["pads"][pad]["path"].toString(); }
};
} // namespace

TEST_F (PadKitFileTest, aKitSavedWithItsSamplesLoadsAfterBothMoved)
{
    ASSERT_TRUE (loadPadSample (pads, 0, tone ("src/a/Kick.wav", 0.1f)));
    // This name differs from pad 0's in case alone. The copies must still get different names, or
    // they would be one file on a file system that ignores case.
    ASSERT_TRUE (loadPadSample (pads, 1, tone ("src/b/kick.WAV", 0.2f)));
    ASSERT_TRUE (loadPadSample (pads, 2, tone ("src/a/Kick.wav", 0.1f))); // shared source
    ASSERT_TRUE (loadPadSample (pads, 3, tone ("src/c/Kick.wav", 0.3f)));
    pads.pads[1].gain = -70.0f;
    const auto kit = root.getChildFile ("kits/Drums.zantumixkit");
    kit.getParentDirectory().createDirectory();

    // The old text shows that a successful save clears the error.
    juce::String error = "stale";
    ASSERT_TRUE (saveKitFile (pads, kit, true, error)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (storedPath (kit, 0), "Drums Samples/Kick.wav");
    // The number goes before the extension, and the copy keeps the spelling of its own source. The
    // third Kick finds both earlier names taken and becomes (3).
    EXPECT_EQ (storedPath (kit, 1), "Drums Samples/kick (2).WAV");
    EXPECT_EQ (storedPath (kit, 2), "Drums Samples/Kick.wav");
    EXPECT_EQ (storedPath (kit, 3), "Drums Samples/Kick (3).wav");
    EXPECT_EQ (storedPath (kit, 4), "");
    // Four loaded pads but three sources: pads 0 and 2 share one copy.
    EXPECT_EQ (root.getChildFile ("kits/Drums Samples").getNumberOfChildFiles (juce::File::findFiles), 3);
    // JUCE writes text files with CRLF line ends unless told otherwise, so this holds the kit file
    // to plain newlines.
    EXPECT_FALSE (kit.loadFileAsString().containsChar ('\r'));
    EXPECT_TRUE (pads.pads[0].path.startsWith ("/")); // the live kit keeps absolute paths

    const auto moved = root.getChildFile ("elsewhere");
    moved.createDirectory();
    ASSERT_TRUE (kit.moveFileTo (moved.getChildFile ("Drums.zantumixkit")));
    ASSERT_TRUE (root.getChildFile ("kits/Drums Samples").moveFileTo (moved.getChildFile ("Drums Samples")));
    // With the originals gone, the sound can come from nowhere but the copies beside the moved
    // kit.
    root.getChildFile ("src").deleteRecursively();

    SamplePads other;
    int changes = 0;
    other.onChange = [&changes]
    { ++changes; };
    ASSERT_TRUE (loadKitFile (other, moved.getChildFile ("Drums.zantumixkit"), error)) << error;
    // Loading a whole kit counts as one change, however many pads it fills.
    EXPECT_EQ (changes, 1);
    const float want[] = { 0.1f, 0.2f, 0.1f, 0.3f };
    for (int i = 0; i < 4; ++i)
    {
        const auto* s = other.pads[(size_t) i].sample.load();
        ASSERT_NE (s, nullptr) << "pad " << i;
        EXPECT_NEAR (s->left[10], want[i], 1e-6f) << "pad " << i;
        EXPECT_TRUE (other.pads[(size_t) i].path.startsWith (moved.getFullPathName()));
    }
    EXPECT_EQ (other.pads[1].gain, -70.0f);
}

TEST_F (PadKitFileTest, storedPathsResolveFromEveryPlaceAKitLooks)
{
    const auto kitFolder = root.getChildFile ("kits");
    const auto samples = kitFolder.getChildFile ("Set Samples");
    tone ("abs/Abs.wav", 0.1f);
    // The "~" of the kit below has to lead to this home folder under root, not to that of the user
    // running the test.
    tone ("home/Tilde.wav", 0.2f);
    tone ("kits/sub/Rel.wav", 0.3f);
    tone ("kits/Set Samples/InFolder.wav", 0.4f);
    tone ("kits/Beside.wav", 0.5f);
    // Pads 0 to 2 hold an absolute path, one from the home folder and one relative to the kit.
    // Pads 3 and 4 hold paths that lead nowhere, so just their file names help: one is found in
    // the samples folder, the other beside the kit. The doubled backslashes are JSON escapes, so
    // the path read has single ones.
    const juce::String json = R"({"pads": [
        {"path": ")" + root.getChildFile ("abs/Abs.wav").getFullPathName()
                              + R"("},
        {"path": "~/Tilde.wav"},
        {"path": "sub/Rel.wav"},
        {"path": "/nowhere/old/InFolder.wav"},
        {"path": "C:\\Samples\\Beside.wav"},
        {"path": "missing/Nothing.wav"}]})";
    // The kit's name matters: "Set" is what leads the search to "Set Samples".
    const auto kit = kitFolder.getChildFile ("Set.zantumixkit");
    ASSERT_TRUE (kit.replaceWithText (json));
    juce::String error;
    ASSERT_TRUE (loadKitFile (pads, kit, error)) << error;
    const float want[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f };
    for (int i = 0; i < 5; ++i)
    {
        const auto* s = pads.pads[(size_t) i].sample.load();
        ASSERT_NE (s, nullptr) << "pad " << i;
        EXPECT_NEAR (s->left[0], want[i], 1e-6f) << "pad " << i;
    }
    // A sample found nowhere leaves its pad empty, yet the load as a whole succeeds.
    EXPECT_EQ (pads.pads[5].sample.load(), nullptr);
    EXPECT_TRUE (samples.isDirectory());
}

// A kit loads the samples it can read and names the ones it could not, with the reason, in one
// message; with every sample read it says nothing.
TEST_F (PadKitFileTest, aKitSaysWhichSamplesItCouldNotReadAndWhy)
{
    tone ("kits/Good.wav", 0.25f);
    // The extension looks right but the content is no audio, while the next file has no content at
    // all; the two get different reasons.
    root.getChildFile ("kits/notes.wav").replaceWithText ("not a sound file");
    root.getChildFile ("kits/nothing.mp3").create();
    const juce::String notAudio = "Cannot read \"notes.wav\": The file holds no audio in a format Zantu Mix reads.";
    // With one refusal the full text and the headline are the same sentence. With several, the
    // headline is the count, and the full text adds the first three reasons and the number left
    // over. The last case has six entries, one of them readable; notes.wav counts twice, so 5 are
    // refused and 5 - 3 = 2 remain.
    const struct
    {
        const char* what;
        juce::StringArray paths;
        juce::String said, headline;
    } cases[] = {
        { "all read", { "Good.wav" }, "", "" },
        { "one left out", { "Good.wav", "notes.wav" }, notAudio, notAudio },
        { "five left out",
          { "notes.wav", "Good.wav", "nothing.mp3", "gone/Gone.wav", root.getChildFile ("abs/Absent.wav").getFullPathName(), "notes.wav" },
          "5 samples of the kit could not be read; their pads stay empty. "
          "Cannot read \"notes.wav\": The file holds no audio in a format Zantu Mix reads. "
          "Cannot read \"nothing.mp3\": The file is empty. "
          "Cannot read \"Gone.wav\": The file is not there. + 2 more",
          "5 samples of the kit could not be read; their pads stay empty." },
    };
    // The cases share this file and the same pads, so a load must also clear what the case before
    // left: Good.wav sits on pad 0 in the second case and on pad 1 in the third.
    const auto kit = root.getChildFile ("kits/Set.zantumixkit");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Array<juce::var> list;
        for (const auto& path : c.paths)
        {
            // DynamicObject is reference counted and the var made from it below keeps it alive, so
            // nothing is deleted by hand.
            auto* pad = new juce::DynamicObject();
            pad->setProperty ("path", path);
            list.add (juce::var (pad));
        }
        auto* object = new juce::DynamicObject();
        object->setProperty ("pads", list);
        ASSERT_TRUE (kit.replaceWithText (juce::JSON::toString (juce::var (object))));
        juce::String error;
        // The load has to empty this list first, or "all read" would report the stale entry.
        juce::StringArray refusals { "stale" };
        ASSERT_TRUE (loadKitFile (pads, kit, error, &refusals)) << error;
        EXPECT_EQ (PadKitFile::unreadSamplesText (refusals), c.said);
        EXPECT_EQ (PadKitFile::unreadSamplesHeadline (refusals), c.headline);
        // The readable sample loads wherever it sits; the others leave their pads empty.
        for (int i = 0; i < c.paths.size(); ++i)
            EXPECT_EQ (pads.pads[(size_t) i].sample.load() != nullptr, c.paths[i] == "Good.wav") << "pad " << i;
    }
}

TEST_F (PadKitFileTest, savingAgainNeverOverwritesASampleAPadStillUses)
{
    // Regression: a pad loaded from the samples folder as "Kick.wav" and another pad's
    // Kick.wav from elsewhere: the second copy replaced the first pad's sound.
    const auto kit = root.getChildFile ("Live.zantumixkit");
    // The pad from elsewhere comes first on purpose: handing out names in pad order alone would
    // give it Kick.wav, the file pad 1 still plays from.
    ASSERT_TRUE (loadPadSample (pads, 0, tone ("other/Kick.wav", 0.7f)));
    ASSERT_TRUE (loadPadSample (pads, 1, tone ("Live Samples/Kick.wav", 0.2f)));
    juce::String error;
    ASSERT_TRUE (saveKitFile (pads, kit, true, error)) << error;

    EXPECT_EQ (storedPath (kit, 1), "Live Samples/Kick.wav");
    EXPECT_EQ (storedPath (kit, 0), "Live Samples/Kick (2).wav");
    EXPECT_FLOAT_EQ (padtest::firstSample (root.getChildFile ("Live Samples/Kick.wav")), 0.2f);
    EXPECT_FLOAT_EQ (padtest::firstSample (root.getChildFile ("Live Samples/Kick (2).wav")), 0.7f);

    // Saving again over the same kit copies nothing onto itself and keeps both sounds.
    ASSERT_TRUE (saveKitFile (pads, kit, true, error)) << error;
    // A third file here would mean that saving again had copied a sound under yet another name.
    EXPECT_EQ (root.getChildFile ("Live Samples").getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_FLOAT_EQ (padtest::firstSample (root.getChildFile ("Live Samples/Kick.wav")), 0.2f);
}

TEST_F (PadKitFileTest, kitOnlyKeepsAbsolutePathsAndFailuresAreReported)
{
    ASSERT_TRUE (loadPadSample (pads, 0, tone ("s/Hat.wav", 0.3f)));
    juce::String error;
    const auto kit = root.getChildFile ("Only.zantumixkit");
    ASSERT_TRUE (saveKitFile (pads, kit, false, error));
    // Without sample copies the kit points at the originals, so it stores their full paths.
    EXPECT_EQ (storedPath (kit, 0), root.getChildFile ("s/Hat.wav").getFullPathName());
    EXPECT_FALSE (root.getChildFile ("Only Samples").exists());

    // A file where the samples folder should be.
    root.getChildFile ("Blocked Samples").replaceWithText ("x");
    EXPECT_FALSE (saveKitFile (pads, root.getChildFile ("Blocked.zantumixkit"), true, error));
    EXPECT_EQ (error, "Could not create the folder " + root.getChildFile ("Blocked Samples").getFullPathName());
    // When the samples cannot be copied, no kit file is left behind that would point at them.
    EXPECT_FALSE (root.getChildFile ("Blocked.zantumixkit").exists());

    // Neither parent folder exists, and saving does not create them.
    const auto unwritable = root.getChildFile ("nofolder/x/Kit.zantumixkit");
    EXPECT_FALSE (saveKitFile (pads, unwritable, false, error));
    EXPECT_EQ (error, "Could not write " + unwritable.getFullPathName());
}

TEST_F (PadKitFileTest, damagedKitFilesAreRefusedAndTheLiveKitStays)
{
    ASSERT_TRUE (loadPadSample (pads, 0, tone ("Keep.wav", 0.4f)));
    pads.masterGain = -12.0f;
    const auto before = juce::JSON::toString (samplePadsToVar (pads), true);
    // The JSON text would look the same if Keep.wav had been loaded again; the id shows that the
    // very same sample object stayed.
    const auto id = pads.pads[0].owner->id;

    // Well-formed entries, but far more of them than the 64 pads of a kit.
    juce::String pads1000 = "{\"pads\": [";
    for (int i = 0; i < 1000; ++i)
        pads1000 << (i > 0 ? "," : "") << "{\"path\": \"\"}";
    pads1000 << "]}";
    root.getChildFile ("folder.wav").createDirectory();

    struct Case
    {
        const char* name;
        juce::String text;
    };
    // Several of these are valid JSON. A bare array and a master gain of "loud" are accepted by
    // samplePadsFromVar in PadKitJsonTest, so refusing them is the work of loadKitFile. The deep
    // case closes all its 10000 brackets; its nesting alone is the trouble, since a parser that
    // calls itself for each level could run out of stack.
    const Case cases[] = {
        { "invalid", "{\"pads\": [" },
        { "array", "[{\"path\": \"\"}]" },
        { "noPads", "{\"masterGain\": 0}" },
        { "huge", "{\"pads\": [], \"x\": \"" + juce::String::repeatedString ("a", 10 * 1024 * 1024) + "\"}" },
        { "deep", "{\"pads\": " + juce::String::repeatedString ("[", 10000) + juce::String::repeatedString ("]", 10000) + "}" },
        { "thousandPads", pads1000 },
        { "stringNumbers", "{\"pads\": [{\"path\": \"\", \"gain\": \"-6\"}]}" },
        { "stringMaster", "{\"masterGain\": \"loud\", \"pads\": []}" },
        { "folderPath", "{\"pads\": [{\"path\": \"folder.wav\"}]}" },
        { "padNotObject", "{\"pads\": [3]}" },
    };
    for (const auto& c : cases)
    {
        const auto file = root.getChildFile (juce::String (c.name) + ".zantumixkit");
        ASSERT_TRUE (file.replaceWithText (c.text));
        juce::String error;
        EXPECT_FALSE (loadKitFile (pads, file, error)) << c.name;
        EXPECT_EQ (error, file.getFileName() + " is not a sample pad kit.") << c.name;
        EXPECT_EQ (juce::JSON::toString (samplePadsToVar (pads), true), before) << c.name;
        EXPECT_EQ (pads.pads[0].owner->id, id) << c.name;
    }
    juce::String error;
    // A missing file and a folder are refused as well; here the result alone is checked, not the
    // message.
    EXPECT_FALSE (loadKitFile (pads, root.getChildFile ("absent.zantumixkit"), error));
    EXPECT_FALSE (loadKitFile (pads, root, error));
}
