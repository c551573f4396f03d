// Shots of the side docks: the right column with the player, the pads, two
// pinned Meter Suites (one folded) and the Visualiser tab; the small widgets
// side by side; the strip sections bar beside a strip with a hidden section;
// the Channels list's sections with a lifted toggle; one sidebar meter panel.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/ChannelSidebar.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/meters/SideDocks.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripHost.h"

#include <cmath>

namespace
{
using uishot::Placement;

/** A second of a 1 kHz tone at about -18 dBFS over quieter noise, so the meters read. */
void feed (MeterSuiteEffect& suite, double seconds)
{
    // At 48 kHz a block is 10 ms, so 3.5 seconds makes 350 calls to process; a part block left at
    // the end is dropped. SuiteStrips::add prepares the suite with this same rate and block size,
    // so change both together.
    constexpr int block = 480;
    std::vector<float> left (block), right (block);
    // The fixed seed gives the same noise, and so the same readings, in each run.
    juce::Random random (3);
    // Kept outside both loops so the tone runs on unbroken from block to block; starting again at
    // 0 for each block would rest on a whole number of cycles fitting into it (here 10).
    float phase = 0;
    for (int n = 0; n < (int) (seconds * 48000.0 / block); ++n)
    {
        for (int i = 0; i < block; ++i)
        {
            phase += juce::MathConstants<float>::twoPi * 1000.0f / 48000.0f;
            // Maps 0..1 to -0.02..0.02, about -34 dBFS at its peak.
            const float noise = 0.02f * (random.nextFloat() * 2.0f - 1.0f);
            // The noise is added on the left and subtracted on the right, so it cancels in a plain
            // sum of the two while the tone, in phase on both, stays. The tone peaks at 0.125 (-18
            // dBFS) here and 0.1 (-20 dBFS) on the right, so the channels read differently.
            left[(size_t) i] = 0.125f * std::sin (phase) + noise;
            right[(size_t) i] = 0.1f * std::sin (phase) - noise;
        }
        suite.process (left.data(), right.data(), block);
    }
}

/** Strips that hold pinned suites, so the meter headings name a channel: the strip host while
    they live, showing them as the strip area's host shows its strips. */
struct SuiteStrips : StripHost
{
    SuiteStrips() { install (this); }
    // Runs before the members are destroyed, so the host is withdrawn while its strips still
    // exist.
    ~SuiteStrips() override { uninstall (this); }
    // The installed pointer is this object's address, so a copy would not be the host.
    SuiteStrips (const SuiteStrips&) = delete;
    SuiteStrips& operator= (const SuiteStrips&) = delete;

    std::vector<ChannelStrip*> shownStrips() override
    {
        std::vector<ChannelStrip*> list;
        for (auto& s : strips)
            list.push_back (s.get());
        return list;
    }

    // Gives a suite 3.5 seconds of signal before handing it to the first insert of a new strip.
    // The reference returned is to a suite the strip's channel now holds, so it must not be used
    // after this object is gone.
    MeterSuiteEffect& add (const juce::String& channel, bool underPlayer)
    {
        // The size is read before the strip is appended, so numbering starts at 1.
        auto& strip = *strips.emplace_back (std::make_unique<ChannelStrip> (ChannelStrip::Audio, (int) strips.size() + 1));
        strip.setChannelName (channel);
        auto suite = createMeterSuite();
        suite->prepare (48000.0, 480);
        suite->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
        suite->setParamClamped (MeterSuiteMenus::sidebarPanel, underPlayer ? 1.0f : 0.0f);
        feed (*suite, 3.5);
        // Taken before the move empties the pointer; the suite itself stays at the same address.
        auto& ref = *suite;
        strip.channel().fillEmptyInsert (0, std::move (suite));
        return ref;
    }
    // Held by pointer, so a growing list leaves the strips where they are and references to them
    // stay good.
    std::vector<std::unique_ptr<ChannelStrip>> strips;
};

class RightBarShot : public juce::Component
{
public:
    RightBarShot()
    {
        mixer.add ("LEAD VOCAL", false);
        mixer.add ("MASTER", false);
        bar.playerPinned = true;
        bar.addAndMakeVisible (pads);
        bar.padsPanel = &pads;
        bar.padsDocked = true;
        bar.addAndMakeVisible (visualiser);
        bar.visualiser = &visualiser;
        bar.bottomTab = 1;
        bar.requestedPanel = 1;
        // Must come after both suites are pinned and before the next line, which reaches for the
        // second panel.
        bar.pollMeterPanels();
        bar.meterPanels[1]->toggleFold();
        addAndMakeVisible (bar);
    }
    ~RightBarShot() override
    {
        bar.removeChildComponent (&pads);
        bar.removeChildComponent (&visualiser);
    }
    void resized() override { bar.setBounds (getLocalBounds()); }

private:
    // Declared first so the strips and their suites outlive the bar, whose panels show them.
    SuiteStrips mixer;
    PanelStandIn pads { "Sample Pads", 200, 200 }, visualiser { "Visualiser", 200, 200 };
    SideDocks::RightBar bar;
};

class WidgetsShot : public juce::Component
{
public:
    WidgetsShot()
    {
        const juce::String captions[] = { tr ("Hide Meter Suite") + " - LEAD VOCAL", tr ("Show Meter Suite") + " - MASTER", tr ("Media") };
        for (int i = 0; i < 3; ++i)
        {
            headings[(size_t) i].caption = captions[i];
            headings[(size_t) i].folded = i == 1;
            addAndMakeVisible (headings[(size_t) i]);
        }
        headings[1].valueText = "-14.2 LUFS";
        headings[2].valueText = "0.0";
        folds[1].folded = true;
        for (auto& f : folds)
            addAndMakeVisible (f);
        for (int i = 0; i < 4; ++i)
        {
            // Gives directions 0, 1, 2, 0: the fourth arrow repeats the first so that it can be
            // shown pressed.
            arrows[(size_t) i].direction = i % 3;
            addAndMakeVisible (arrows[(size_t) i]);
        }
        arrows[1].dim = true;
        // Sets the drawn state directly, since no mouse takes part in a shot.
        arrows[3].setState (juce::Button::buttonDown);
        // Text outside ASCII has to go through CharPointer_UTF8; juce::String expects ASCII from a
        // plain char pointer.
        small[0].setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x87\x85")));
        small[1].setButtonText (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")));
        small[2].setButtonText (tr ("Open"));
        small[2].setState (juce::Button::buttonOver);
        for (auto& b : small)
            addAndMakeVisible (b);
        folded.folded = true;
        addAndMakeVisible (normal);
        addAndMakeVisible (folded);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }
    void resized() override
    {
        for (int i = 0; i < 3; ++i)
            headings[(size_t) i].setBounds (6, 6 + 26 * i, 260, 22);
        folds[0].setBounds (280, 6, 20, 22);
        folds[1].setBounds (304, 6, 20, 22);
        for (int i = 0; i < 4; ++i)
            arrows[(size_t) i].setBounds (280 + 30 * i, 36, 24, 22);
        for (int i = 0; i < 3; ++i)
            small[(size_t) i].setBounds (280 + 44 * i, 66, 40, 22);
        normal.setBounds (6, 100, 408, 10);
        folded.setBounds (6, 124, 408, 14);
    }

private:
    std::array<SideDocks::Heading, 3> headings;
    std::array<SideDocks::FoldArrow, 2> folds;
    std::array<SideDocks::ArrowButton, 4> arrows;
    std::array<SideDocks::SmallButton, 3> small;
    SideDocks::HSplitter normal, folded;
};

class StripRailShot : public juce::Component
{
public:
    StripRailShot()
    {
        // Section visibility is set through a static call, not on this strip, so it would carry
        // over into later shots; the destructor shows the section again.
        StripView::setSectionShown (4, false);
        strip.setChannelName ("LEAD VOCAL");
        addAndMakeVisible (rail);
        addAndMakeVisible (strip);
        // The rail asks for the strip through this, so the strip is declared before the rail and
        // outlives it.
        rail.referenceStrip = [this]() -> ChannelStrip*
        { return &strip; };
    }
    ~StripRailShot() override { StripView::setSectionShown (4, true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (stripAreaBg)); }
    void resized() override
    {
        // The strip takes the width the rail leaves, less a 2 px gap where the background shows.
        strip.setBounds (SideDocks::StripRail::openWidth + 2, 0, getWidth() - SideDocks::StripRail::openWidth - 2, getHeight());
        rail.setBounds (0, 0, SideDocks::StripRail::openWidth, getHeight());
    }

private:
    ChannelStrip strip { ChannelStrip::Audio, 1 };
    SideDocks::StripRail rail;
};

class SectionsShot : public juce::Component
{
public:
    SectionsShot()
    {
        // Hidden before syncSectionToggles so that the toggles pick up the change. The destructor
        // shows both again for the shots that follow.
        StripView::setSectionShown (2, false);
        StripView::setSectionShown (5, false);
        panel.syncSectionToggles();
        addAndMakeVisible (panel);
        // Lift and drop marker are set by hand to picture a drag in progress; the indexes need at
        // least nine toggles.
        auto& lifted = *panel.sectionToggles[3];
        lifted.lifted = true;
        panel.sectionToggles[8]->dropMarker = true;
    }
    ~SectionsShot() override
    {
        StripView::setSectionShown (2, true);
        StripView::setSectionShown (5, true);
    }
    void resized() override { panel.setBounds (getLocalBounds()); }

private:
    ChannelSidebarUi::Panel panel { ChannelSidebarUi::Host {} };
};

class MeterPanelShot : public juce::Component
{
public:
    // The initialiser already uses the mixer, so it must stay declared above the panel; that order
    // also destroys the panel before the suite it points to.
    MeterPanelShot() : panel (&mixer.add ("LEAD VOCAL", false))
    {
        panel.refreshHeading();
        addAndMakeVisible (panel);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }
    void resized() override { panel.setBounds (getLocalBounds().reduced (5)); }

private:
    SuiteStrips mixer;
    SideDocks::MeterPanel panel;
};

// Registered during static initialisation, but the component is only built when renderShot calls
// the factory. None of these five components sets its own size, so they need Placement::fill,
// which applies the size given here and so triggers resized.
const uishot::Registration rightBar ({ "right-bar", { 300, 700 }, Placement::fill, []
                                       { return std::make_unique<RightBarShot>(); } });
const uishot::Registration widgets ({ "side-dock-widgets", { 420, 160 }, Placement::fill, []
                                      { return std::make_unique<WidgetsShot>(); } });
const uishot::Registration stripRail ({ "strip-rail", { 120, 600 }, Placement::fill, []
                                        { return std::make_unique<StripRailShot>(); } });
const uishot::Registration sections ({ "channels-sections", { 260, 360 }, Placement::fill, []
                                       { return std::make_unique<SectionsShot>(); } });
const uishot::Registration meterPanel ({ "sidebar-meter-panel", { 280, 320 }, Placement::fill, []
                                         { return std::make_unique<MeterPanelShot>(); } });
} // namespace
