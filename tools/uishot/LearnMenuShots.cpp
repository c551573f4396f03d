// The learn items under a strip fader's menu, as a right-click opens it: the
// fader has controller 7 and the key F learned, so both clear items show
// beside the learn item and the key hint.

#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"

#include "ui/controls/FaderMidi.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

namespace
{
using uishot::Placement;

std::unique_ptr<juce::Component> faderLearnMenuShot()
{
    ChannelStrip strip (ChannelStrip::Audio, 1);
    strip.setChannelName ("Lead Vocal");
    const auto path = strip.learnPath ("fader");
    FaderMidi::ccMap()[path] = 7;
    FaderMidi::keyMap()[path] = "F";
    // The learned pair goes again when the menu did not open too, so the next shot of a tool
    // that draws many finds none.
    const juce::ScopeGuard forget { [&path]
                                    {
                                        FaderMidi::ccMap().erase (path);
                                        FaderMidi::keyMap().erase (path);
                                    } };

    return uishot::pictureOfMenu (StripInternals::of (strip).areaMenus.buildFaderMenu(), { 40, 40 });
}

const uishot::Registration faderLearnMenu ({ "strip-fader-learn-menu", { 250, 720 }, Placement::fill, faderLearnMenuShot });
} // namespace
