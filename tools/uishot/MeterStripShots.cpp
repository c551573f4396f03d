// The Meter Strip body on a small mixer: twelve channels with levels and held
// peaks, the narrowest columns scrolled along a longer mixer, a column's
// source menu open over it, and the panels and the Large view measuring a
// Meter Suite that has run a music-like signal.

#include "effects/metering/MeterSuiteEffect.h"
#include "effects/metering/MeteringEffects.h"
#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/meters/MeterStripContent.h"
#include "ui/meters/MeterStripLargeView.h"
#include "ui/meters/MeterStripPanels.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

#include <cmath>
#include <optional>

namespace
{
using uishot::Placement;

// Draws a Meter Strip body over channel strips the shot owns, with different strip counts, column
// widths and panels. StripShot makes the strips, connects the body to them through Host callbacks,
// plays a generated signal through a suite if panels are asked for, then writes fader levels by
// hand and ticks the body so it picks them up. sourceMenuShot shows such a body in a real window,
// captures the menu a column opens and paints both into one picture.
const char* const channelNames[] = { "Kick", "Snare", "Hi-hat", "Overheads", "Bass DI", "Guitar L", "Guitar R", "Keys", "Lead vocal", "Backing vocals", "Reverb", "Master" };

/** A Meter Strip body over strips it owns, ticked until its levels and held peaks show. */
class StripShot : public juce::Component
{
public:
    // The values the body's host callbacks hand back, passed on without being parsed here. Leaving
    // the whole struct out means that no suite is made and the suite callbacks stay unset.
    struct Panels
    {
        juce::String pinned, sizes;
        bool large = false;
    };

    StripShot (int numStrips, int meterWidth, std::optional<Panels> panels = std::nullopt)
    {
        for (int i = 0; i < numStrips; ++i)
        {
            const bool master = i == numStrips - 1;
            auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> (master ? ChannelStrip::Master : ChannelStrip::Audio, i + 1));
            // The table has twelve names, so the index is checked first: from the thirteenth strip
            // on the name is built, as in "Audio 13".
            s.setChannelName (i < 12 ? juce::String (channelNames[i]) : "Audio " + juce::String (i + 1));
            stripParent.addAndMakeVisible (s);
            // stripParent is not added to the shot, so the strips serve the body as sources
            // without being drawn themselves.
            s.setTopLeftPosition (i * 10, 0);
        }
        MeterStripUi::Host host;
        host.strips = [this]
        {
            std::vector<ChannelStrip*> list;
            for (auto& s : strips)
                list.push_back (s.get());
            return list;
        };
        host.zoom = meterWidth;
        if (panels.has_value())
        {
            suite = createMeterSuite();
            suite->prepare (rate, block);
            host.meterSuite = [this]
            { return suite.get(); };
            host.monitorStrip = [this]
            { return strips.back().get(); };
            host.setMonitorStrip = [] (ChannelStrip*) {};
            // This and the next two callbacks capture copies, because the panels argument is gone
            // once the constructor returns while the body keeps calling them.
            host.getPanelList = [p = panels->pinned]
            { return p; };
            host.getSizes = [s = panels->sizes]
            { return s; };
            host.getLargeShown = [l = panels->large]
            { return l; };
        }
        content = std::make_unique<MeterStripUi::Content> (std::move (host));
        addAndMakeVisible (*content);
        // Comes after the body is made, since playMusic ticks its panels and Large view.
        if (suite != nullptr)
            playMusic (4.0);

        // Peaks first, then the levels falling back to where they sit now.
        for (int t = 0; t < 16; ++t)
        {
            for (size_t i = 0; i < strips.size(); ++i)
            {
                // Multiplying by 7 modulo 11 scatters neighbouring levels between -4 and -35.
                // Strip 1 gets -25.7 for eight ticks, then -37.7 on the left and -40.2 on the
                // right, so its held peak stands above the current level.
                const float base = -4.0f - 3.1f * (float) ((i * 7) % 11);
                const float now = t < 8 ? base : base - 9.0f - (float) (i % 4) * 3.0f;
                StripInternals::of (*strips[i]).faderSection.meterLevelL = now;
                StripInternals::of (*strips[i]).faderSection.meterLevelR = now - 1.5f - (float) (i % 3);
            }
            content->timerCallback();
        }
    }

    void resized() override
    {
        content->setBounds (getLocalBounds());
        // The viewport limits the position to its valid range, so asking for the full width lands
        // at the right end, or at 0 if everything fits. It follows setBounds because the layout
        // decides that width.
        content->viewport.setViewPosition (content->holder.getWidth(), 0);
    }

    /** Runs seconds of a music-like signal (a kick, a bass line, a chord and noisy hats) through
        the suite, taking the panels' and the Large view's readings as their timers would. */
    void playMusic (double seconds)
    {
        juce::Random random (11);
        std::vector<float> left (block), right (block);
        // Four seconds make 400 blocks, and the readings below are taken after each third one, 133
        // times.
        const int blocks = (int) (seconds * rate / block);
        double t = 0.0;
        static constexpr double chord[] = { 261.63, 329.63, 392.0, 493.88 };
        static constexpr double bassLine[] = { 65.41, 65.41, 98.0, 87.31 };
        constexpr double twoPi = juce::MathConstants<double>::twoPi;
        for (int n = 0; n < blocks; ++n)
        {
            for (int i = 0; i < block; ++i, t += 1.0 / rate)
            {
                const double beat = std::fmod (t * 2.0, 1.0); // 120 BPM
                // The pitch drops from 140 Hz towards 50 Hz while the sound fades: a tenth into
                // the beat it is near 54 Hz at 17 % strength. The factor 0.5 turns the beat
                // fraction into seconds.
                const double kick = std::exp (-beat * 18.0) * std::sin (twoPi * (50.0 + 90.0 * std::exp (-beat * 30.0)) * beat * 0.5);
                // The note changes every half second and the four repeat after two: at t = 1.2 the
                // index is 2, which gives 98 Hz.
                const double bass = 0.22 * std::sin (twoPi * bassLine[(int) (t * 2.0) % 4] * t);
                double pad = 0.0;
                for (double f : chord)
                    pad += 0.045 * std::sin (twoPi * f * t) + 0.015 * std::sin (twoPi * f * 3.0 * t);
                // Four bursts a second, each 15 ms long, the first at 0.125 s, with faint noise
                // between them.
                const double hat = std::fmod (t * 4.0 + 0.5, 1.0) < 0.06 ? 0.08 * (random.nextFloat() * 2.0 - 1.0) : 0.004 * (random.nextFloat() - 0.5);
                const double mono = 0.55 * kick + bass + hat;
                left[(size_t) i] = (float) (mono + pad * 1.1);
                // Kick and bass are equal on both sides. The chord is weaker here and the hat
                // stronger, which gives the stereo readings some width.
                right[(size_t) i] = (float) (mono + pad * 0.8 + 0.3 * hat);
            }
            suite->process (left.data(), right.data(), block);
            // One display tick per 1600 samples (30 Hz at 48 kHz).
            if (n % 3 == 2)
            {
                if (content->largeView != nullptr)
                    content->largeView->analyse (*suite);
                for (auto& card : content->panels)
                {
                    card->body->timerCallback();
                    card->body->compact.refreshReadings (*suite);
                }
                content->timerCallback();
            }
        }
    }

    static constexpr double rate = 48000.0;
    static constexpr int block = 480;
    juce::Component stripParent;
    // Members are destroyed in reverse order, so the body goes before the suite and the strips its
    // callbacks point to.
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    std::unique_ptr<MeterSuiteEffect> suite;
    std::unique_ptr<MeterStripUi::Content> content;
};

// The body needs a visible window, as the menu is captured as a new window and the column is
// located by its screen position. The message loop runs for 50 ms first so that pending window
// messages are handled. The menu is closed before the body is captured, and the two are joined
// when the picture is painted.
std::unique_ptr<juce::Component> sourceMenuShot()
{
    constexpr int width = 600, height = 400;
    juce::DocumentWindow window ("Meter Strip", juce::Colours::black, 0);
    auto shot = std::make_unique<StripShot> (6, 74);
    shot->setSize (width, height);
    window.setContentNonOwned (shot.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    auto* column = shot->content->columns[2];
    const auto shown = uishot::pictureOfNewWindowShownBy ([column]
                                                          { column->showSourceMenu (false); });
    uishot::closeMenus();
    const auto body = uishot::snapshotOf (*shot);
    // Subtracting the two screen positions gives the column's place inside the shot, whatever the
    // window's frame adds.
    const auto columnAt = column->getScreenPosition() - shot->getScreenPosition();
    // The window does not own the shot and is destroyed after it, so it lets go of it here.
    window.clearContentComponent();

    // The menu opens against the column, which is as tall as the body; it is drawn over the
    // column's upper half, where the whole of it fits the picture.
    auto menuAt = columnAt.translated (24, 40);
    // The inner max keeps the upper limit from going below 0, which std::clamp does not allow. A
    // menu 250 px wide may start at 350 at most, one wider than 600 starts at 0.
    menuAt.x = std::clamp (menuAt.x, 0, std::max (0, width - uishot::sizeOf (shown.image).x));
    menuAt.y = std::clamp (menuAt.y, 0, std::max (0, height - uishot::sizeOf (shown.image).y));
    // The images are captured by value because painting happens after the window and the shot are
    // gone. Without a valid menu image the body is drawn alone.
    auto picture = std::make_unique<uishot::Painted> ([body, image = shown.image, menuAt] (juce::Graphics& g, uishot::Painted&)
                                                      {
                                                          uishot::drawSnapshot (g, body);
                                                          if (image.isValid())
                                                              uishot::drawSnapshot (g, image, menuAt); });
    picture->setSize (width, height);
    return picture;
}

const uishot::Registration meterStrip ({ "meter-strip", { 1100, 300 }, Placement::fill, []
                                         { return std::make_unique<StripShot> (12, 74); } });
// 32 columns of 30 px need 960 px, more than the 600 given, so this picture shows the scrolled end
// of the mixer.
const uishot::Registration meterStripNarrow ({ "meter-strip-narrow", { 600, 300 }, Placement::fill, []
                                               { return std::make_unique<StripShot> (32, 30); } });
const uishot::Registration meterStripLarge ({ "meter-strip-large", { 1400, 600 }, Placement::fill, []
                                              { return std::make_unique<StripShot> (12, 74, StripShot::Panels { "open,num,level,field,", "upf=1", true }); } });
const uishot::Registration meterStripPanels ({ "meter-strip-panels", { 1100, 420 }, Placement::fill, []
                                               { return std::make_unique<StripShot> (10, 74, StripShot::Panels { "open,num,level,spec,field,", "", false }); } });
const uishot::Registration meterStripLargeFolded ({ "meter-strip-large-folded", { 1000, 400 }, Placement::fill, []
                                                    { return std::make_unique<StripShot> (8, 74, StripShot::Panels { "", "folda=1", true }); } });
const uishot::Registration meterStripSourceMenu ({ "meter-strip-source-menu", { 600, 400 }, Placement::fill, sourceMenuShot });
} // namespace
