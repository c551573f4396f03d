// Shots of media/ui: the playlist name dialog as the side list's "+ New Playlist" opens it.

#include "media/ui/LibraryMenus.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Placement;

// Registers four still pictures of media components: two dialogs, the player's key row and its
// waveform. Each static Registration hands over a name, a size, a placement and a factory, so a
// component is built when its factory is called. The waveform's peaks are computed from constants,
// and the clock and position callbacks return fixed values, so repeated runs get the same input.
std::unique_ptr<juce::Component> playlistNameShot()
{
    return RecorderUi::makePlaylistNameDialog (tr ("New Playlist"), tr ("Playlist name:"), tr ("New Playlist"), nullptr);
}

const uishot::Registration playlistName ({ "media.playlist-name", { 420, 200 }, Placement::window, playlistNameShot });
} // namespace

// The player's transport row and its waveform: nine keys (Play down, Record on
// with the retrospective dot) and three toggles; a generated song zoomed x4
// with the playhead.
#include "media/ui/ProKey.h"
#include "media/ui/ZoomWave.h"

#include <cmath>

namespace
{
struct KeyRow : juce::Component
{
    KeyRow()
    {
        const char* names[] = { "Previous song", "Back 5 seconds", "Stop", "Play", "Record", "Forward 5 seconds", "Next song", "Loop", "Shuffle" };
        for (int k = 0; k < 9; ++k)
        {
            // The loop index is also passed as the key's id, and the code below indexes keys by
            // ProKey::play, record and loop, so names must stay in the order of those constants.
            auto key = std::make_unique<RecorderUi::ProKey> (tr (names[k]), k);
            // A clock stuck at 0 keeps anything the key times by it the same in each run.
            key->clockMs = []
            { return (juce::uint32) 0; };
            addAndMakeVisible (*key);
            keys.push_back (std::move (key));
        }
        keys[RecorderUi::ProKey::play]->setToggleState (true, juce::dontSendNotification);
        keys[RecorderUi::ProKey::record]->setToggleState (true, juce::dontSendNotification);
        keys[RecorderUi::ProKey::record]->getProperties().set (RecorderUi::ProKey::retroProperty, true);
        keys[RecorderUi::ProKey::loop]->setToggleState (true, juce::dontSendNotification);
        for (const auto* text : { "AUTO GAIN", "VIDEO", "LYRICS" })
        {
            auto t = std::make_unique<RecorderUi::ProToggle> (tr (text));
            addAndMakeVisible (*t);
            toggles.push_back (std::move (t));
        }
        toggles[0]->setToggleState (true, juce::dontSendNotification);
    }

    void resized() override
    {
        // At 720 px, 712 remain after the margin: nine keys take 414, the gap 6 and three toggles
        // 246, so 666 are used.
        auto area = getLocalBounds().reduced (4);
        for (auto& k : keys)
            k->setBounds (area.removeFromLeft (46).withTrimmedRight (4));
        area.removeFromLeft (6);
        for (auto& t : toggles)
            t->setBounds (area.removeFromLeft (82).withTrimmedRight (4).withSizeKeepingCentre (78, 24));
    }

    std::vector<std::unique_ptr<RecorderUi::ProKey>> keys;
    std::vector<std::unique_ptr<RecorderUi::ProToggle>> toggles;
};

std::unique_ptr<juce::Component> zoomWaveShot()
{
    auto wave = std::make_unique<PlayerLib::ZoomWave>();
    // Three minutes of a song whose level swells and falls, 64 frames per pair at 48 kHz.
    const int pairs = 180 * 48000 / 64;
    std::vector<int8_t> peaks ((size_t) pairs * 2);
    for (int i = 0; i < pairs; ++i)
    {
        const double t = i / (double) pairs;
        // The level stays between 0.25 and 0.85, so the largest peak is 127 * 0.85, about 108, and
        // fits int8_t without wrapping.
        const double level = 0.25 + 0.6 * std::pow (std::sin (juce::MathConstants<double>::pi * 7.0 * t), 2.0) * (0.6 + 0.4 * std::sin (91.0 * t));
        peaks[(size_t) (2 * i)] = (int8_t) -std::lround (127.0 * level * (0.8 + 0.2 * std::sin (i * 0.37)));
        peaks[(size_t) (2 * i + 1)] = (int8_t) std::lround (127.0 * level * (0.8 + 0.2 * std::cos (i * 0.29)));
    }
    wave->setPeaks (std::move (peaks), 48000.0, (int64_t) pairs * 64, 64);
    // The view counts in pairs: 33750 of the 135000 is 45 seconds, so it spans 45 s to 90 s and
    // the position of 60 s lies a third of the way in.
    wave->viewLength = pairs / 4.0;
    wave->viewStart = pairs / 4.0;
    wave->getPosition = []
    { return 60.0; };
    return wave;
}

const uishot::Registration keyRow ({ "media.keys", { 720, 48 }, Placement::fill, []
                                     { return std::make_unique<KeyRow>(); } });
const uishot::Registration zoomWave ({ "media.zoom-wave", { 600, 120 }, Placement::fill, zoomWaveShot });
} // namespace

// The "Add songs" dialog of a dropped album, "use where they are" preselected.
#include "media/ui/AddSongsDialog.h"

namespace
{
// The text is put together inside the lambda, so tr runs when the shot is made and not during
// static initialisation.
const uishot::Registration addSongs ({ "media.add-songs", { 560, 260 }, Placement::window, []
                                       { return std::unique_ptr<juce::Component> (RecorderUi::makeAddSongsDialog (
                                             "12" + tr (" song(s), ") + juce::File::descriptionOfSizeInBytes (98765432), 1, nullptr)); } });
} // namespace
