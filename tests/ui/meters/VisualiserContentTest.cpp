// The Visualiser body: stored values as it shows them, the mode menu and
// auto-cycle, the auto-cycle clock on the tempo, the source menu following
// the monitor, the two layouts and Esc; and the Canvas's 2-D fallback.

#include "ui/meters/VisualiserContent.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using VisualiserUi::Content;

namespace
{
/** A host that keeps what the body stores, with strips to pick from and a clock the test moves. */
struct VisBody : ::testing::Test
{
    // Announcements go to the recording sink for the length of each test; the sink that was active
    // before is kept so TearDown can put it back.
    void SetUp() override { previousSink = A11y::setSink (&sink); }
    // The order matters: open menus go first, then the body, whose host functions hand out
    // pointers into strips, and only then the strips. The old sink comes back last, so whatever
    // the body announces while it is destroyed still reaches a live sink.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        content.reset();
        strips.clear();
        A11y::setSink (previousSink);
    }

    // Strips are numbered from 1 in the order they are added. Each one lives behind a unique_ptr,
    // so the returned reference stays good when the vector grows.
    ChannelStrip& addStrip (const juce::String& name)
    {
        auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> (ChannelStrip::Audio, (int) strips.size() + 1));
        s.setChannelName (name);
        return s;
    }

    // The getters read the fixture's members, but the setters write only to stored, as text, so a
    // test can tell what the body was given from what it saved. The monitor is the exception:
    // setting it also changes monitored, which the body reads back on a later tick. The functions
    // capture this, so a body must not outlive the fixture.
    VisualiserUi::Host host()
    {
        VisualiserUi::Host h;
        h.strips = [this]
        {
            std::vector<ChannelStrip*> list;
            for (auto& s : strips)
                list.push_back (s.get());
            return list;
        };
        h.monitorStrip = [this]
        { return monitored; };
        h.setMonitorStrip = [this] (ChannelStrip* s)
        {
            monitored = s;
            // The source is stored by name, not by pointer or position; no strip is stored as an
            // empty string.
            stored["source"] = s != nullptr ? s->channel().identity().name : juce::String();
        };
        h.getMode = [this]
        { return mode; };
        h.setMode = [this] (int m)
        { stored["mode"] = juce::String (m); };
        h.getIntensity = [this]
        { return intensity; };
        h.setIntensity = [this] (float v)
        { stored["intensity"] = juce::String (v); };
        h.getAutoEvery = [this]
        { return autoEvery; };
        h.setAutoEvery = [this] (int k)
        { stored["autoEvery"] = juce::String (k); };
        h.getAuto = [this]
        { return autoOn; };
        h.setAuto = [this] (bool on)
        { stored["auto"] = on ? "1" : "0"; };
        h.getFollowBpm = []
        { return false; };
        h.setFollowBpm = [this] (bool on)
        { stored["follow"] = on ? "1" : "0"; };
        h.getTempoSource = [this]
        { return tempoSource; };
        h.setTempoSource = [this] (int k)
        { stored["tempoSource"] = juce::String (k); };
        return h;
    }

    // Builds a fresh body from the members as they are now, so a test sets mode, intensity and the
    // rest before the call. Setting the size comes last and lays out the controls.
    Content& makeContent (int width = 760, int height = 500)
    {
        content = std::make_unique<Content> (host());
        content->clock = [this]
        { return clockMs; };
        // The auto-cycle interval is measured from here on the test's clock; without this it would
        // start from a time the test does not control.
        content->lastCycleMs = clockMs;
        content->setSize (width, height);
        return *content;
    }

    // True if one entry since the last clear has exactly this text; neither order nor repeats are
    // checked.
    bool heard (const juce::String& text) const
    {
        return std::any_of (sink.entries.begin(), sink.entries.end(), [&] (auto& e)
                            { return e.text == text; });
    }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    // Points into strips without owning; null means that no strip is monitored.
    ChannelStrip* monitored = nullptr;
    std::unique_ptr<Content> content;
    // A key appears only once its setter has run, so an empty map proves that nothing was stored.
    std::map<juce::String, juce::String> stored;
    int mode = 0, autoEvery = 1, tempoSource = 0;
    float intensity = 1.0f;
    bool autoOn = false;
    // Time in milliseconds, which stands still unless a test assigns it.
    double clockMs = 100000.0;
};
} // namespace

//==================================================================================================
TEST_F (VisBody, storedValuesShowClampedAndBuildingStoresAndAnnouncesNothing)
{
    struct Case
    {
        int mode;
        float intensity;
        int autoEvery;
        int shownMode;
        double shownIntensity;
        int intervalId;
    };
    // Menu ids are the index plus one, since a JUCE ComboBox keeps 0 for no selection. In the
    // first row mode 20 is held to 15, intensity 3.5 to 2.0 and interval 7 to index 3, which is id
    // 4. In the second the negative indices become 0 and a NaN intensity becomes the default 1.0.
    const Case cases[] = {
        { 20, 3.5f, 7, 15, 2.0, 4 },
        { -4, std::nanf (""), -2, 0, 1.0, 1 },
        { 3, -1.0f, 2, 3, 0.0, 3 },
        { 7, 0.5f, 1, 7, 0.5, 2 },
    };
    for (const auto& c : cases)
    {
        mode = c.mode;
        intensity = c.intensity;
        autoEvery = c.autoEvery;
        auto& body = makeContent();
        EXPECT_EQ (body.canvas.mode.load(), c.shownMode);
        EXPECT_EQ (body.modeMenu.getSelectedId(), c.shownMode + 1);
        EXPECT_NEAR (body.intensitySlider.getValue(), c.shownIntensity, 1.0e-6);
        EXPECT_NEAR (body.canvas.intensity.load(), c.shownIntensity, 1.0e-6);
        EXPECT_EQ (body.intervalMenu.getSelectedId(), c.intervalId);
        content.reset();
    }
    // Index 20 lies past the last mode, 15, and still has to give a name.
    EXPECT_EQ (VisualiserUi::modeName (20), "Mandala");
    EXPECT_EQ (VisualiserUi::modeName (14), "Ocean Waves");
    // Runs whatever the bodies posted while they were built, so a late store or announcement would
    // show in the two checks below.
    testkit::pumpPostedCalls();
    EXPECT_TRUE (stored.empty());
    EXPECT_TRUE (sink.entries.empty());

    // An empty host gives the defaults.
    content = std::make_unique<Content> (VisualiserUi::Host {});
    EXPECT_EQ (content->canvas.mode.load(), 0);
    EXPECT_EQ (content->intervalMenu.getSelectedId(), 2);
    EXPECT_EQ (content->intensitySlider.getValue(), 1.0);
    EXPECT_EQ (content->tempoSourceMenu.getSelectedId(), 1);
    // With no host functions set, a tick and a click must still work: the click moves mode 0 to 1
    // though there is nowhere to store it.
    content->timerCallback();
    // triggerClick only posts the click, so the message pump has to run before its effect can be
    // checked; the same holds for the other button clicks in these tests.
    content->nextButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (content->canvas.mode.load(), 1);
}

TEST_F (VisBody, theAutoCycleItemSwitchesItOnAndChoosingAModeStopsItQuietly)
{
    mode = 5;
    auto& body = makeContent();
    // The sixteen modes have ids 1 to 16, so 17 is the auto-cycle item. It is an action and not a
    // mode, so the menu goes back to id 6, the item of mode 5.
    body.modeMenu.setSelectedId (17, juce::sendNotificationSync);
    EXPECT_TRUE (body.autoCycle);
    EXPECT_TRUE (body.autoCycleButton.getToggleState());
    EXPECT_EQ (body.modeMenu.getSelectedId(), 6) << "the menu shows the mode again";
    EXPECT_EQ (stored["auto"], "1");
    EXPECT_TRUE (heard ("Auto-cycle on"));

    // Cleared so that the checks below hear only what choosing a mode announces.
    sink.entries.clear();
    body.modeMenu.setSelectedId (10, juce::sendNotificationSync);
    EXPECT_FALSE (body.autoCycle);
    EXPECT_FALSE (body.autoCycleButton.getToggleState());
    EXPECT_EQ (stored["auto"], "0");
    EXPECT_EQ (stored["mode"], "9");
    EXPECT_EQ (body.canvas.mode.load(), 9);
    EXPECT_TRUE (heard ("Waveform Ribbons"));
    EXPECT_FALSE (heard ("Auto-cycle off"));

    // The button, unlike the mode menu, does announce the switch to off.
    body.autoCycleButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_TRUE (body.autoCycle);
    body.autoCycleButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_FALSE (body.autoCycle);
    EXPECT_TRUE (heard ("Auto-cycle off"));
}

TEST_F (VisBody, nextAndPreviousWrapAround)
{
    // 15 is the last mode: next goes on to 0, and previous from 0 comes back to 15.
    mode = 15;
    auto& body = makeContent();
    body.nextButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (body.canvas.mode.load(), 0);
    EXPECT_TRUE (heard ("Aurora"));
    body.prevButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (body.canvas.mode.load(), 15);
    EXPECT_EQ (stored["mode"], "15");
}

TEST_F (VisBody, sixteenBeatsFollowTheTempoAndTheStepsAreNeitherStoredNorAnnounced)
{
    // Sixteen beats last 16 * 60 / tempo seconds: 8 at 120 BPM and 4.8 at 200. The tempo is held
    // to 30 to 300, so 600 counts as 300 and gives 3.2, and 20 counts as 30 and gives 32.
    const std::pair<float, double> cases[] = { { 120.0f, 8.0 }, { 200.0f, 4.8 }, { 300.0f, 3.2 }, { 600.0f, 3.2 }, { 20.0f, 32.0 } };
    autoEvery = 3;
    autoOn = true;
    for (const auto& [tempo, seconds] : cases)
    {
        mode = 0;
        auto& body = makeContent();
        body.canvas.tempoBpm = tempo;
        // The clock runs on from row to row; makeContent starts each interval at its current
        // value. The ticks 1 ms before and 1 ms after the due time then pin the length down.
        const double start = clockMs;
        clockMs = start + seconds * 1000.0 - 1.0;
        body.timerCallback();
        EXPECT_EQ (body.canvas.mode.load(), 0) << tempo;
        clockMs = start + seconds * 1000.0 + 1.0;
        body.timerCallback();
        EXPECT_EQ (body.canvas.mode.load(), 1) << tempo;
        EXPECT_EQ (body.modeMenu.getSelectedId(), 2);
        content.reset();
    }
    // count is used because stored["mode"] would itself insert the key.
    EXPECT_EQ (stored.count ("mode"), 0u);
    EXPECT_TRUE (sink.entries.empty());

    // A fixed interval, restarted by the next button.
    autoEvery = 0;
    auto& body = makeContent();
    const double start = clockMs;
    // The click at 5 s moves to mode 1 and starts the 8 s again. At 9 s only 4 s have passed since
    // then, so nothing moves; 13.001 s is just past the new due time.
    clockMs = start + 5000.0;
    body.nextButton.triggerClick();
    testkit::pumpPostedCalls();
    clockMs = start + 9000.0;
    body.timerCallback();
    EXPECT_EQ (body.canvas.mode.load(), 1) << "the 8 s run from the click";
    clockMs = start + 13001.0;
    body.timerCallback();
    EXPECT_EQ (body.canvas.mode.load(), 2);
}

TEST_F (VisBody, theSourceMenuPicksTheMonitorAndFollowsAChangeMadeElsewhere)
{
    auto& a = addStrip ("Vocals");
    // The unnamed strip gets no item but keeps its place in the numbering, so Drums has id 3
    // although the menu holds two items.
    addStrip ("");
    auto& c = addStrip ("Drums");
    monitored = &a;
    auto& body = makeContent();
    int changes = 0;
    // Attached after the body is built, so the first filling of the menu is not counted.
    body.onSourceChanged = [&]
    { ++changes; };
    EXPECT_EQ (body.sourceMenu.getNumItems(), 2) << "a strip without a name has no item";
    EXPECT_EQ (body.sourceMenu.getSelectedId(), 1);

    body.sourceMenu.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (monitored, &c);
    EXPECT_TRUE (heard ("Visualiser source: Drums"));
    EXPECT_EQ (changes, 1);
    body.timerCallback();
    EXPECT_EQ (changes, 2) << "the next tick rebuilds the list for the new monitor";
    // With the same strips and the same monitor a tick leaves the list alone and reports no
    // change.
    body.timerCallback();
    EXPECT_EQ (changes, 2);

    // Another view (the Meter Strip's picker) chooses the monitor: the menu follows.
    monitored = &a;
    body.timerCallback();
    EXPECT_EQ (body.sourceMenu.getSelectedId(), 1);
    EXPECT_EQ (changes, 3);

    // A strip deleted after the list was built: choosing its item does nothing.
    strips.pop_back();
    // Id 3 now points past the two remaining strips. The choice must be checked against the
    // current strips, because the strip the item was made for is gone; c dangles from here on.
    body.sourceMenu.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (monitored, &a);
    body.timerCallback();
    // The tick drops the stale item. Only Vocals is left, as the unnamed strip never had one.
    EXPECT_EQ (body.sourceMenu.getNumItems(), 1);
}

TEST_F (VisBody, theTempoReadoutAndTheTempoSource)
{
    auto& body = makeContent();
    // The readout rounds to one decimal and is refreshed by the tick, not by the change of tempo
    // itself.
    body.canvas.tempoBpm = 128.44f;
    body.timerCallback();
    EXPECT_EQ (body.tempoReadout.getText(), "128.4 BPM");
    // Id 2 is tempo source 1. Only with this source does the readout add its state: "finding"
    // until tempoLocked is set, then "lock".
    body.tempoSourceMenu.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (body.canvas.tempoFromSource.load());
    EXPECT_EQ (stored["tempoSource"], "1");
    body.timerCallback();
    EXPECT_EQ (body.tempoReadout.getText(), "128.4 BPM, finding");
    body.canvas.tempoLocked = true;
    body.timerCallback();
    EXPECT_EQ (body.tempoReadout.getText(), "128.4 BPM, lock");
    // The accessible description has to change along with the visible text, or a screen reader
    // would read an old state.
    EXPECT_EQ (body.tempoReadout.getDescription(), "128.4 BPM, lock");

    body.followBpmButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_TRUE (body.canvas.followTempo.load());
    EXPECT_TRUE (body.followBpmButton.getToggleState());
    EXPECT_EQ (stored["follow"], "1");
    EXPECT_TRUE (heard ("Follow BPM on"));

    body.intensitySlider.setValue (1.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (body.canvas.intensity.load(), 1.5f);
    EXPECT_EQ (stored["intensity"], "1.5");
}

TEST_F (VisBody, below640FourRowsWithoutTheWideControlsFrom640TwoRows)
{
    // 639 is the widest narrow layout. The controls take four rows of 30 pixels, so the picture
    // starts at 120, and the tempo readout at 92 sits 2 pixels into the fourth row.
    auto& body = makeContent (639, 400);
    EXPECT_FALSE (body.followBpmButton.isVisible());
    EXPECT_FALSE (body.fullScreenButton.isVisible());
    EXPECT_FALSE (body.intensityLabel.isVisible());
    EXPECT_EQ (body.canvas.getY(), 120);
    EXPECT_EQ (body.tempoReadout.getY(), 92);
    EXPECT_EQ (body.pinButton.getBounds(), juce::Rectangle<int> (585, 2, 50, 26));
    EXPECT_LE (body.modeMenu.getRight(), body.nextButton.getX());

    // One pixel wider gives two rows of 38: the picture starts at 76 and keeps 400 - 76 = 324
    // pixels of height. The second row's buttons start at 38 + 5 = 43.
    body.setSize (640, 400);
    EXPECT_TRUE (body.followBpmButton.isVisible());
    EXPECT_TRUE (body.intensityLabel.isVisible());
    EXPECT_EQ (body.canvas.getBounds(), juce::Rectangle<int> (0, 76, 640, 324));
    EXPECT_EQ (body.pinButton.getBounds(), juce::Rectangle<int> (580, 5, 52, 28));
    EXPECT_EQ (body.autoCycleButton.getBounds(), juce::Rectangle<int> (8, 43, 100, 28));

    // So narrow that controls shrink to nothing rather than overlap.
    body.setSize (100, 50);
    for (auto* child : body.getChildren())
    {
        if (child != &body.canvas && child->isVisible())
        {
            EXPECT_LE (child->getRight(), 100) << child->getTitle();
        }
    }

    // Setting the field alone moves nothing; resized applies it, hides the controls and gives the
    // picture the whole body.
    body.controlsShown = false;
    body.resized();
    EXPECT_EQ (body.canvas.getBounds(), body.getLocalBounds());
    EXPECT_FALSE (body.modeMenu.isVisible());
}

TEST_F (VisBody, escapeActsOnlyWhileTheControlsAreHidden)
{
    auto& body = makeContent();
    int toggles = 0;
    body.onToggleFullScreen = [&]
    { ++toggles; };
    const juce::KeyPress esc (juce::KeyPress::escapeKey);
    // False leaves the key unused, so JUCE can offer it to the parent component. While the
    // controls show, Escape is not this body's to take.
    EXPECT_FALSE (body.keyPressed (esc));
    body.controlsShown = false;
    // Only the bare key counts; with Shift held it is passed on as well.
    EXPECT_FALSE (body.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (body.keyPressed (esc));
    EXPECT_EQ (toggles, 1);
    // With nobody to leave full screen the key must not be swallowed.
    body.onToggleFullScreen = nullptr;
    EXPECT_FALSE (body.keyPressed (esc));
}

TEST_F (VisBody, theAnalysisWaitsWhileThePictureIsNotShowing)
{
    auto suite = createMeterSuite();
    suite->prepare (48000.0, 480);
    auto* effect = suite.get();
    // The Canvas asks this function for the effect, so the suite is declared first and outlives
    // it.
    VisualiserUi::Canvas canvas ([effect]() -> MeterSuiteEffect*
                                 { return effect; });
    // Leaves the direct call below as the only tick.
    canvas.stopTimer();
    canvas.setSize (200, 100);
    canvas.timerCallback();
    EXPECT_FALSE (canvas.hasInput.load()) << "a Canvas on no screen measures nothing";
    EXPECT_EQ (canvas.tempoBpm.load(), 120.0f);
}

TEST_F (VisBody, theFallbackNamesTheModeAndTheMissingInput)
{
    auto& body = makeContent();
    body.canvas.useFallback();
    EXPECT_FALSE (body.canvas.usingOpenGL());
    // A fixed size puts the two lines of text at known heights, one on each side of y = 60.
    body.canvas.setBounds (0, 0, 300, 120);
    juce::Image image (juce::Image::ARGB, 300, 120, true);
    juce::Graphics g (image);
    body.canvas.paint (g);
    // A corner pixel away from the text shows the plain background, which lit below compares
    // against.
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xff07080bu);
    // Some text pixels in the upper and the lower half.
    const auto lit = [&] (int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 300; ++x)
                n += image.getPixelAt (x, y).getARGB() != 0xff07080bu ? 1 : 0;
        return n;
    };
    // Counting pixels shows that both lines are drawn without depending on the font's exact
    // shapes.
    EXPECT_GT (lit (30, 60), 20);
    EXPECT_GT (lit (60, 90), 20);

    // The body's controls go on working without the picture.
    body.nextButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (stored["mode"], "1");
}
