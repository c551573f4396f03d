#pragma once

// What the channel strips ask of the program around them: to keep the
// strip-wide view settings and the pan style after a change, which strips
// those settings lay out (the strip area's), to follow the selection, whether
// a knob shows its bubble, and the Output Router's four outputs (sinks 1..4)
// in a strip's output list. The main window implements it and installs its
// host while it lives; tests and pictures install small hosts of their own.
// With none installed a default host answers as the program without a main
// window does: nothing is kept, no strip is shown, no sink has a device or a
// menu, and a knob shows its bubble while hovered or dragged.
//
// Message thread only: every strip calls it from there, and install and
// uninstall run there too.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ChannelStrip;
class SendLevelKnob;

class StripHost
{
public:
    virtual ~StripHost() = default;

    /** The installed host, else the default one; never null. */
    static StripHost& current();
    /** Makes host the current one (nullptr: the default). The host must outlive its installation. */
    static void install (StripHost* host);
    /** Back to the default, when host is the current one (a host installed since stays). */
    static void uninstall (StripHost* host);

    //==============================================================================================
    // Strip-wide view settings: each runs after the setting changed (ChannelStrip's statics hold
    // the new value).

    /** The section order changed (StripView::sectionOrderText). */
    virtual void onSectionOrderChanged() {}
    /** One or more sections were shown or hidden (StripView::sectionShown). */
    virtual void onSectionVisibilityChanged() {}
    /** Size slot 0..5 took the extra height extra; runs before the strips are laid out again. */
    virtual void onSectionSizeChanged (int slot, int extra) { juce::ignoreUnused (slot, extra); }
    /** The insert/sends split changed; runs before the strips are laid out again. */
    virtual void onInsertSendsSplitChanged (int split) { juce::ignoreUnused (split); }
    /** Faders were switched to knobs (true) or back, after every strip was restyled. */
    virtual void onFadersAsKnobsChanged (bool knobs) { juce::ignoreUnused (knobs); }
    /** "Pan as Slider" was toggled (panSlider2 holds the new style). */
    virtual void panStyleHook() {}
    /** The strips a change of those settings lays out again: the strip area's, in its order
        (a strip made later reads the settings when made). The default host shows none. */
    virtual std::vector<ChannelStrip*> shownStrips() { return {}; }

    //==============================================================================================
    // Selection and painting.

    /** A strip joined or left its mixer's selection (MixerModel::selection). */
    virtual void onSelectionChanged() {}
    /** Whether a send or gain knob shows its value bubble: while hovered or dragged by default. */
    virtual bool knobShowsBubble (const SendLevelKnob& knob);

    //==============================================================================================
    // The Output Router: sinks 1..4, output ids 9451..9454 of a strip's output list (the device
    // name of a sink is a name question: RouteNameSource::routerSinkNameHook). A strip
    // offers a sink's menu and editing only while hasRouterSinks() is true; then every call with
    // a done callback runs it exactly once when it has finished (the strip reopens its picker
    // from there). The defaults answer nothing and never run done.

    /** True when this host answers the methods below. */
    virtual bool hasRouterSinks() { return false; }
    /** Sink's menu inside a strip's output list: used is 1 while the strip outputs to the sink,
        else 0. Item ids are 3000000 + sink * 1000 + action; action 5 is "Use on this channel",
        which the strip carries out itself; every other action goes to routerSinkActionHook. */
    virtual juce::PopupMenu routerSinkMenuHook (int sink, int used)
    {
        juce::ignoreUnused (sink, used);
        return {};
    }
    /** Carries out an action of that menu (its id less 3000000 + sink * 1000). */
    virtual void routerSinkActionHook (int sink, int action, std::function<void()> done) { juce::ignoreUnused (sink, action, done); }
    /** The edit entry of sink's row: shows the sink's own menu and carries out its choice. */
    virtual void routerSinkEditHook (int sink, std::function<void()> done) { juce::ignoreUnused (sink, done); }

    /** A short notice for the main window's status area (a plug-in taken out of the path). */
    virtual void showStatusNotice (const juce::String& text) { juce::ignoreUnused (text); }
};
