#pragma once

// The model of the new-track wizard: one TypeSettings record per channel
// type, the type whose values the controls show, the limit per type, and what
// the wizard derives from them (the live count of the count field, the
// totals, the summary line and the request list "Create" hands over). The
// page loads a type's record into its controls and stores the controls back
// through this class; nothing here touches a component. Message thread.

#include "document/ui/NewTrackRequest.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

namespace TrackType
{
constexpr int audio = 0, instrument = 1, aux = 2, group = 3, master = 4;
constexpr int count = 5;
} // namespace TrackType

struct TypeCardRow
{
    const char* name; // shown untranslated
    const char* description; // translated where painted
    int icon; // a channel icon id
};

/** The rows of the type cards, indexed by channel type. */
extern const std::array<TypeCardRow, TrackType::count> typeCardTable;

struct TypeSettings
{
    int count = 0;
    int input = 17; // no input
    int output = 1; // Master 1
    bool inputAscending = false;
    bool outputAscending = false;
};

class NewTrackModel
{
public:
    static constexpr int defaultLimit = 128;
    static constexpr int noInput = 17;
    static constexpr int masterOutput = 1;

    /** limitOf: how many channels of a type may still be added; empty gives 128 for every type. */
    explicit NewTrackModel (std::function<int (int type)> limitOf);

    /** The most a count of the type may be: max(limit, 1), or 128 without a limit function. */
    int limitFor (int type) const;
    /** A type whose limit is below 1 cannot be chosen (always available without a limit function). */
    bool isAvailable (int type) const;
    /** The first available type in card order; Audio when none is. */
    int firstAvailableType() const;

    /** The count the count field's text stands for while the edited type is being edited: its
        leading digits (0 without any), at most the edited type's limit. */
    int liveCount (const juce::String& fieldText) const;
    /** The count a type shows: the live count for the edited type, the stored one for the rest. */
    int countOf (int type, const juce::String& fieldText) const;
    int total (const juce::String& fieldText) const;
    /** "-" and "+": the live count moved by delta and kept in 0 .. limit. */
    int steppedCount (const juce::String& fieldText, int delta) const;

    /** What the controls hold, stored into the edited type's record (nothing without one). An
        input or output whose box is disabled is passed as 17 or 1. */
    void storeEditedType (const juce::String& fieldText, int input, int output, bool inputAscending, bool outputAscending);
    /** The count the field shows when a type is loaded: the stored count within 0 .. limit. */
    int loadedCount (int type) const;

    /** One line per type with a count, in card order, as "Create" hands them over. */
    std::vector<NewTrackRequest> requests() const;
    /** "2 Audio  1 Aux", or the translated "Nothing to create". */
    juce::String summary (const juce::String& fieldText) const;

    std::array<TypeSettings, TrackType::count> typeSettings;
    int editedType = -1;

private:
    std::function<int (int)> limitOf;
};

/** The text of the "Create" button for a total: "Create 15", or "Create" for none. */
juce::String createButtonText (int total);

/** The input of channel i of an ascending run from base: device inputs and pairs move on by i
    (17, no input, past the device's); every other input stays. */
int consecutiveInput (int base, int i, int deviceInputs);
/** The same for outputs: Groups (26, no output, past 16), device outputs and pairs (26 past the
    device's); Masters, none and every other output stay. */
int consecutiveOutput (int base, int i, int deviceOutputs);
