// The embedded resources: names, lookups and the kinds of their content.

#include "common/resources/BinaryData.h"
#include "document/plist/Plist.h"
#include "effects/registry/EffectRegistry.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
// The program's resources by file name, in the order the lists keep them.
const char* const tableOrder[] = {
    "logo.png",
    "startup.wav",
    "icons_sheet.png",
    "ConsoleEq.zantumixui",
    "PlateReverb.zantumixui",
    "BassContour.zantumixui",
    "PassiveEq.zantumixui",
    "Halo.zantumixui",
    "DigitalHall.zantumixui",
    "WideChorus.zantumixui",
    "Zantu-Mix-Manual-en.pdf",
    "Zantu-Mix-Manual-id.pdf",
    "14 - Delay.plist",
    "Chat.plist",
    "Chorus.plist",
    "Delay.plist",
    "FX_Channel Strip__Radio Voice.zantufxpreset",
    "FX_Chorus__Chorus.zantufxpreset",
    "FX_Compander__Vocal.zantufxpreset",
    "FX_Compressor__Chat.zantufxpreset",
    "FX_Compressor__Sample Pad.zantufxpreset",
    "FX_Compressor__TTS.zantufxpreset",
    "FX_Delay__Delay.zantufxpreset",
    "FX_Ducking__Music.zantufxpreset",
    "FX_Ducking__Text To Speech.zantufxpreset",
    "FX_EQ__Chorus.zantufxpreset",
    "FX_EQ__Group Master.zantufxpreset",
    "FX_EQ__Music.zantufxpreset",
    "FX_EQ__Vocal.zantufxpreset",
    "FX_FX Chain__Master Bus.zantufxpreset",
    "FX_FX Chain__Music.zantufxpreset",
    "FX_FX Chain__Radio Voice.zantufxpreset",
    "FX_Harmonizer__Harmonizer.zantufxpreset",
    "FX_Limiter__Group Master.zantufxpreset",
    "FX_Limiter__TTS.zantufxpreset",
    "FX_Limiter__Vocal.zantufxpreset",
    "FX_Reverb__Reverb.zantufxpreset",
    "FX_Reverb__Sample Pad.zantufxpreset",
    "FX_Reverb__Vocal Reverb.zantufxpreset",
    "FX_Tempo Detector__Music.zantufxpreset",
    "FX_Vocal Reverb__Vocal Verb.zantufxpreset",
    "FX_Voice Denoise__Vocal.zantufxpreset",
    "Guest.plist",
    "Harmonizer.plist",
    "Master.plist",
    "Music.plist",
    "My Preset.zantulite",
    "Reverb.plist",
    "Sample Pad.plist",
    "Stream Group.plist",
    "Stream-2.plist",
    "TTS.plist",
    "Vocal Reverb.plist",
    "Vocal.plist",
};

juce::String fileNameAt (int i)
{
    // The table holds plain char pointers; wrapping them makes JUCE decode the bytes as UTF-8.
    return juce::CharPointer_UTF8 (BinaryData::originalFilenames[i]);
}

// Looks a resource up by its identifier, not its file name, and decodes it as UTF-8. The length
// comes from the lookup, so no terminating zero is relied on; an unknown identifier gives null and
// 0, and so an empty text.
juce::String textOf (const char* name)
{
    int size = 0;
    auto* data = BinaryData::getNamedResource (name, size);
    return juce::String::fromUTF8 (data, size);
}
} // namespace

TEST (BinaryData, namesFollowTheFileNamesInTableOrder)
{
    // Hand-written pairs, independent of the rule computed in the loop below. They cover the first
    // and last entry, a leading digit, a removed hyphen and doubled underscores.
    const std::pair<int, const char*> samples[] = { { 0, "logo_png" },
                                                    { 1, "startup_wav" },
                                                    { 10, "ZantuMixManualen_pdf" },
                                                    { 12, "_14__Delay_plist" },
                                                    { 16, "FX_Channel_Strip__Radio_Voice_zantufxpreset" },
                                                    { 46, "My_Preset_zantulite" },
                                                    { 50, "Stream2_plist" },
                                                    { 53, "Vocal_plist" } };
    for (auto& [index, name] : samples)
        EXPECT_STREQ (BinaryData::namedResourceList[index], name);

    // Checked at compile time, so a resource added to or dropped from only one of the lists stops
    // the build, and the loop can index both with the same counter.
    static_assert (std::size (tableOrder) == BinaryData::namedResourceListSize);
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        EXPECT_EQ (fileNameAt (i), tableOrder[i]) << i;
        // Every name is the identifier form of its file name and finds its own data.
        auto expected = fileNameAt (i).replaceCharacters (". ", "__").removeCharacters ("-");
        // An identifier can't begin with a digit. "14 - Delay.plist" first becomes
        // "14_-_Delay_plist", loses its hyphen to give "14__Delay_plist", and gets the extra
        // underscore here: "_14__Delay_plist".
        if (juce::CharacterFunctions::isDigit (expected[0]))
            expected = "_" + expected;
        EXPECT_EQ (juce::String (BinaryData::namedResourceList[i]), expected);
        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (BinaryData::namedResourceList[i], size), nullptr);
        EXPECT_GT (size, 0);
        // Goes the other way, from identifier back to file name, and must land on the same index;
        // two files whose names reduced to one identifier would show up here.
        EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i])), fileNameAt (i));
    }
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("_14__Delay_plist"), "14 - Delay.plist");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Stream2_plist"), "Stream-2.plist");

    // A file name is not a valid key: "logo.png" fails where "logo_png" is found.
    for (const char* bad : { "logo.png", "", "nothing_here" })
    {
        // Starts at 99 so that the 0 checked below must have been written by the failed lookup.
        int size = 99;
        EXPECT_EQ (BinaryData::getNamedResource (bad, size), nullptr) << bad;
        EXPECT_EQ (size, 0);
    }
    // Null is a permitted argument to both lookups and counts as not found.
    int size = 99;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (nullptr), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("logo.png"), nullptr);
}

// Decodes the media with JUCE's own readers, so damaged or swapped data fails even where the
// lookup by name works.
TEST (BinaryData, logoAndSoundHaveTheirFormats)
{
    const auto logo = juce::ImageFileFormat::loadFrom (BinaryData::logo_png, (size_t) BinaryData::logo_pngSize);
    EXPECT_EQ (logo.getWidth(), 500);
    EXPECT_EQ (logo.getHeight(), 500);
    EXPECT_TRUE (logo.hasAlphaChannel());
    EXPECT_EQ (juce::String (BinaryData::startup_wav, 4), "RIFF");
    EXPECT_EQ (BinaryData::startup_wavSize, 747866);

    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the last argument has the stream deleted if no reader
    // can be made. The stream itself doesn't copy the data (false), which is fine because the
    // embedded bytes live as long as the program.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (BinaryData::startup_wav, (size_t) BinaryData::startup_wavSize, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    // Agrees with the byte size: 44100 frames of 2 channels at 3 bytes are 264600 bytes a second,
    // and 747866 / 264600 is about 2.83.
    EXPECT_NEAR ((double) reader->lengthInSamples / reader->sampleRate, 2.83, 0.01);
    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    // Above 0.1 the sound is not silence or near it; the upper bound holds the decoded samples to
    // full scale.
    EXPECT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.1f);
    EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), 1.0f);

    int sheetSize = 0;
    // Fetched by name, unlike the logo, so that both ways to reach an image are used.
    const auto* sheetData = BinaryData::getNamedResource ("icons_sheet_png", sheetSize);
    const auto sheet = juce::ImageFileFormat::loadFrom (sheetData, (size_t) sheetSize);
    EXPECT_EQ (sheet.getWidth(), 960);
    EXPECT_EQ (sheet.getHeight(), 672);
    // Only the signature at the start of the PDF is compared; the document is not parsed.
    EXPECT_TRUE (juce::String (BinaryData::ZantuMixManualid_pdf, 5) == "%PDF-");
}

// Chooses the check by file ending: presets against the effect they name, layouts by their header,
// property lists by whether they parse to an object. The images, the sound and the manuals match
// no branch.
TEST (BinaryData, presetsLayoutsAndPropertyListsAreWellFormed)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto file = fileNameAt (i);
        const auto text = textOf (BinaryData::namedResourceList[i]);
        if (file.endsWith (".zantufxpreset"))
        {
            const auto preset = juce::JSON::parse (text);
            // A missing "type" converts to 0 rather than failing, so the code is checked by its
            // name and by creating the effect.
            const int code = preset["type"];
            EXPECT_NE (insertEffectName (code), "- Empty -") << file;
            std::unique_ptr<InsertEffect> effect;
            // Builds the real effect, so the preset is measured against its current parameters and
            // not against a copy of their ranges.
            createInsertEffect (effect, code);
            ASSERT_NE (effect, nullptr) << file;
            // Null when "values" is missing or not an array; the assertion ends the test before it
            // is used.
            auto* values = preset["values"].getArray();
            ASSERT_NE (values, nullptr) << file;
            EXPECT_EQ (values->size(), effect->numParams()) << file;
            // Values belong to parameters by position. A wrong count has been reported above
            // without ending the test, so the loop stops at the shorter of the two.
            for (int p = 0; p < values->size() && p < effect->numParams(); ++p)
            {
                // Narrowed to float before the comparison, so a value is judged as a float against
                // the parameter's limits.
                const float v = (float) (double) (*values)[p];
                EXPECT_TRUE (std::isfinite (v));
                EXPECT_GE (v, effect->paramInfo (p)->min) << file << " " << p;
                EXPECT_LE (v, effect->paramInfo (p)->max) << file << " " << p;
            }
        }
        else if (file.endsWith (".zantumixui"))
        {
            const auto layout = juce::JSON::parse (text);
            EXPECT_EQ (layout["format"].toString(), "zantumixui") << file;
            EXPECT_EQ ((int) layout["version"], 1) << file;
            // The effect's name (the layouts' own checks are the editors' tests).
            EXPECT_TRUE (layout["effect"].toString().isNotEmpty()) << file;
            auto& props = layout.getDynamicObject()->getProperties();
            // Three names are read by index next, so fewer must end the test here.
            ASSERT_GE (props.size(), 3);
            // JUCE keeps properties in the order they were parsed, so this pins the order of the
            // keys in the file's text and not just their presence.
            EXPECT_EQ (props.getName (0).toString() + " " + props.getName (1).toString() + " " + props.getName (2).toString(),
                       "format version effect");
        }
        else if (file.endsWith (".plist") || file.endsWith (".zantulite"))
        {
            EXPECT_TRUE (readPlistText (text).isObject()) << file;
        }
    }
    // One named skin looked up through two levels; a missing key at either level gives a void
    // value, which is not an object.
    EXPECT_TRUE (juce::JSON::parse (textOf ("ConsoleEq_zantumixui"))["skins"]["knobZantuMixsmooth19"].isObject());
    const auto project = readPlistText (textOf ("My_Preset_zantulite"));
    // The loop accepts any object for this file; here it must also hold a "scenes" array.
    const auto scenes = project["scenes"];
    EXPECT_NE (scenes.getArray(), nullptr);
}
