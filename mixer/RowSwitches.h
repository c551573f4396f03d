#pragma once

// RowSwitches: the switch of a shown insert or send row (an insert's bypass,
// a send's mute) as the toggle swipe and the all-rows setter set it, on a
// channel by its model: a row is used when its effect id or destination is 2
// or more, an unused row keeps its switch, and a switch set spreads to the
// linked channels as the row's own button spreads it (an insert's bypass by
// LinkedEdits::setInsertBypass, a send's mute on the linked law). The views
// only show what their channels then hold. Message thread.

class Channel;
class MixerModel;

class RowSwitches
{
public:
    /** Whether shown row (0..3) is used: its slot holds an effect, or its send a destination. */
    static bool rowUsed (const Channel& channel, bool isSend, int row);
    /** Whether shown row's (0..3) insert is bypassed, or its send muted; false for another row. */
    static bool rowSwitch (const Channel& channel, bool isSend, int row);
    /** Sets used shown row's (0..3) switch to state and spreads it to the channels linked to
        channel in mixer (null: the channel alone). False, changing nothing, for another row, an
        unused one or one whose switch is state already. */
    static bool setRowSwitch (const MixerModel* mixer, Channel& channel, bool isSend, int row, bool state);
};
