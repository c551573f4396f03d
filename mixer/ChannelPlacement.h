#pragma once

// ChannelPlacement: where a new channel of the mixer goes and which number it
// takes, asked of the channels and the selection alone. Message thread.

class MixerModel;

class ChannelPlacement
{
public:
    /** Over the mixer's channels and selection as they are now. */
    explicit ChannelPlacement (const MixerModel& mixer) : mixer (mixer) {}

    /** 1 + the highest number among the channels of the type (1 when there is none). */
    int nextNumber (int type) const;
    /** Where a new channel of the type goes: a Master at the end; another type after the last
        selected channel in list order, or before it when that is a Master; with none selected
        at the end, or before a trailing Master. */
    int placementFor (int type) const;
    /** Where a channel goes that the program adds on its own rather than where the user asked:
        at the end, before a trailing Master, whatever is selected. */
    int placementAtEnd() const;

private:
    const MixerModel& mixer;
};
