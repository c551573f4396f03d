#pragma once

// The main window's panels by name: one typed key per panel, the name its
// entry is added under (MainPanels.cpp) with the type of the panel, so the
// window's code reaches a panel as that type through its registry
// (panels[PanelNames::padWindow]). A key names an entry that may own no panel
// (the pads and the compact player in the sidebar only leave the column).
//
// Message thread only, as the registry.

#include "mainwindow/PanelRegistry.h"

class HardwareSetupWindow;
class OrvixLinkBanner;
class PadDock;
class PadWindow;
class RecordingSetupWindow;
class ResetWindow;
namespace ChannelSidebarUi
{
class Panel;
class Window;
} // namespace ChannelSidebarUi
namespace EffectUi
{
class FallbackTooltipWindow;
}
namespace OrvixLinkSupport
{
class Window;
}
namespace OrvixLinkUi
{
class Panel;
class StillHere;
} // namespace OrvixLinkUi

namespace PanelNames
{
template <typename T>
using Key = PanelRegistry::Key<T>;

// The Channels list: the floating Channels window, or the docked list (a child); at most one
// is set.
inline constexpr Key<ChannelSidebarUi::Window> channelsWindow { "Channels window" };
inline constexpr Key<ChannelSidebarUi::Panel> channelsDock { "Channels list" };

// The online client's panels: the still-here prompt while it is shown, the invitation banner of
// the current client (a hidden child until an invitation waits), the rooms panel (it exists only
// while it is docked) and the supporter's remote help window (made on the first opening and
// reused).
inline constexpr Key<OrvixLinkUi::StillHere> stillHerePrompt { "still-here prompt" };
inline constexpr Key<OrvixLinkBanner> invitationBanner { "invitation banner" };
inline constexpr Key<OrvixLinkUi::Panel> roomsPanel { "rooms panel" };
inline constexpr Key<OrvixLinkSupport::Window> supportWindow { "supporter window" };

// The docks and the right column: the pads and the compact player own no panel here, the docked
// Meter Strip and the Visualiser pinned into the sidebar, and the floating Visualiser, Meter Strip
// and Media windows.
inline constexpr Key<juce::Component> padsInSidebar { "pads in the sidebar" };
inline constexpr Key<juce::Component> meterStripDock { "Meter Strip dock" };
inline constexpr Key<juce::DocumentWindow> visualiserWindow { "Visualiser window" };
inline constexpr Key<juce::Component> visualiserPanel { "Visualiser panel" };
inline constexpr Key<juce::Component> compactPlayer { "compact player" };
inline constexpr Key<juce::DocumentWindow> meterStripWindow { "Meter Strip window" };
inline constexpr Key<juce::DocumentWindow> mediaWindow { "Media window" };

// The windows: the Audio Hardware window (made by the first showHardwareSetup, hidden when
// closed, kept until the teardown), the Sample Pads window, the Key Commands window, the pads
// dock, the About box and the help balloons' tooltip window.
inline constexpr Key<HardwareSetupWindow> hardwareWindow { "Hardware Setup window" };
inline constexpr Key<PadWindow> padWindow { "Sample Pads window" };
inline constexpr Key<juce::DocumentWindow> keyCommandsWindow { "Key Commands window" };
inline constexpr Key<PadDock> padDock { "Sample Pads dock" };
inline constexpr Key<juce::Component> aboutBox { "About box" };
inline constexpr Key<EffectUi::FallbackTooltipWindow> helpBalloons { "help balloons" };

// The Setup menu's Recording setup and Reset windows, which go with the members, after the
// engine.
inline constexpr Key<RecordingSetupWindow> recordingWindow { "Recording setup window" };
inline constexpr Key<ResetWindow> resetWindow { "Reset window" };
} // namespace PanelNames
