// Categories of real plug-ins as the scanner child describes them: Debian's
// zam-plugins (VST3), the project's test VST3 and five mda-lv2 plug-ins.

#include "tests/plugins/ui/PluginUiTestSupport.h"

namespace
{
const juce::PluginDescription* describedAs (const PluginHost& host, const juce::String& name, const juce::String& format)
{
    for (const auto& [code, d] : host.descriptions)
        if (d.name == name && d.pluginFormatName == format)
            return &d;
    return nullptr;
}
} // namespace

TEST (RealPluginCategories, scannedDescriptionsGetTheirCategoriesFromTheCategoryTextThenTheName)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Debian's uninstrumented zam VST3 binaries report no plug-in in a sanitizer build's child.
    GTEST_SKIP() << "zam VST3 plug-ins are not scanned in sanitizer builds";
#endif
    testkit::TempDataFolder temp;
    PluginHost host (pluginui::hostOptions (temp.root().getChildFile ("ZantuMix"), true));
    host.loadKnownPlugins();
    const auto set = pluginui::scanRealPlugins (host);
    if (! set.complete())
        GTEST_SKIP() << "zam-plugins, mda-lv2 or the test plug-in is missing";

    int vst3Seen = 0;
    for (const auto& [code, d] : host.descriptions)
    {
        if (d.pluginFormatName != "VST3" || d.name == "Zantu Test Gain")
            continue;
        ++vst3Seen;
        const auto expected = d.category.endsWith ("|Mono")        ? "Utility"
                              : d.category == "Fx|Dynamics|Stereo" ? "Dynamics"
                              : d.category == "Fx|EQ|Stereo"       ? "EQ"
                              : d.category == "Fx|Reverb|Stereo"   ? "Reverb"
                                                                   : "";
        if (*expected != 0)
        {
            EXPECT_EQ (host.categoryFor (d), expected) << d.name << " " << d.category;
        }
    }
    EXPECT_GE (vst3Seen, set.zamBundles.size());

    const struct
    {
        const char* name;
        const char* format;
        const char* expected;
    } cases[] = {
        { "ZamVerb", "VST3", "Reverb" },
        { "ZamHeadX2", "VST3", "EQ" },
        { "ZamComp", "VST3", "Utility" }, // "Fx|Dynamics|Mono": the exact word mono decides
        { "ZamCompX2", "VST3", "Dynamics" },
        { "Zantu Test Gain", "VST3", "Utility" }, // name word gain
        { "MDA Overdrive", "LV2", "Distortion" },
        { "MDA Stereo", "LV2", "Imaging" },
        { "MDA Limiter", "LV2", "Dynamics" },
        { "MDA JX10", "LV2", "Other" },
    };
    for (const auto& c : cases)
    {
        const auto* d = describedAs (host, c.name, c.format);
        ASSERT_NE (d, nullptr) << c.name;
        EXPECT_EQ (host.categoryFor (*d), c.expected) << c.name << " category text " << d->category;
    }

    // The drum generator takes audio in, so the LV2 scan describes it as an effect of
    // the class "Generator Plugin": the exact category word generator makes it a
    // utility. Described as an instrument, its name word beat makes it drums.
    const auto* beatBox = describedAs (host, "MDA BeatBox", "LV2");
    ASSERT_NE (beatBox, nullptr);
    EXPECT_EQ (host.categoryFor (*beatBox), beatBox->isInstrument ? "Drums" : "Utility");
    auto asInstrument = *beatBox;
    asInstrument.isInstrument = true;
    EXPECT_EQ (host.categoryFor (asInstrument), "Drums");
    host.knownList.setCustomScanner (nullptr);
}
