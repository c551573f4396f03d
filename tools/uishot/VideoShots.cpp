// Shots of the video window's body: in its window (a test-pattern frame, a
// subtitle line, the keys, ON TOP and PIN, 1:05 of 3:20) and compact as it is
// pinned in the sidebar.

#include "media/ui/VideoWindow.h"
#include "tools/uishot/UiShotRegistry.h"

namespace
{
using uishot::Placement;

/** Colour bars over a grey ramp, drawn as the picture. */
juce::Image testPattern()
{
    juce::Image image (juce::Image::ARGB, 640, 360, true);
    juce::Graphics g (image);
    const juce::uint32 bars[] = { 0xffc0c0c0, 0xffc0c000, 0xff00c0c0, 0xff00c000, 0xffc000c0, 0xffc00000, 0xff0000c0 };
    for (int i = 0; i < 7; ++i)
    {
        g.setColour (juce::Colour (bars[i]));
        g.fillRect (i * 640 / 7, 0, 640 / 7 + 1, 270);
    }
    for (int x = 0; x < 640; ++x)
    {
        g.setColour (juce::Colour::greyLevel ((float) x / 639.0f));
        g.fillRect (x, 270, 1, 90);
    }
    return image;
}

/** Holds a video window (never shown) and shows its body as the pinned sidebar does. */
struct BodyShot : juce::Component
{
    explicit BodyShot (bool compact)
    {
        auto& body = window.body;
        window.clearContentComponent();
        body.compact = compact;
        body.pinToggle.setToggleState (compact, juce::dontSendNotification);
        body.onTopToggle.setVisible (! compact);
        body.playKey.setToggleState (true, juce::dontSendNotification);
        body.loopKey.setToggleState (true, juce::dontSendNotification);
        for (auto* key : body.keys())
            key->clockMs = []
            { return (juce::uint32) 0; };
        body.video.showFrame (testPattern());
        Karaoke::Lyrics sheet;
        sheet.lines.push_back ({ 0.0, 1000.0, { { "Under", 0.0, 1.0 }, { "the", 1.0, 2.0 }, { "silver", 2.0, 3.0 }, { "moon", 3.0, 4.0 } } });
        body.subtitles.setLyrics (sheet);
        body.songLength = 200.0;
        body.shownPosition = 65.0;
        body.positionBar.setRange (0.0, 200.0, 0.0);
        body.positionBar.setValue (65.0, juce::dontSendNotification);
        addAndMakeVisible (body);
    }
    void resized() override { window.body.setBounds (getLocalBounds()); }

    RecorderUi::VideoWindow window;
};

const uishot::Registration videoWindow ({ "video-window", { 640, 432 }, Placement::fill, []
                                          { return std::make_unique<BodyShot> (false); } });
const uishot::Registration videoWindowCompact ({ "video-window-compact", { 520, 207 }, Placement::fill, []
                                                 { return std::make_unique<BodyShot> (true); } });
} // namespace
