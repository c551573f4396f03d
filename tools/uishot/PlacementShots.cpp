// Shots of where the panels live: the main window with the Channels list
// docked at the left, the Meter Strip docked under the strips and the right
// sidebar holding the pinned player (folded), the Sample Pads listing, the
// rooms panel and the pinned Visualiser.

#include "tools/uishot/MainWindowShot.h"
#include "tools/uishot/UiShotRegistry.h"

namespace
{
using uishot::MainWindowShot;
using uishot::Placement;

class DockedShot : public juce::Component
{
public:
    DockedShot()
    {
        addAndMakeVisible (shot);
        auto& main = *shot.main;
        main.docks.channelsDocked = true;
        main.docks.toggleSidebar();
        main.docks.meterStripDocked = true;
        main.docks.showMeterStrip();
        main.mediaControl.setPlayerPinned (true);
        main.rightBar.player.toggleFold();
        main.padsControl.padsPinned = true;
        main.padsControl.showPadDock (true);
        main.online.setOrvixDock (true, false);
        main.docks.setVisualiserPinned (true);
    }
    void resized() override { shot.setBounds (getLocalBounds()); }

private:
    MainWindowShot shot { false };
};

const uishot::Registration docked ({ "main-docks", { 1400, 800 }, Placement::fill, []
                                     { return std::make_unique<DockedShot>(); } });
} // namespace
