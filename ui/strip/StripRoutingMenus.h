#pragma once

// ui/strip: the routing pickers and menus of one channel strip and the
// choices they make: outputs (up to eight, toggled, with the Output Router
// submenus), inputs (a main input plus extra inputs and application entries),
// captured applications ("APP"), send targets and the send slot menu, the
// rename menu and dialog of ports and buses, and the mono/stereo switch of
// the input. The strip holds one, built over its channel (its model's routing
// extras), its input, output and send sections, its lists, routing, place
// (the mixer model and the strips beside), identity (learn names) and hooks;
// the strip answers the rest (Host). The routing rules, the routing answers
// and the spread of a choice to the linked channels are the mixer's
// (ChannelRouting); the linked channels' strips only show what their models
// then hold. Message thread.

#include "mixer/IoNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class Channel;
class InputSection;
class OutputPickerHolder;
class OutputSection;
class SendsSection;
class StripIdentity;
class StripPlace;
class StripRouting;
class StripRoutingLists;
struct OutputPickerEntry;
struct StripHooks;

class StripRoutingMenus
{
public:
    /** What the menus ask of the strip they are opened on. */
    struct Host
    {
        virtual ~Host() = default;
        virtual void repaintStrip() = 0;
        /** Rebuilds every strip's lists when the source-list signature changed. */
        virtual void refreshSourceLists() = 0;
        /** Whether the strip is selected together with other strips (an input chosen then goes
            to them all). */
        virtual bool selectedWithOthers() const = 0;
        /** Runs a channel command of the selection's menu items (StripSelection); false for an
            id that is none of them. */
        virtual bool performChannelCommand (int id) = 0;
        /** The component a rename dialog is opened over. */
        virtual juce::Component& stripComponent() = 0;
        /** Takes the list rebuild queued for the strip, if one is: true then, with sendsToo
            saying whether its send lists were queued too; the queue then passes it over. */
        virtual bool takeQueuedListRebuild (bool& sendsToo) = 0;
    };

    /** Over the strip's channel, its parts named, its hooks and its host, which all outlive it. */
    StripRoutingMenus (Channel& channel, InputSection& input, OutputSection& output, SendsSection& sends,
                       StripRoutingLists& lists, StripRouting& routing, StripPlace& place, const StripIdentity& identity,
                       const StripHooks& hooks, Host& host)
        : channel (channel), input (input), output (output), sends (sends), lists (lists), routing (routing), place (place),
          identity (identity), hooks (hooks), host (host)
    {
    }

    using PickerEntries = std::vector<OutputPickerEntry>;

    // ---- outputs ---------------------------------------------------------------------------------
    /** The main output (unless none) and the used extra outputs, in slot order (the channel's
        answer, ChannelRouting::routedOutputIds). */
    std::vector<int> routedOutputIds() const;
    PickerEntries outputMenuItems();
    /** Adds, removes or replaces one output of this strip's channel by the routing rules
        (ChannelRouting::toggleOutput), then rebuilds its lists. */
    void toggleOutput (int id);
    /** Makes this strip's channel and its linked Audio, Instrument and Aux channels use the sink
        or not (ChannelRouting::spreadSinkUse); their strips show it. */
    void applyRouterSinkUse (int sinkId, bool use);
    bool showOutputMenu();

    // ---- inputs ----------------------------------------------------------------------------------
    PickerEntries inputMenuItems();
    /** The main input, the extra application entries (as routing ids), the extra inputs (the
        channel's answer, ChannelRouting::inputIds). */
    std::vector<int> inputIds() const;
    /** What a click on an input row does (not the pads and media rows). */
    void chooseInput (int id);
    /** Adds or removes one application entry (a code, or the pads or media code). */
    void setAppInput (int entry);
    void toggleInputStereo();
    /** The input box's change handler; option: Alt was held when the change was made. */
    void inputBoxChanged (bool option);
    bool showInputMenu();
    /** Selects a main input, rebuilding the list first when it lacks the id (no notification). */
    void setMainInput (int id);

    // ---- captured applications -------------------------------------------------------------------
    PickerEntries appCaptureMenuItems() const;
    std::vector<int> appCaptureIds() const;
    void chooseAppEntry (int id);
    void showAppCaptureMenu();

    // ---- sends -----------------------------------------------------------------------------------
    PickerEntries sendMenuItems (int k);
    bool showSendMenu (int k);
    juce::PopupMenu sendSlotMenu (int k) const;
    void handleSendSlotResult (int k, int result);
    bool showSendSlotMenu (int k);

    // ---- renaming ports and buses ----------------------------------------------------------------
    static juce::PopupMenu ioRenameMenu (IoNames::Kind kind, int n);
    void showIoRenameMenu (IoNames::Kind kind, int n, std::function<void()> done);
    void showIoRenameDialog (IoNames::Kind kind, int n, std::function<void()> done);
    void showRenameForPickerId (bool output, int id, std::function<void()> done);
    /** The right-click on the input or output box: the rename menu of its current port or bus. */
    bool showBoxRenameMenu (bool ofOutput);
    /** done, after this strip's queued list rebuild has run now. */
    std::function<void()> rebuildThen (std::function<void()> done);

    /** The last picker and rename dialog this strip opened (tests and pictures look at them). */
    std::weak_ptr<OutputPickerHolder> lastPicker;
    juce::Component::SafePointer<juce::Component> lastDialog;

private:
    Channel& channel;
    InputSection& input;
    OutputSection& output;
    SendsSection& sends;
    StripRoutingLists& lists;
    StripRouting& routing;
    StripPlace& place;
    const StripIdentity& identity;
    const StripHooks& hooks;
    Host& host;

    /** The strips of the linked channels whose routing the model changed rebuild their lists. */
    void showRoutingOf (const std::vector<Channel*>& changed);
    /** Opens the picker under the chooser at screenArea and keeps it as the last picker. */
    void launch (const std::shared_ptr<OutputPickerHolder>& picker, juce::Rectangle<int> screenArea);

    JUCE_DECLARE_WEAK_REFERENCEABLE (StripRoutingMenus)
    JUCE_DECLARE_NON_COPYABLE (StripRoutingMenus)
};
