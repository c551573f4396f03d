/*
 * Turns one settings record per channel type, plus the text of the count field, into counts,
 * totals, a summary and request lines. The text is passed in on each call and stands in for the
 * stored count of the edited type alone, so typed digits count before they are stored. The request
 * list reads only the records, so storeEditedType has to run before requests. Two free functions
 * work out the routes of an ascending run.
 */
#include "document/ui/NewTrackModel.h"

#include "ui/look/text/Translation.h"

const std::array<TypeCardRow, TrackType::count> typeCardTable { {
    { "Audio", "Mono or stereo audio from your interface", 1 },
    { "Instrument", "Software instrument, MIDI port set on the strip", 4 },
    { "Aux", "Receives sends and buses", 12 },
    { "Group", "Submix bus for other channels", 11 },
    { "Master", "Main mix - only one allowed", 8 },
} };

NewTrackModel::NewTrackModel (std::function<int (int)> limits) : limitOf (std::move (limits))
{
    // Audio is the one type that starts with ascending inputs; the other records keep the default,
    // off.
    typeSettings[(size_t) TrackType::audio].inputAscending = true;
}

int NewTrackModel::limitFor (int type) const
{
    // A limit of 0 or less still gives 1 here, which keeps the upper bound of the jlimit calls
    // below above 0. Whether the type can be chosen at all is answered by isAvailable.
    return limitOf ? juce::jmax (limitOf (type), 1) : defaultLimit;
}

bool NewTrackModel::isAvailable (int type) const
{
    return ! limitOf || limitOf (type) >= 1;
}

int NewTrackModel::firstAvailableType() const
{
    if (limitOf)
        for (int type = 0; type < TrackType::count; ++type)
            if (limitOf (type) > 0)
                return type;
    return TrackType::audio;
}

int NewTrackModel::liveCount (const juce::String& fieldText) const
{
    // The field admits at most four digits; nine cannot overflow an int whatever reaches here.
    int value = 0;
    // Reading stops at the first character that is no digit: "12a" gives 12, empty text gives 0.
    // Under the default limit "500" comes out as 128.
    for (int i = 0; i < juce::jmin (fieldText.length(), 9) && juce::CharacterFunctions::isDigit (fieldText[i]); ++i)
        value = value * 10 + (fieldText[i] - '0');
    return juce::jmin (value, limitFor (editedType));
}

int NewTrackModel::countOf (int type, const juce::String& fieldText) const
{
    return type == editedType ? liveCount (fieldText) : typeSettings[(size_t) type].count;
}

int NewTrackModel::total (const juce::String& fieldText) const
{
    int sum = 0;
    for (int type = 0; type < TrackType::count; ++type)
        sum += countOf (type, fieldText);
    return sum;
}

int NewTrackModel::steppedCount (const juce::String& fieldText, int delta) const
{
    // The text is capped before delta is added, so "500" at a limit of 128 steps down to 127
    // rather than staying at 128.
    return juce::jlimit (0, limitFor (editedType), liveCount (fieldText) + delta);
}

void NewTrackModel::storeEditedType (const juce::String& fieldText, int input, int output, bool inputAscending, bool outputAscending)
{
    // editedType is -1 until a type is first chosen, which would index outside the array.
    if (editedType < 0 || editedType >= TrackType::count)
        return;
    auto& settings = typeSettings[(size_t) editedType];
    settings.count = liveCount (fieldText);
    settings.input = input;
    settings.output = output;
    settings.inputAscending = inputAscending;
    settings.outputAscending = outputAscending;
}

int NewTrackModel::loadedCount (int type) const
{
    return juce::jlimit (0, limitFor (type), typeSettings[(size_t) type].count);
}

std::vector<NewTrackRequest> NewTrackModel::requests() const
{
    std::vector<NewTrackRequest> list;
    for (int type = 0; type < TrackType::count; ++type)
    {
        const auto& settings = typeSettings[(size_t) type];
        if (settings.count <= 0)
            continue;
        NewTrackRequest line { type, settings.count, settings.input, settings.output, settings.inputAscending, settings.outputAscending };
        // Only the copied line is changed, the record stays as stored. Audio and Aux lines pass
        // through untouched.
        if (type == TrackType::instrument || type == TrackType::group)
        {
            line.input = noInput;
            line.inputAscending = false;
        }
        else if (type == TrackType::master)
            line = { type, settings.count, noInput, masterOutput, false, false };
        list.push_back (line);
    }
    return list;
}

juce::String NewTrackModel::summary (const juce::String& fieldText) const
{
    juce::String line;
    for (int type = 0; type < TrackType::count; ++type)
        if (const int n = countOf (type, fieldText); n > 0)
            line << (line.isEmpty() ? "" : "  ") << n << " " << typeCardTable[(size_t) type].name;
    return line.isEmpty() ? tr ("Nothing to create") : line;
}

juce::String createButtonText (int total)
{
    return total > 0 ? tr ("Create ") + juce::String (total) : tr ("Create");
}

int consecutiveInput (int base, int i, int deviceInputs)
{
    if (i <= 0)
        return base;
    // Single inputs 1 to 8 have those ids and later ones 1000 + k; pairs 1 to 4 have ids 9 to 12
    // and later ones 2000 + p. The id is turned into its plain number, moved on by i and turned
    // back. Base 7 with i = 2 on 16 inputs is input 9, id 1009.
    int mono = 0, pair = 0;
    if (base >= 1 && base <= 8)
        mono = base;
    else if (base >= 1009 && base <= 1999)
        mono = base - 1000;
    else if (base >= 9 && base <= 12)
        pair = base - 8;
    else if (base >= 2005 && base <= 2999)
        pair = base - 2000;
    if (mono > 0)
    {
        const int k = mono + i;
        return k > deviceInputs ? NewTrackModel::noInput : (k <= 8 ? k : k + 1000);
    }
    if (pair > 0)
    {
        // A pair needs two device inputs: base 12 is pair 4, so i = 1 gives pair 5, id 2005, on 16
        // inputs, but no input on 8.
        const int p = pair + i;
        return p > deviceInputs / 2 ? NewTrackModel::noInput : (p <= 4 ? p + 8 : p + 2000);
    }
    return base;
}

int consecutiveOutput (int base, int i, int deviceOutputs)
{
    constexpr int noOutput = 26;
    if (i <= 0)
        return base;
    if ((base >= 2 && base <= 5) || (base >= 14 && base <= 25))
    {
        // Groups 1 to 4 have ids 2 to 5 and Groups 5 to 16 ids 14 to 25. Base 5 with i = 1 is
        // Group 5, id 14.
        const int g = (base <= 5 ? base - 1 : base - 9) + i;
        return g > 16 ? noOutput : (g <= 4 ? g + 1 : g + 9);
    }
    // Single outputs run from id 6 and go on at 3005, pairs from id 10 and go on at 4005. Base 9
    // with i = 1 on 8 outputs is output 5, id 3005.
    int mono = 0, pair = 0;
    if (base >= 6 && base <= 9)
        mono = base - 5;
    else if (base >= 3005 && base <= 3999)
        mono = base - 3000;
    else if (base >= 10 && base <= 13)
        pair = base - 9;
    else if (base >= 4005 && base <= 4999)
        pair = base - 4000;
    if (mono > 0)
    {
        const int m = mono + i;
        return m > deviceOutputs ? noOutput : (m <= 4 ? m + 5 : m + 3000);
    }
    if (pair > 0)
    {
        const int p = pair + i;
        return p > deviceOutputs / 2 ? noOutput : (p <= 4 ? p + 9 : p + 4000);
    }
    return base;
}
