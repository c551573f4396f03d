#include "ui/main/NewTrack.h"

#include "engine/RoutingIds.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/Translation.h"

namespace
{
constexpr int noneInput = 17, noneOutput = 26;
constexpr int maxCount = 999;

const char* const typeNames[] = { "Audio", "Instrument", "Aux", "Group", "Master" };
} // namespace

namespace NewTrack
{
int advanceInput (int input, int made, int deviceInputs)
{
    if (made <= 0)
        return input;
    const auto in = RoutingIds::decodeInput (input);
    if (in.kind == RoutingIds::InputKind::deviceMono)
    {
        const int n = in.number + made;
        return n > deviceInputs ? noneInput : (n <= 8 ? n : 1000 + n);
    }
    if (in.kind == RoutingIds::InputKind::devicePair)
    {
        const int p = in.number + made;
        return p > deviceInputs / 2 ? noneInput : (p <= 4 ? 8 + p : 2000 + p);
    }
    return input;
}

int advanceOutput (int output, int made, int deviceOutputs)
{
    if (made <= 0)
        return output;
    int group = 0;
    if (output >= 2 && output <= 5)
        group = output - 1;
    else if (output >= 14 && output <= 25)
        group = output - 9;
    if (group > 0)
    {
        const int g = group + made;
        return g > 16 ? noneOutput : (g <= 4 ? g + 1 : g + 9);
    }
    int mono = 0, pair = 0;
    if (output >= 6 && output <= 9)
        mono = output - 5;
    else if (output >= 3005 && output <= 3512)
        mono = output - 3000;
    else if (output >= 10 && output <= 13)
        pair = output - 9;
    else if (output >= 4005 && output <= 4256)
        pair = output - 4000;
    if (mono > 0)
    {
        const int n = mono + made;
        return n > deviceOutputs ? noneOutput : (n <= 4 ? 5 + n : 3000 + n);
    }
    if (pair > 0)
    {
        const int p = pair + made;
        return p > deviceOutputs / 2 ? noneOutput : (p <= 4 ? 9 + p : 4000 + p);
    }
    return output;
}

int auxInput (int input)
{
    return RoutingIds::decodeInput (input).kind == RoutingIds::InputKind::sumBus ? input : noneInput;
}
} // namespace NewTrack

void openNewTrackWizard (juce::Component* parent, std::function<int (int)> capacity, std::function<int (int)> nextNumber,
                         std::function<void (const std::vector<NewTrackRequest>&)> create)
{
    auto* window = new juce::AlertWindow (tr ("Add Channels"), tr ("Channel type and how many to add"), juce::MessageBoxIconType::NoIcon,
                                          parent);
    juce::StringArray types;
    for (int t = 0; t < 5; ++t)
    {
        const int room = capacity != nullptr ? capacity (t) : maxCount;
        const int next = nextNumber != nullptr ? nextNumber (t) : 1;
        types.add (tr (typeNames[t]) + " " + juce::String (next) + (room <= 0 ? tr (" (none left)") : juce::String()));
    }
    window->addComboBox ("type", types, tr ("Type"));
    window->addTextEditor ("count", "1", tr ("Count"));
    if (auto* count = window->getTextEditor ("count"))
        count->setInputRestrictions (3, "0123456789");
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Create"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, capacity, create] (int result)
                                                                        {
                                                                            if (result != 1 || safe == nullptr || create == nullptr)
                                                                                return;
                                                                            const int type = juce::jlimit (0, 4, safe->getComboBoxComponent ("type")->getSelectedItemIndex());
                                                                            const int room = capacity != nullptr ? capacity (type) : maxCount;
                                                                            const int count = juce::jlimit (0, juce::jmax (0, room), safe->getTextEditorContents ("count").getIntValue());
                                                                            if (count > 0)
                                                                                create ({ NewTrackRequest { type, count, noneInput, RoutingIds::masterOneOutput, false, false } }); }),
                             true);
    DialogUtil::placeNearMouseSoon (*window);
}
