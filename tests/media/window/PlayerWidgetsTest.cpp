/*
 * Checks the player's keys, toggles, zoomable waveform and add-songs dialog by painting them into
 * images and probing single pixels, or by calling their mouse, key and accessibility methods
 * directly. The helpers snapshot and mouseAt make the images and events, so the painted widgets
 * need no window of their own. Clicks, menus and dialog results arrive through the message loop,
 * so those tests pump it until the effect shows. Theme values and the wave colour are shared by
 * the whole process, so a test that changes them puts them back at its end.
 */
#include "media/ui/AddSongsDialog.h"
#include "media/ui/PlayerLib.h"
#include "media/ui/ProKey.h"
#include "media/ui/ZoomWave.h"
#include "tests/support/MessagePump.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"

#include <gtest/gtest.h>

#include <random>

using PlayerLib::WaveView;
using PlayerLib::ZoomWave;
using RecorderUi::ProKey;

namespace
{
// The image starts fully transparent, so alpha shows where the component painted at all; the ring
// test relies on that. With onBlack the ground is opaque, and a half-transparent glyph is blended
// into a colour whose contrast can be measured.
juce::Image snapshot (juce::Component& c, bool onBlack = false)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    if (onBlack)
        g.fillAll (juce::Colours::black);
    // The false keeps the component's own alpha in force, so a component that dims itself that way
    // is painted dimmed here too.
    c.paintEntireComponent (g, false);
    return image;
}

// An omitted downAt stands for a press at the event's own position. The default is recognised by
// its value, so a drag that began exactly at (0, 0) cannot be expressed: it would be taken as
// pressed at x, y.
juce::MouseEvent mouseAt (juce::Component& c, float x, float y, juce::ModifierKeys mods, juce::Point<float> downAt = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             downAt == juce::Point<float>() ? juce::Point<float> { x, y } : downAt, now, 1, false);
}

bool sameColour (juce::Colour a, juce::Colour b)
{
    // The three channel differences are added, alpha left out: (200, 100, 50) against (202, 98,
    // 52) gives 2 + 2 + 2 = 6 and still counts as the same colour.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) <= 6;
}
} // namespace

TEST (ProKey, facesTakeTheirKindsColoursAndDarkenWhenPressed)
{
    struct Case
    {
        int kind;
        const char* what;
    };
    for (const auto c : { Case { ProKey::play, "green" }, Case { ProKey::record, "red" }, Case { ProKey::stop, "grey" } })
    {
        ProKey key ("Key", c.kind);
        key.setBounds (0, 0, 48, 40);
        // x = 6 at half height is face, clear of the icon in the middle. The same probe is read
        // raised and pressed, so the brightness comparison below is face against face.
        const auto raised = snapshot (key).getPixelAt (6, 20);
        const juce::String what (c.what);
        if (what == "green")
            EXPECT_GT (raised.getGreen(), raised.getRed() + 40);
        else if (what == "red")
            EXPECT_GT (raised.getRed(), raised.getGreen() + 60);
        else
            EXPECT_LT (std::abs (raised.getRed() - raised.getBlue()), 16);
        // The toggle state gives the pressed look; dontSendNotification keeps listeners out of it,
        // as only the painting is wanted.
        key.setToggleState (true, juce::dontSendNotification);
        const auto pressed = snapshot (key).getPixelAt (6, 20);
        EXPECT_LT (pressed.getBrightness(), raised.getBrightness()) << c.what;
    }
}

TEST (ProKey, theIconReadsOnItsKeysFaceInEveryTheme)
{
    // The Light theme's grey keys drew white icons at about 1.7:1. The probe: the stop square's
    // centre against the face just left of the square in the same row, raised and pressed.
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        // This changes process-wide look values. The checks in the loop are EXPECTs, which carry
        // on after a failure, so the restore after the loop is reached; an ASSERT here would
        // return before it and leave a theme on for later tests.
        applyThemeLook (theme.values);
        for (const int kind : { ProKey::stop, ProKey::play, ProKey::record })
            for (const bool on : { false, true })
            {
                ProKey key ("Key", kind);
                key.setBounds (0, 0, 40, 32);
                key.setToggleState (on, juce::dontSendNotification);
                const auto image = snapshot (key);
                // The face as the key is expected to draw it: pressed, its top drops by 1.5 pixels
                // while the bottom stays at 31 (1 + 30 and 2.5 + 28.5). The probes follow from
                // this rectangle, so a changed face geometry has to be changed here too.
                const auto inner = on ? juce::Rectangle<float> (1.0f, 2.5f, 38.0f, 28.5f) : juce::Rectangle<float> (1.0f, 1.0f, 38.0f, 30.0f);
                const float u = 0.3f * std::min (inner.getWidth(), inner.getHeight());
                const int cx = (int) inner.getCentreX(), cy = (int) inner.getCentreY();
                const auto icon = image.getPixelAt (cx, cy);
                // Raised, u is 0.3 * 30 = 9 and the ground is read at 20 - 14.4, pixel 5; pressed,
                // u is 8.55 and it is pixel 6. Both lie outside the icon but still on the face.
                const auto ground = image.getPixelAt ((int) (inner.getCentreX() - 1.6f * u), cy);
                EXPECT_GE (colourContrast (icon, ground), 2.9)
                    << theme.name << " kind " << kind << (on ? " on: " : ": ") << icon.toString() << " on " << ground.toString();
            }
    }
    themeDefaults.restore();
}

TEST (ProKey, recordRingBlinksByTheMillisecondCounterAndRetroShowsTheDot)
{
    ProKey key ("Record", ProKey::record);
    key.setBounds (0, 0, 48, 40);
    key.setToggleState (true, juce::dontSendNotification);
    // 500 is in the dark half of the blink, so the picture taken next gives the alpha of the probe
    // without the ring.
    juce::uint32 now = 500;
    // The key reads its time through this function, so the blink is tested without waiting. The
    // lambda holds a reference to now, and the loop changes the time just by assigning to it.
    key.clockMs = [&now]
    { return now; };
    // The ring lies just outside the face, over the edge of the face's outline.
    const auto without = snapshot (key).getPixelAt (0, 20).getAlpha();
    // The pairs sit on both sides of the switches: lit from 0 to 499, dark from 500 to 999, lit
    // again at 1000.
    for (const auto& [ms, ring] : std::vector<std::pair<juce::uint32, bool>> { { 0, true }, { 499, true }, { 500, false }, { 999, false }, { 1000, true } })
    {
        now = ms;
        EXPECT_EQ (snapshot (key).getPixelAt (0, 20).getAlpha() > without + 20, ring) << ms;
    }

    // now is still 1000 from the loop's last pass, so both pictures are taken in the same blink
    // phase and the retro property is the one thing that differs.
    const auto plain = snapshot (key).getPixelAt (40, 9);
    key.getProperties().set (ProKey::retroProperty, true);
    const auto dot = snapshot (key).getPixelAt (40, 9);
    EXPECT_FALSE (sameColour (plain, dot));
    // Much red and green with less blue: the dot is yellowish, which tells it apart from the red
    // face around it.
    EXPECT_GT (dot.getRed(), 200);
    EXPECT_GT (dot.getGreen(), 160);
    EXPECT_LT (dot.getBlue(), 140);
}

TEST (ProKey, aKeyInADisabledParentDrawsItsGlyphDimmed)
{
    juce::Component parent;
    ProKey key ("Play", ProKey::play);
    parent.addAndMakeVisible (key);
    key.setBounds (0, 0, 48, 40);
    // The glyph's colour follows the face (dark on the green face where white would not read),
    // so the dimming shows as the glyph's contrast on the face beside it.
    const auto enabled = snapshot (key, true);
    const auto bright = enabled.getPixelAt (24, 20), face = enabled.getPixelAt (10, 20);
    // The key itself stays enabled; in JUCE isEnabled() is also false when a parent is disabled,
    // and that is the state the painting has to follow.
    parent.setEnabled (false);
    const auto disabled = snapshot (key, true);
    const auto dim = disabled.getPixelAt (24, 20), dimFace = disabled.getPixelAt (10, 20);
    EXPECT_GT (colourContrast (bright, face), 2.9);
    // Each glyph is compared with the face of its own picture, so a face that dims along with the
    // key does not count as a dimmed glyph. The contrast has to fall by more than 1.0.
    EXPECT_LT (colourContrast (dim, dimFace), colourContrast (bright, face) - 1.0);
}

TEST (ProKey, onlyAKeyWithItsOwnMenuOffersShowMenu)
{
    ProKey play ("Play", ProKey::play), stop ("Stop", ProKey::stop);
    int menus = 0, clicks = 0;
    play.onClick = [&clicks]
    { ++clicks; };
    play.setRightClick ([&menus]
                        { ++menus; });
    // The handler is made by hand, so its actions can be inspected and invoked without a window or
    // a screen reader.
    auto handler = play.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), "Play");
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
    ASSERT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::showMenu));
    handler->getActions().invoke (juce::AccessibilityActionType::showMenu);
    // The press action's click may arrive only after messages have run, hence the pump before the
    // counts are read. Both counters are then checked, so neither action may set off the other.
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_TRUE (testkit::pumpUntil ([&clicks]
                                     { return clicks == 1; }));
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (clicks, 1);

    auto plain = stop.createAccessibilityHandler();
    ASSERT_NE (plain, nullptr);
    EXPECT_TRUE (plain->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_FALSE (plain->getActions().contains (juce::AccessibilityActionType::showMenu));

    // A right click runs the key's own menu, not a click.
    play.setBounds (0, 0, 48, 40);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    play.mouseDown (mouseAt (play, 10, 10, right));
    // The release carries no button, as the button is already up. The key therefore has to
    // remember from the press that this was a right click.
    play.mouseUp (mouseAt (play, 10, 10, juce::ModifierKeys()));
    EXPECT_EQ (menus, 1) << "the menu opens once the click is over, not from within it";
    EXPECT_TRUE (testkit::pumpUntil ([&menus]
                                     { return menus == 2; },
                                     5000));
    EXPECT_EQ (clicks, 1);
}

TEST (ProToggle, textContrastsWithTheLitFace)
{
    // Text colour follows the face's lightness: the light grey e0e0e0 gets the near-black 15161a,
    // the dark 404048 gets white.
    EXPECT_EQ (RecorderUi::toggleTextOn (juce::Colour (0xffe0e0e0)), juce::Colour (0xff15161a));
    EXPECT_EQ (RecorderUi::toggleTextOn (juce::Colour (0xff404048)), juce::Colours::white);
    RecorderUi::ProToggle toggle ("AUTO GAIN");
    toggle.setBounds (0, 0, 90, 24);
    const auto off = snapshot (toggle).getPixelAt (12, 12);
    // triggerClick posts the click, so the toggle state changes only when the message loop has
    // run.
    toggle.triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&toggle]
                                     { return toggle.getToggleState(); }));
    const auto on = snapshot (toggle).getPixelAt (12, 13);
    EXPECT_GT (on.getGreen(), off.getGreen() + 60) << "the LED lights";
}

TEST (ProToggle, itsSmallBoldWordReadsOnItsFaceInEveryThemeLitOrNot)
{
    // The word was painted to 3:1, the ratio of large text: on a steel key (Titanium) a dark word
    // stood at 3.7:1, and white on a lit mid-grey face (Plovi, Midnight Blue) at 3.4-4.4:1. The
    // probe: the word's strongest pixel in the rows through its middle, against the face right
    // of the word in the same row.
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        for (const bool on : { false, true })
        {
            RecorderUi::ProToggle toggle ("AUTO GAIN");
            toggle.setBounds (0, 0, 90, 28);
            toggle.setToggleState (on, juce::dontSendNotification);
            const auto image = snapshot (toggle);
            // 1.0 is the contrast of two equal colours, the lowest there is. A word that is not
            // drawn leaves it there and fails the check.
            double most = 1.0;
            for (int y = 12; y <= 17; ++y)
            {
                // The face is read again for each row, so shading from top to bottom is not
                // mistaken for ink. The columns start at 20, right of the LED probed at x = 12 in
                // the test above.
                const auto face = image.getPixelAt (toggle.getWidth() - 5, y);
                for (int x = 20; x < 76; ++x)
                    most = std::max (most, colourContrast (image.getPixelAt (x, y), face));
            }
            EXPECT_GE (most, bodyTextContrast) << theme.name << (on ? ", lit" : ", unlit");
        }
    }
    themeDefaults.restore();
}

TEST (ZoomWave, viewInvariantsHoldThroughRandomZoomScrollAndDrag)
{
    // A new seed each run covers new sequences. It is printed with a failure; putting that number
    // in place of the random_device call replays the run.
    const auto seed = std::random_device {}();
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int trial = 0; trial < 200; ++trial)
    {
        WaveView v;
        // Whole numbers from 1 up, so songs of a single peak and views one pixel wide come up as
        // well.
        v.count = std::floor (1.0 + unit (random) * 50000.0);
        v.width = std::floor (1.0 + unit (random) * 2000.0);
        v.showAll();
        for (int step = 0; step < 50; ++step)
        {
            switch ((int) (unit (random) * 4.0))
            {
                case 0:
                    // The anchor runs from -0.2 to 1.2, past both edges of the view, and the
                    // factor from 1/16 to 16, so the clamping is reached from either side.
                    v.zoomAt (unit (random) * 1.4 - 0.2, std::pow (2.0, unit (random) * 8.0 - 4.0));
                    break;
                case 1:
                    v.scrollBy (unit (random) * 6.0 - 3.0);
                    break;
                case 2:
                    // The drag goes up to two view widths either way, enough to push against both
                    // ends of the song.
                    v.dragFrom (v.viewStart, (unit (random) - 0.5) * 4.0 * v.width);
                    break;
                default:
                    v.zoomAt (0.5, unit (random) < 0.5 ? 2.0 : 0.5);
                    break;
            }
            // These four hold after each step: the length lies between minLength() and the whole
            // song, and the view stays inside it. The tolerance covers rounding; the start gets
            // none, as it must not drop below zero at all.
            ASSERT_GE (v.viewLength, v.minLength() - 1e-9) << "seed " << seed;
            ASSERT_LE (v.viewLength, v.count + 1e-9) << "seed " << seed;
            ASSERT_GE (v.viewStart, 0.0) << "seed " << seed;
            ASSERT_LE (v.viewStart, v.count - v.viewLength + 1e-9) << "seed " << seed;
        }
    }

    // Zooming at the right edge keeps the peak under the mouse until the end is reached.
    WaveView edge { 10000.0, 1000.0, 0.0, 10000.0 };
    // Peak 9000 lies at 0.9 of the view. Zoomed by 2 the length is 5000, so the start becomes 9000
    // - 0.9 * 5000 = 4500; the view ends at 9500, inside the song, and no clamping moves the peak.
    edge.zoomAt (0.9, 2.0);
    EXPECT_NEAR (edge.peakAt (0.9), 9000.0, 1e-6);
    // A song shorter than width / 8 peaks cannot be zoomed in.
    WaveView tiny { 50.0, 1000.0, 0.0, 50.0 };
    tiny.zoomAt (0.5, 4.0);
    EXPECT_EQ (tiny.viewLength, 50.0);
}

TEST (ZoomWave, zoomLabels)
{
    struct Case
    {
        double zoom;
        const char* text;
    };
    for (const auto c : { Case { 1.0, "whole song" }, Case { 1.04, "whole song" }, Case { 1.06, "x1.1" }, Case { 2.5, "x2.5" },
                          Case { 10.0, "x10" }, Case { 12.0, "x12" }, Case { 37.25487, "x37.2549" } })
    {
        // The zoom is count over view length, so the length is worked backwards: 2.5 gives 1000 /
        // 2.5 = 400 peaks. 1.04 still reads as the whole song, while 1.06 rounds to x1.1.
        WaveView v { 1000.0, 100.0, 0.0, 1000.0 / c.zoom };
        EXPECT_EQ (v.zoomText(), c.text) << c.zoom;
    }
}

TEST (ZoomWave, clicksSeekAndEveryPressDecidesAfreshWhetherItDrags)
{
    ZoomWave wave;
    wave.setBounds (0, 0, 500, 100);
    // 2000 values are 1000 peaks, a low and a high for each, and 1000 * 64 samples make the 64000
    // of the song.
    wave.setPeaks (std::vector<int8_t> (2000, 10), 48000.0, 64000, 64);
    wave.viewStart = 200.0;
    wave.viewLength = 400.0;
    std::vector<double> seeks;
    wave.onSeek = [&seeks] (double s)
    { seeks.push_back (s); };

    wave.mouseDown (mouseAt (wave, 250, 20, {}));
    ASSERT_EQ (seeks.size(), 1u);
    // Pixel 250 of 500 is the middle of the view: 0.5 * 400 + 200 = peak 400, times 64 samples at
    // 48 kHz = 0.533 s.
    EXPECT_DOUBLE_EQ (seeks[0], 64.0 * (0.5 * 400.0 + 200.0) / 48000.0);

    // Exactly 10 pixels above the bottom is the scroll strip: a drag, no seek.
    wave.mouseDown (mouseAt (wave, 250, 90, {}));
    EXPECT_EQ (seeks.size(), 1u);
    EXPECT_TRUE (wave.dragging);
    wave.mouseDrag (mouseAt (wave, 300, 90, {}, { 250, 90 }));
    // The strip spans the whole song, not the view: 50 of 500 pixels are a tenth of 1000 peaks, so
    // the start moves from 200 to 300.
    EXPECT_DOUBLE_EQ (wave.viewStart, 200.0 + 50.0 / 500.0 * 1000.0);

    // Regression: a later press above the strip left dragging set, so its drag scrolled the view.
    wave.mouseDown (mouseAt (wave, 100, 20, {}));
    EXPECT_FALSE (wave.dragging);
    const double before = wave.viewStart;
    wave.mouseDrag (mouseAt (wave, 400, 20, {}, { 100, 20 }));
    EXPECT_EQ (wave.viewStart, before);

    wave.mouseDoubleClick (mouseAt (wave, 100, 20, {}));
    EXPECT_EQ (wave.viewStart, 0.0);
    EXPECT_EQ (wave.viewLength, 1000.0);
    EXPECT_TRUE (wave.keyPressed (juce::KeyPress ('+', {}, '+')));
    EXPECT_EQ (wave.viewLength, 500.0);
    EXPECT_TRUE (wave.keyPressed (juce::KeyPress ('-', {}, '-')));
    EXPECT_EQ (wave.viewLength, 1000.0);
    // An unused key returns false, so it can go on to the parent component.
    EXPECT_FALSE (wave.keyPressed (juce::KeyPress ('a', {}, 'a')));
}

TEST (ZoomWave, paintsColumnsAndThePlayheadAndNothingAtZeroSize)
{
    ZoomWave wave;
    wave.setBounds (0, 0, 400, 110);
    // The first half loud, the second silent.
    std::vector<int8_t> peaks (800, 0);
    for (int i = 0; i < 200; ++i)
    {
        peaks[(size_t) (2 * i)] = -100;
        peaks[(size_t) (2 * i + 1)] = 100;
    }
    wave.setPeaks (std::move (peaks), 48000.0, 400 * 64, 64);
    // 300 peaks of 64 samples are 0.4 s. With 400 peaks over 400 pixels, one peak is one pixel and
    // the playhead falls on x = 300.
    double position = 300.0 * 64.0 / 48000.0;
    wave.getPosition = [&position]
    { return position; };
    const auto image = snapshot (wave);
    // 25 pixels above the middle of the wave area, which is the height less the 10 pixel scroll
    // strip. A column of 100 reaches this row, a silent one does not.
    const int rowAbove = 50 - 25;
    EXPECT_GT (image.getPixelAt (100, rowAbove).getBlue(), 150) << "a loud column in the waveform colour";
    EXPECT_LT (image.getPixelAt (250, rowAbove).getBlue(), 100) << "silence draws no column there";
    EXPECT_GT (image.getPixelAt (300, rowAbove).getBrightness(), 0.95f) << "the playhead";
    EXPECT_EQ (wave.lastPlayheadX, 300.0f);

    // A position outside the view draws no playhead.
    wave.viewStart = 0;
    wave.viewLength = 100;
    // The view fields are written directly here, so the cached picture has to be marked out of
    // date by hand.
    wave.cacheDirty = true;
    snapshot (wave);
    EXPECT_LT (wave.lastPlayheadX, 0.0f);

    // At a UI zoom the cached picture is made at the zoom's scale, so its waveform and zoom label
    // are as sharp as the window, and drawn at the wave's size. (It was made at 1x and drawn
    // enlarged, its label blurred at 125 %.)
    {
        juce::Image zoomed (juce::Image::ARGB, 500, 138, true);
        juce::Graphics g (zoomed);
        g.addTransform (juce::AffineTransform::scale (1.25f));
        wave.paintEntireComponent (g, false);
        // The cache is measured in real pixels: 400 * 1.25 = 500, and 110 * 1.25 = 137.5, rounded
        // up to 138 so that the last row is covered.
        EXPECT_EQ (wave.cacheImage.getWidth(), 500);
        EXPECT_EQ (wave.cacheImage.getHeight(), 138);
        EXPECT_GT (zoomed.getPixelAt (499, 137).getAlpha(), 0) << "the picture reaches the wave's far corner";
    }
    snapshot (wave);
    EXPECT_EQ (wave.cacheImage.getWidth(), 400) << "made again at 1x when drawn at 1x";

    wave.setBounds (0, 0, 0, 0);
    wave.cacheImage = {};
    snapshot (wave);
    EXPECT_FALSE (wave.cacheImage.isValid());
}

TEST (AddSongsDialog, addHandsOverTheChosenModeAndEscapeNothing)
{
    std::vector<int> modes;
    // The box deletes itself when it closes. The SafePointer then turns null, which is how the
    // test sees the closing without touching a dead object.
    juce::Component::SafePointer<juce::AlertWindow> box (
        RecorderUi::showAddSongsDialog ("3 song(s), 12 bytes", 1, nullptr, [&modes] (int m)
                                        { modes.push_back (m); }));
    ASSERT_NE (box.getComponent(), nullptr);
    auto* mode = box->getComboBoxComponent ("mode");
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->getNumItems(), 2);
    EXPECT_EQ (mode->getSelectedItemIndex(), 1);
    EXPECT_EQ (mode->getItemText (0), "Copy into the Player folder (ZantuMix / Music)");
    // No notification is sent, so the dialog has to read the box when Add is pressed rather than
    // rely on a change callback.
    mode->setSelectedItemIndex (0, juce::dontSendNotification);
    juce::TextButton* add = nullptr;
    for (auto* child : box->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Add")
            add = b;
    ASSERT_NE (add, nullptr);
    add->triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ! modes.empty(); }));
    EXPECT_EQ (modes, std::vector<int> { 0 });
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return box == nullptr; }));

    box = RecorderUi::showAddSongsDialog ("1 song(s), 1 byte", 0, nullptr, [&modes] (int m)
                                          { modes.push_back (m); });
    ASSERT_NE (box.getComponent(), nullptr);
    // The call goes through the Component base, where keyPressed is public; being virtual, it
    // still runs the box's own handling.
    static_cast<juce::Component*> (box.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return box == nullptr; }));
    // A callback still waiting in the queue is delivered here, so the count below would catch an
    // Escape that hands over a mode.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (modes.size(), 1u);
}

TEST (ZoomWave, colourChangesAreOpaqueAndRedrawEveryView)
{
    const auto enabledItems = []
    {
        juce::StringArray out;
        // The menu is kept in a variable because the iterator refers to it and does not own it.
        const auto menu = PlayerLib::Lcd::colourMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isEnabled)
                out.add (juce::String (it.getItem().itemID));
        return out.joinIntoString (" ");
    };
    ZoomWave wave;
    wave.setBounds (0, 0, 200, 60);
    wave.setPeaks (std::vector<int8_t> (400, 50), 48000.0, 200 * 64, 64);
    snapshot (wave);
    const int drawnWith = wave.cacheColourGeneration;
    EXPECT_EQ (enabledItems(), "1") << "the default colour cannot be reset";

    // The half-transparent red comes back with alpha ff: the picked colour is made opaque before
    // it is stored.
    PlayerLib::Lcd::pickColour (juce::Colour (0x80ff0000));
    EXPECT_EQ (PlayerLib::waveColour(), juce::Colour (0xffff0000));
    EXPECT_EQ (enabledItems(), "1 2");
    snapshot (wave);
    // The wave compares the generation it was drawn with against the current one. A colour change
    // raises it, so the cached picture is made again without the wave being told.
    EXPECT_GT (wave.cacheColourGeneration, drawnWith);
    const auto red = wave.cacheImage.getPixelAt (100, 20);
    EXPECT_GT (red.getRed(), red.getBlue() + 80);

    // The colour belongs to the whole process, so this also leaves the default in place for the
    // tests that follow.
    PlayerLib::Lcd::resetColour();
    EXPECT_EQ (PlayerLib::waveColour(), juce::Colour (0xff5b8fe0));
    snapshot (wave);
    const auto blue = wave.cacheImage.getPixelAt (100, 20);
    EXPECT_GT (blue.getBlue(), blue.getRed() + 80);
}
