// The splash and About box on a fake clock, the start-up sound's marker, and
// the donation window's layout and single answer.

#include "app/ZantuSplash.h"
#include "platform/SharedOutput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
/** A click on the component as the framework delivers it. */
void clickOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                              &c, now, { 10.0f, 10.0f }, now, 1, false);
    // The splash's handler runs inside this call, so a reveal is counted on return. The close
    // callback comes later and needs the message loop.
    c.mouseDown (e);
}

// Puts a fake clock and a fake sound output into the splash and counts its callbacks. Declare it
// before the splashes: they read the clock through it and must go first. Time moves only when a
// test changes now.
struct SplashRig
{
    testkit::TempDataFolder temp;
    juce::uint32 now = 1000000;
    int reveals = 0, closes = 0, soundOpens = 0;

    SplashRig()
    {
        ZantuSplash::clock() = [this]
        { return now; };
        // A text returned means that opening failed, so no sound plays, while the count still
        // shows that an attempt was made.
        ZantuSplash::openSoundOutput() = [this] (juce::AudioDeviceManager&)
        {
            ++soundOpens;
            return juce::String ("no device in tests");
        };
    }

    // Both hooks are shared by all splashes and capture this rig, so the real clock and output go
    // back before it is gone.
    ~SplashRig()
    {
        ZantuSplash::clock() = []
        { return juce::Time::getMillisecondCounter(); };
        ZantuSplash::openSoundOutput() = platform::openSharedOutput;
    }

    // An About box gets an empty reveal callback, a start-up splash one that counts. The closing
    // callback only counts too and does not delete the splash, so tests can go on using it after
    // it has closed.
    std::unique_ptr<ZantuSplash> make (bool about, bool donation)
    {
        return std::make_unique<ZantuSplash> ([this]
                                              { ++closes; },
                                              about, about ? std::function<void()> {} : [this]
                                                         { ++reveals; },
                                              nullptr, donation);
    }

    // Sets the clock to a time after start and ticks once by hand. The start is passed in because
    // the splash's zero point moves, for instance to the moment a donation is answered.
    void at (ZantuSplash& splash, juce::uint32 startPlusMs, juce::uint32 start)
    {
        now = start + startPlusMs;
        splash.tick();
    }
};

juce::uint8 alphaOf (const juce::Component& c)
{
    // Gives the alpha as a whole number from 0 to 255, so the fade can be compared exactly.
    return (juce::uint8) std::lround (c.getAlpha() * 255.0f);
}
} // namespace

TEST (ZantuSplash, startUpSplashRevealsFadesAndClosesOnTime)
{
    SplashRig rig;
    // The splash takes its start time from the clock when it is made, so this must be the same
    // reading.
    const auto start = rig.now;
    auto splash = rig.make (false, false);
    EXPECT_EQ (splash->getWidth(), 640);
    EXPECT_EQ (splash->getHeight(), 574);
    EXPECT_FALSE (splash->donateButton.isVisible());
    EXPECT_EQ (splash->soundToggle.getBounds(), juce::Rectangle<int> (235, 512, 170, 22));

    // The limit is exclusive: nothing happens at 3000 ms, and the window is revealed at 3001.
    rig.at (*splash, 3000, start);
    EXPECT_EQ (rig.reveals, 0);
    rig.at (*splash, 3001, start);
    EXPECT_EQ (rig.reveals, 1);
    rig.at (*splash, 3200, start);
    EXPECT_EQ (rig.reveals, 1);
    // The fade takes 350 ms from 3000, so at 3200 there are 150 / 350 left, and 255 * 150 / 350 is
    // about 109.
    EXPECT_EQ (alphaOf (*splash), 109);
    rig.at (*splash, 3350, start);
    // Lets any posted close arrive, so that the zero below means none was sent at 3350.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (rig.closes, 0);
    rig.at (*splash, 3351, start);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.closes == 1; }));
    splash->dismiss();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (rig.closes, 1) << "the close callback runs once";
    EXPECT_EQ (rig.reveals, 1);
}

TEST (ZantuSplash, aClickRevealsAndClosesAtOnceUnlessADonationIsPending)
{
    SplashRig rig;
    const auto start = rig.now;
    auto splash = rig.make (false, false);
    rig.at (*splash, 1000, start);
    clickOn (*splash);
    EXPECT_EQ (rig.reveals, 1);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.closes == 1; }));

    // A pending donation request: clicks and time do nothing until it is answered.
    auto waiting = rig.make (false, true);
    // The donate button makes the box 52 px taller and moves the sound switch down from 512 to
    // 562.
    EXPECT_EQ (waiting->getHeight(), 626);
    EXPECT_TRUE (waiting->donateButton.isVisible());
    EXPECT_EQ (waiting->donateButton.getBounds(), juce::Rectangle<int> (200, 522, 240, 34));
    EXPECT_EQ (waiting->soundToggle.getY(), 562);
    // The rig's clock already stands at 1000 ms from the first splash, so the second one counts
    // from here.
    const auto second = rig.now;
    clickOn (*waiting);
    rig.at (*waiting, 60000, second);
    // Still 1, which is the first splash's reveal; neither the click nor a whole minute got
    // through.
    EXPECT_EQ (rig.reveals, 1);

    waiting->openDonation();
    ASSERT_NE (waiting->getDonationWindow(), nullptr);
    auto* first = waiting->getDonationWindow();
    waiting->openDonation();
    EXPECT_EQ (waiting->getDonationWindow(), first) << "one donation window per splash";
    // The splash gives up its place on top while the donation window is open and takes it back
    // after the answer.
    EXPECT_FALSE (waiting->isAlwaysOnTop());

    auto* dialog = dynamic_cast<ZantuDonation::Dialog*> (first->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    dialog->doneButton.triggerClick();
    // triggerClick only posts the click, so the second is already on its way when the first is
    // handled. It must not answer again.
    dialog->doneButton.triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return waiting->getDonationWindow() == nullptr; }));
    // The marker file records the answer, so the next start does not ask.
    EXPECT_TRUE (donationShownFile().existsAsFile());
    EXPECT_FALSE (waiting->isWaitingForDonation());
    EXPECT_FALSE (waiting->donateButton.isVisible());
    EXPECT_TRUE (waiting->isAlwaysOnTop());

    // The 3 s now count from the answer.
    const auto answered = rig.now;
    rig.at (*waiting, 3000, answered);
    EXPECT_EQ (rig.reveals, 1);
    rig.at (*waiting, 3001, answered);
    // The count includes the first splash's reveal, so 2 means this one has revealed once.
    EXPECT_EQ (rig.reveals, 2);
}

// Regression: the donation window opened under the splash and its close button did nothing,
// so a first start could not go on.
TEST (ZantuSplash, closingTheDonationWindowLetsTheProgramStartAndAsksAgainNextTime)
{
    SplashRig rig;
    auto splash = rig.make (false, true);
    splash->openDonation();
    auto* window = splash->getDonationWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (splash->isVisible()) << "the splash is out of the donation window's way";
    EXPECT_TRUE (window->isVisible());
    EXPECT_NE (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);

    // The second call comes before messages are pumped and must do no harm, as when the user
    // clicks close twice.
    window->userTriedToCloseWindow();
    window->userTriedToCloseWindow();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return splash->getDonationWindow() == nullptr; }));
    EXPECT_FALSE (donationShownFile().exists()) << "not answered: asked again at the next start";
    EXPECT_TRUE (splash->isVisible());
    EXPECT_TRUE (splash->isAlwaysOnTop());
    // Closing ends the wait for this run only. The button goes as well, so the splash carries on
    // like one without a donation.
    EXPECT_FALSE (splash->isWaitingForDonation());
    EXPECT_FALSE (splash->donateButton.isVisible());

    // The splash's times start again at the closing: reveal after 3000 ms and close after 3350.
    const auto closed = rig.now;
    rig.at (*splash, 3000, closed);
    EXPECT_EQ (rig.reveals, 0);
    rig.at (*splash, 3001, closed);
    EXPECT_EQ (rig.reveals, 1);
    rig.at (*splash, 3351, closed);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.closes == 1; }));
}

TEST (ZantuSplash, donationDialogAnswersOnceWhateverTheClicks)
{
    int done = 0;
    ZantuDonation::Dialog dialog ([&]
                                  { ++done; });
    dialog.doneButton.triggerClick();
    dialog.doneButton.triggerClick();
    // Delivers both posted clicks, so the count below covers the second one as well.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (done, 1);
}

TEST (ZantuSplash, aboutBoxRunsItsCreditsAndHoldsThemForTheDonationWindow)
{
    SplashRig rig;
    const auto start = rig.now;
    auto about = rig.make (true, false);
    EXPECT_EQ (about->getHeight(), 626);
    EXPECT_TRUE (about->donateButton.isVisible());
    rig.at (*about, 4999, start);
    EXPECT_FALSE (about->isShowingCredits());
    // This limit is inclusive, unlike the reveal's: the credits begin at exactly 5000 ms.
    rig.at (*about, 5000, start);
    EXPECT_TRUE (about->isShowingCredits());
    EXPECT_FALSE (about->donateButton.isVisible());

    // The donation window stops the credits clock for as long as it is open.
    const auto credits = start + 5000;
    about->openDonation();
    // Each tick with the window open moves the credits' start along with the clock, so after the
    // tick at 4000 ms none of the credits has run yet.
    rig.at (*about, 1000, credits);
    rig.at (*about, 4000, credits);
    about->getDonationWindow()->setVisible (false);
    static_cast<ZantuDonation::Dialog*> (about->getDonationWindow()->getContentComponent())->doneButton.triggerClick();
    // The fake clock stays at credits + 4000 while this pumps, so waiting for the window to go
    // uses up no credits time.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return about->getDonationWindow() == nullptr; }));
    const auto resumed = credits + 4000; // the clock stood still up to the last tick with the window open
    // Without the hold the box would already have closed 4000 ms earlier. The two ticks, at 15537
    // and 15538, fix the end to the millisecond.
    rig.at (*about, 15537, resumed);
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (rig.closes, 0);
    rig.at (*about, 15538, resumed);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return rig.closes == 1; }));
    EXPECT_EQ (rig.reveals, 0) << "the About box reveals nothing";
}

TEST (ZantuSplash, creditsRowsRiseThroughTheBandAndFadeAtItsEdges)
{
    struct Case
    {
        juce::uint32 ms;
        std::vector<std::array<int, 3>> rows; // index, y, alpha
    };
    // The rows fit y = 391 + 22 * index - rise. At 1700 ms the rise is 44 px, so row 0 is at 347
    // and row 1 at 369. At 2000 ms it is 52 px: row 1 is at 361, while rows 0 and 2 would be at
    // 339 and 383, outside the band. At 60000 ms the rise stays at 352 px, so row 14 is at 391 +
    // 308 - 352 = 347.
    const Case cases[] = {
        { 0, {} }, // the first name still below the band
        { 1700, { { 0, 347, 255 }, { 1, 369, 255 } } }, // two names whole in the band
        { 1800, { { 0, 344, 64 }, { 1, 366, 255 } } }, // the upper one fading out
        { 2000, { { 1, 361, 255 } } }, // one leaving, the next not yet in
        { 60000, { { 14, 347, 255 }, { 15, 369, 255 } } }, // stopped after 352 px on the last two
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        const auto rows = creditsRows (c.ms);
        // The sizes must match before the loop, which indexes both lists.
        ASSERT_EQ (rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i].index, c.rows[i][0]);
            EXPECT_EQ (rows[i].y, c.rows[i][1]);
            EXPECT_EQ ((int) rows[i].alpha, c.rows[i][2]);
        }
    }
}

namespace
{
/** The runs of text (top, bottom exclusive, peak contrast) in the middle 130 px of the credits
    page between y0 and y1, as painted: a line holds text where it stands out from the
    background at the frame's left edge, which holds none. */
struct InkRun
{
    int top, bottom, peak;
};

// Goes down the lines from y0 up to but not including y1 and joins neighbouring lines with text
// into one run. Lines without text separate the runs, so they come out from top to bottom without
// overlapping.
std::vector<InkRun> inkRuns (const juce::Image& page, int y0, int y1)
{
    std::vector<InkRun> runs;
    const juce::Image::BitmapData data (page, juce::Image::BitmapData::readOnly);
    const int mid = page.getWidth() / 2;
    for (int y = y0; y < y1; ++y)
    {
        // Read afresh for each line, so a background that changes down the page is not taken for
        // text.
        const auto back = data.getPixelColour (24, y).getPerceivedBrightness();
        // Starting from 0 means only pixels brighter than the background count. A peak of 12 or
        // less is treated as noise.
        int peak = 0;
        for (int x = mid - 65; x <= mid + 65; ++x)
            peak = std::max (peak, (int) std::lround (255.0f * (data.getPixelColour (x, y).getPerceivedBrightness() - back)));
        if (peak <= 12)
            continue;
        // The last run is extended only if it ended exactly at this line. After a gap of even one
        // line a new run starts.
        if (! runs.empty() && runs.back().bottom == y)
        {
            runs.back().bottom = y + 1;
            runs.back().peak = std::max (runs.back().peak, peak);
        }
        else
        {
            runs.push_back ({ y, y + 1, peak });
        }
    }
    return runs;
}
} // namespace

TEST (ZantuSplash, creditsPageTextsKeepApartAndNamesAreNeverCut)
{
    SplashRig rig;
    const auto start = rig.now;
    auto about = rig.make (true, false);
    rig.at (*about, 5000, start);
    ASSERT_TRUE (about->isShowingCredits());
    const auto credits = start + 5000;
    // Paints the box as it looks ms into the credits. It only moves the clock and does not tick,
    // so the names' places come from the time of painting and the box does not close meanwhile.
    auto page = [&] (juce::uint32 ms)
    {
        rig.now = credits + ms;
        juce::Image image (juce::Image::ARGB, about->getWidth(), about->getHeight(), true);
        juce::Graphics g (image);
        about->paintEntireComponent (g, false);
        return image;
    };

    // Before the first name rises: "64-BIT", the heading, the thanks line and the rights notice,
    // each apart from the next.
    const auto still = inkRuns (page (0), 290, 420);
    // The lines below index runs 1 and 2, so the test must stop here if texts are missing or have
    // run together.
    ASSERT_GE (still.size(), 4u);
    for (size_t i = 0; i + 1 < still.size(); ++i)
        EXPECT_GE (still[i + 1].top - still[i].bottom, 4) << "text runs into the next at y " << still[i].bottom;
    // Run 0 is "64-BIT", so run 1 is the heading and run 2 the thanks line. The names move in the
    // space between the two.
    const int headingBottom = still[1].bottom, thanksTop = still[2].top;

    // The height of a name's capitals: a name drawn shorter than that has been cut.
    const auto font = ZantuLook::font (15.0f, "Semibold");
    juce::GlyphArrangement caps;
    caps.addLineOfText (font, "CH", 0.0f, 0.0f);
    juce::Path outline;
    caps.createPath (outline);
    // Measured on the outline and not from the font's line height, which includes room above and
    // below the letters. It is rounded up to whole pixels.
    const int capHeight = (int) std::ceil (outline.getBounds().getHeight());

    int seen = 0;
    // Steps of 60 ms give 251 frames and stop before the credits end at 15538 ms.
    for (juce::uint32 ms = 0; ms <= 15000; ms += 60)
    {
        SCOPED_TRACE (ms);
        // Only the space between the heading and the thanks line is searched, so every run found
        // belongs to a name.
        for (const auto& run : inkRuns (page (ms), headingBottom, thanksTop))
        {
            // The distances are checked for faint names too, before the test of the peak skips
            // them.
            EXPECT_GE (run.top - headingBottom, 2) << "a name touches the heading";
            EXPECT_GE (thanksTop - run.bottom, 2) << "a name touches the thanks line";
            if (run.peak < 60)
                continue; // too faint to read: a name fading in or out
            ++seen;
            EXPECT_GE (run.bottom - run.top, capHeight) << "a name cut at y " << run.top << ".." << run.bottom;
        }
    }
    // Without this the test would pass on a page that shows no names at all.
    EXPECT_GT (seen, 100) << "names were drawn";
}

TEST (ZantuSplash, soundMarkerDecidesWhetherADeviceIsOpened)
{
    SplashRig rig;
    const auto marker = startupSoundOffFile();
    marker.getParentDirectory().createDirectory();
    // The marker's presence alone turns the sound off; it has no contents.
    marker.create();
    {
        auto splash = rig.make (false, false);
        EXPECT_EQ (rig.soundOpens, 0);
        EXPECT_FALSE (splash->isSoundPlaying());
        // The switch is on when the sound is off, which is why turning it off deletes the marker
        // and turning it on makes it.
        EXPECT_TRUE (splash->soundToggle.getToggleState());
        // The synchronous notification runs the switch's handler within this call, so the file can
        // be checked on the next line.
        splash->soundToggle.setToggleState (false, juce::sendNotificationSync);
        EXPECT_FALSE (marker.exists());
    }
    marker.createDirectory(); // a folder of that name does not turn the sound off
    {
        auto splash = rig.make (false, false);
        // The first splash did not open an output, so this is the first attempt.
        EXPECT_EQ (rig.soundOpens, 1);
        EXPECT_FALSE (splash->isSoundPlaying()) << "a device that cannot open plays nothing";
        EXPECT_FALSE (splash->soundToggle.getToggleState());
    }
    // The folder has to go before the switch can make a file of the same name.
    marker.deleteRecursively();
    {
        auto splash = rig.make (false, false);
        splash->soundToggle.setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (marker.existsAsFile());
    }
}

TEST (ZantuSplash, aboutBoxOverAWindowNearTheEdgeStaysOnItsScreen)
{
    SplashRig rig;
    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto area = display->userArea;
    juce::Component parent;
    // The parent's centre lies exactly on the bottom right corner of the user area: 100 px of its
    // 200 and 80 of its 160 are inside. A box simply centred over it would be mostly off the
    // screen.
    parent.setBounds (area.getRight() - 100, area.getBottom() - 80, 200, 160);
    // Puts the parent on the desktop itself, so its bounds are screen positions.
    parent.addToDesktop (0);
    // Made directly because the rig's make passes no parent. The rig is still needed for the clock
    // and the sound output.
    auto about = std::make_unique<ZantuSplash> ([] {}, true, std::function<void()> {}, &parent, false);
    EXPECT_TRUE (area.contains (about->getScreenBounds())) << about->getScreenBounds().toString();
}

TEST (ZantuDonation, cardsSitAtTheirPlacesWithTheirDescriptions)
{
    ZantuDonation::Dialog dialog ([] {});
    EXPECT_EQ (dialog.getWidth(), 1000);
    EXPECT_EQ (dialog.getHeight(), 320);
    EXPECT_EQ (dialog.doneButton.getBounds(), juce::Rectangle<int> (400, 258, 200, 38));
    EXPECT_EQ (dialog.doneButton.getButtonText(), "I already donate");
    ASSERT_EQ (dialog.proxies.size(), 3);
    // Three cards of 290 px with gaps of 22: 43 + 290 + 22 = 355 and 355 + 312 = 667. The last
    // ends at 957, which leaves the same 43 px at the right as at the left.
    const int xs[] = { 43, 355, 667 };
    const auto methods = ZantuDonation::builtInMethods();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (dialog.proxies[i]->getBounds(), juce::Rectangle<int> (xs[i], 84, 290, 150));
        EXPECT_EQ (dialog.proxies[i]->getTitle(), methods[(size_t) i].label);
    }
    // The two lines are joined with a full stop for screen readers. The second card's description
    // is its first line alone, with no full stop added.
    EXPECT_EQ (dialog.proxies[0]->getDescription(), methods[0].line1 + ". " + methods[0].line2);
    EXPECT_EQ (dialog.proxies[1]->getDescription(), methods[1].line1);

    auto withQr = methods;
    // One image is enough to make every card taller: the first card grows from 150 to 410 px and
    // the dialog from 320 to 600, although only the third has a code.
    withQr[2].qrImage = juce::Image (juce::Image::RGB, 40, 40, true);
    ZantuDonation::Dialog qr ([] {}, withQr);
    EXPECT_EQ (qr.getHeight(), 600);
    EXPECT_EQ (qr.proxies[0]->getHeight(), 410);
    EXPECT_TRUE (qr.proxies[2]->getDescription().endsWith (". QR code shown."));
    // The button keeps its distance from the bottom edge: 320 - 62 = 258 without a code and 538
    // with one.
    EXPECT_EQ (qr.doneButton.getY(), 600 - 62);

    // The painted cards are where the proxies are (the label colour at the card's centre line).
    juce::Image image (juce::Image::ARGB, 1000, 320, true);
    juce::Graphics g (image);
    dialog.paintEntireComponent (g, true);
    // The first point is 5 px inside the first card at half its height; the second is on the same
    // line at x 20, left of the card's edge at 43. Equal colours would mean no card was painted
    // there.
    EXPECT_NE (image.getPixelAt (43 + 5, 84 + 75), image.getPixelAt (20, 84 + 75)) << "card body against the background";
}
