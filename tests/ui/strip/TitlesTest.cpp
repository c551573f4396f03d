// What a strip says to a screen reader and a hovering mouse: titles with the
// channel name and place, section menu keys named after the menu they open,
// help by key copied into the descriptions, and the strip's own tooltip by the
// painted area under the mouse.

#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/StripControls.h"
#include "tests/ui/strip/MenuDump.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/controls/HelpText.h"
#include "ui/strip/StripInternals.h"

namespace
{
// Checks that a strip's titles, descriptions and tooltips follow its state, by setting that state
// on a strip and reading the texts back from its controls. Each test starts from vocals(), then
// changes a name, a place, an area, the language or a static view flag. Plain fields such as place
// announce no change, so the tests call refreshAccessibleTitles or refreshHelpTexts before they
// read the stored texts; setChannelName brings the titles up to date by itself. tooltipAt looks at
// the areas at the moment of the call, so it needs no refresh after an area is moved.
struct Titles : StripFixture
{
    ChannelStrip& vocals()
    {
        auto& s = make();
        s.setChannelName ("Vocals");
        return s;
    }
};
} // namespace

TEST_F (Titles, everyTitleCarriesTheChannelNameAndTheStripItsPlace)
{
    auto& s = vocals();
    EXPECT_EQ (s.getTitle(), "Channel Vocals");
    // The place is written straight into its fields, so the title changes only at the refresh
    // below. Until then it has no ", 3 of 8" part.
    s.place.stripNumber = 3;
    s.place.stripCount = 8;
    StripInternals::of (s).identity.refreshAccessibleTitles();
    EXPECT_EQ (s.getTitle(), "Channel Vocals, 3 of 8");

    // Indexes count from 0 and the spoken numbers from 1: sendKnob (s, 1) is "send 2", insertBox
    // (s, 2) is "insert 3". The pairs hold bare pointers, which stay good as long as the strip
    // keeps its controls and proxies.
    const std::pair<juce::Component*, const char*> cases[] = {
        { StripInternals::of (s).identity.sectionProxies[3].get(), "Sends menu, Vocals" },
        { &StripControls::sendKnob (s, 1), "Vocals send 2 level" },
        { &StripControls::sendBox (s, 0), "Vocals send 1 destination" },
        { &StripControls::sendMuteButton (s, 3), "Mute send 4 Vocals" },
        { &StripControls::insertBox (s, 2), "Vocals insert 3" },
        { &StripControls::bypassButton (s, 0), "Bypass insert 1 Vocals" },
        { &StripControls::fader (s), "Vocals fader" },
        { &StripControls::muteButton (s), "Mute Vocals" },
        { &StripControls::safeButton (s), "Solo Safe Vocals" },
        { &StripControls::phaseButton (s), "Invert phase Vocals" },
        { &StripControls::gainKnob (s), "Vocals input gain" },
        { &StripControls::lpfKnob (s), "Vocals low-pass filter" },
        { StripInternals::of (s).identity.groupProxy.get(), "Vocals group" },
        { StripInternals::of (s).identity.monoProxy.get(), "Vocals mono or stereo" },
    };
    for (const auto& [control, title] : cases)
        EXPECT_EQ (control->getTitle(), title);
    EXPECT_EQ (StripInternals::of (s).identity.iconProxy->getDescription(), "Press to choose another icon for this channel. Its menu: Copy, Paste or Delete Icon.");
    EXPECT_EQ (StripControls::fader (s).getTextFromValue (-3.0), "-3.0 dB");

    // A rename alone must reach the strip and its controls, with no refresh call here, and must
    // keep the place set earlier.
    s.setChannelName ("Lead");
    EXPECT_EQ (StripControls::sendKnob (s, 1).getTitle(), "Lead send 2 level");
    EXPECT_EQ (s.getTitle(), "Channel Lead, 3 of 8");
}

TEST_F (Titles, eachSectionMenuKeyIsNamedAfterTheMenuItOpens)
{
    // Each key opens the section menu of its own number; the title named another section once.
    auto& s = vocals();
    for (int k = 0; k < 7; ++k)
    {
        // The first line of the dump is the menu's header, as in "# Filter"; what follows "# " is
        // the section's name. Taking the expected title from the menu itself ties key k to menu k,
        // so a change in the order of one without the other fails here.
        const auto header = dumpMenu (StripInternals::of (s).areaMenus.buildSectionMenu (k))[0].fromFirstOccurrenceOf ("# ", false, false);
        EXPECT_EQ (StripInternals::of (s).identity.sectionProxies[(size_t) k]->getTitle(), header + " menu, Vocals") << k;
        EXPECT_TRUE (StripInternals::of (s).identity.sectionProxies[(size_t) k]->getDescription().startsWith ("Press to open the menu"));
    }
}

TEST_F (Titles, eachSectionMenuKeySitsOverTheSectionItNames)
{
    // The keys were once laid out in another order than their menus: the key over the Input
    // heading said "Fader menu" and opened the Fader menu.
    auto& s = vocals();
    // These numbers are the ones buildSectionMenu takes, not StripView's section ids: pan is 1
    // here and 7 there.
    const std::pair<int, juce::Rectangle<int>> cases[] = {
        { 0, StripInternals::of (s).bands.faderArea },
        { 1, StripInternals::of (s).bands.panArea },
        { 2, StripInternals::of (s).bands.outputArea },
        { 3, StripInternals::of (s).bands.sendsArea },
        { 4, StripInternals::of (s).bands.insertArea },
        { 5, StripInternals::of (s).bands.inputArea },
        { 6, StripInternals::of (s).bands.filterArea },
    };
    for (const auto& [k, area] : cases)
    {
        const auto& key = *StripInternals::of (s).identity.sectionProxies[(size_t) k];
        // An empty rectangle contains no point, so a section that was not laid out would fail the
        // check of the centre below for the wrong reason. The assert stops before that.
        ASSERT_FALSE (area.isEmpty()) << k;
        EXPECT_TRUE (key.isVisible()) << k;
        // Only the centre has to lie in the section; the key may be smaller than the area or reach
        // past its edge.
        EXPECT_TRUE (area.contains (key.getBounds().getCentre())) << k << " " << key.getTitle();
    }
}

TEST_F (Titles, helpFollowsTheFaderStyleSparesALoadingSlotAndIsTheDescriptionToo)
{
    auto& s = vocals();
    EXPECT_EQ (StripControls::fader (s).getTooltip(), helpText ("h.s.fader"));
    // Written directly, the flag restyles nothing; refreshHelpTexts reads it to choose between the
    // two fader texts.
    StripView::fadersAsKnobs = true;
    s.refreshHelpTexts();
    EXPECT_EQ (StripControls::fader (s).getTooltip(), helpText ("h.s.faderKnob"));
    EXPECT_EQ (StripControls::fader (s).getDescription(), helpText ("h.s.faderKnob"));
    // The flag is static and not part of this strip. The last fader check in this test expects the
    // slider's help again, so it has to be off before the next refresh.
    StripView::fadersAsKnobs = false;

    // A copy of the slot's record is marked as loading and put back into the model. With a loading
    // code in slot 2 the help refresh must leave that box's tooltip alone, while slots 0, 1 and 3
    // get the plain insert help.
    auto loading = s.channel().inserts().remembered (2);
    loading.loadingCode = 0x40000001;
    ChannelModelTestAccess::inserts (s.channel().model()).place (2, loading);
    StripControls::insertBox (s, 2).setTooltip ("Loading Reverb...");
    s.refreshHelpTexts();
    EXPECT_EQ (StripControls::insertBox (s, 2).getTooltip(), "Loading Reverb...");
    for (int i : { 0, 1, 3 })
        EXPECT_EQ (StripControls::insertBox (s, i).getTooltip(), helpText ("h.s.insert")) << i;
    // The tooltip already holds the right help at this point and only the description is emptied.
    // The refresh must fill it again even though the tooltip does not change.
    StripControls::fader (s).setDescription ({});
    s.refreshHelpTexts();
    EXPECT_EQ (StripControls::fader (s).getDescription(), helpText ("h.s.fader"));

    // The controls are of different types, so the list names the base they share for tooltips.
    for (auto* c : std::initializer_list<juce::SettableTooltipClient*> { &StripControls::sendKnob (s, 0), &StripControls::sendMuteButton (s, 2), &StripControls::panKnob (s), &StripControls::peakLabel (s) })
        EXPECT_FALSE (c->getTooltip().isEmpty());
    EXPECT_EQ (StripControls::midiChannelBox (s).getDescription(), helpText ("h.s.midiChannel"));
    EXPECT_EQ (StripControls::armButton (s).getTooltip(), helpText ("h.s.recArm"));
    EXPECT_TRUE (StripControls::armButton (s).getDescription().isEmpty()) << "Record arm keeps only its tooltip";
}

TEST_F (Titles, theFilterKnobsDescriptionTellsTheSidechainAfterEveryHelpRefresh)
{
    // The help refresh sets the knobs' plain help first; the sidechain's text must come back over
    // it at once (the live cutoff's cache once kept it out until the sidechain moved).
    auto& s = vocals();
    const auto prefix = tr ("Right-click: MIDI Learn. The SC button under the knob opens the sidechain. Sidechain: ");
    EXPECT_EQ (StripControls::hpfKnob (s).getDescription(), prefix + "off");
    EXPECT_EQ (StripControls::lpfKnob (s).getDescription(), prefix + "off");

    // Filter 0 is the high-pass one. Its source 5003 is spoken as "Bus 3" and 40.0 as "40
    // percent"; only the start of the text is compared, so the other values may follow it. The
    // low-pass knob must go on saying "off".
    s.setFilterScSettings (0, { 5003, 40.0, 3.0, -34.0, 15.0, 400.0 });
    const auto withSource = StripControls::hpfKnob (s).getDescription();
    ASSERT_TRUE (withSource.startsWith (prefix + "Bus 3, amount 40 percent")) << withSource;
    // Nothing about the sidechain changes between the two readings, so the same full text must be
    // there straight after the refresh, without waiting for another change.
    s.refreshHelpTexts();
    EXPECT_EQ (StripControls::hpfKnob (s).getDescription(), withSource);
    EXPECT_EQ (StripControls::lpfKnob (s).getDescription(), prefix + "off");
    EXPECT_EQ (StripControls::hpfKnob (s).getTooltip(), helpText ("h.s.hpf")) << "the tooltip keeps the plain help";
}

TEST_F (Titles, helpNamesThisPlatformsKeysInBothLanguages)
{
    // The help table names Cmd and Option; only the toolbar used to show them as Ctrl and Alt.
    auto& s = vocals();
    // Placed by hand so that the point { 5, 5 } asked for below lies in the group tag.
    StripInternals::of (s).bands.groupArea = { 0, 0, 20, 20 };
    struct Case
    {
        int language;
        const char* mute;
        const char* group;
    };
    // The texts are written out in full: an expected value taken from helpText would carry the
    // same key names as the tooltip and could not show a wrong one.
    const Case cases[] = {
        { 0, "Mute. Click and drag across other channels to set many at once. Alt + click = only this channel; Ctrl + click = every channel except this one.",
          "Channel Group tag: channels in the same group are edited together. Disable Group (Shift + Ctrl + G) turns the link off for a while; a disabled group is struck through." },
        { 1, "Mute. Klik lalu seret melintasi channel lain untuk mengatur banyak sekaligus. Alt + klik = hanya channel ini; Ctrl + klik = semua channel kecuali channel ini.",
          "Tanda Grup Channel: channel dalam grup yang sama diedit bersama. Nonaktifkan Grup (Shift + Ctrl + G) mematikan tautannya sementara; grup yang nonaktif dicoret." },
    };
    for (const auto& c : cases)
    {
        uiLanguage.store (c.language);
        // The buttons keep the text they were given, so a language change reaches them only
        // through this refresh.
        s.refreshHelpTexts();
        EXPECT_EQ (StripControls::muteButton (s).getTooltip(), c.mute) << c.language;
        EXPECT_EQ (StripControls::muteButton (s).getDescription(), c.mute) << "the screen reader hears the same keys";
        EXPECT_EQ (s.tooltipAt ({ 5, 5 }), c.group) << c.language;
    }
}

TEST_F (Titles, theStripsTooltipIsTheHelpOfTheFirstAreaUnderTheMouse)
{
    auto& s = vocals();
    // Overlapping areas: the mono/stereo switch over the icon over the name.
    StripInternals::of (s).bands.monoStereoArea = { 0, 0, 20, 20 };
    s.iconArea = { 10, 10, 30, 30 };
    StripInternals::of (s).bands.nameArea = { 20, 20, 40, 40 };
    StripInternals::of (s).bands.groupArea = {};
    // The meter spans x 70 to 79 and y 0 to 99, clear of the three overlapping areas, which end at
    // 59.
    StripInternals::of (s).faderSection.meterArea = { 70, 0, 10, 100 };
    struct Case
    {
        juce::Point<int> at;
        const char* key;
    };
    // { 15, 15 } is in both the switch and the icon, and the switch wins; { 25, 25 } is in both
    // the icon and the name, and the icon wins. { 50, 50 } is in the name alone. { 95, 150 } is in
    // none of the areas set here and must give an empty text.
    for (const auto& c : { Case { { 15, 15 }, "h.s.mono" }, Case { { 25, 25 }, "h.s.icon" }, Case { { 50, 50 }, "h.s.name" },
                           Case { { 75, 5 }, "h.s.meter" }, Case { { 95, 150 }, nullptr } })
        EXPECT_EQ (s.tooltipAt (c.at), c.key != nullptr ? helpText (c.key) : juce::String()) << c.at.toString();

    StripInternals::of (s).bands.monoStereoArea = {}; // no switch: the icon's help
    EXPECT_EQ (s.tooltipAt ({ 15, 15 }), helpText ("h.s.icon"));
    // Group and meter overlap from x 70 on; { 65, 65 } lies left of that, so this says nothing
    // about which of the two comes first.
    StripInternals::of (s).bands.groupArea = { 60, 60, 20, 20 };
    EXPECT_EQ (s.tooltipAt ({ 65, 65 }), helpText ("h.s.group"));
}
