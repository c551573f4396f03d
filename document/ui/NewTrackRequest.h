#pragma once

// One line of the new-track wizard's result: how many channels of a type to
// make, the first one's input and output, and whether the following ones
// take the next inputs and outputs in turn. Plain data, any thread.

struct NewTrackRequest
{
    int type = 0; // the channel type: 0 Audio, 1 Instrument, 2 Aux, 3 Group, 4 Master
    int count = 1;
    int input = 17;
    int output = 1;
    bool inputAscending = false;
    bool outputAscending = false;
};
