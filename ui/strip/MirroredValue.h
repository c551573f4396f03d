#pragma once

#include "mixer/ChannelModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** The value behind one of a strip's controls (a slider's position, a button's toggle state, a
    chooser's selected id), holding a plain copy of itself for the strip's 30 Hz engine sync.

    attach() points a control's juce::Value at a new source of this kind holding the value it had;
    from then on every write to the control's value (a gesture, a setValue or setToggleState with
    or without notification, a restore) comes through setValue, which keeps the copy current at
    once. A tick then reads a double where a juce::Value read copies a var through a virtual
    call on an object that is rarely in the cache. (A Value::Listener would hear of a change only
    asynchronously, after the tick that should carry it.) The control keeps notifying its own
    listeners as before. Attached with a channel model, every change is written through to the
    model's live value of the control as well, so the sync reads the model. Message thread. */
class MirroredValue : public juce::Value::ValueSource
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MirroredValue>;

    /** Makes value refer to a new mirrored source holding its current value. */
    static Ptr attach (juce::Value& value);
    /** As attach, writing the value through to the model's live value of the control (slot 0..3
        for the per-slot controls); the model must outlive the control's value. */
    static Ptr attach (juce::Value& value, ChannelModel& model, ChannelModel::Live control, int slot = 0);
    /** As attach, calling written with the value as a number now and after every change of it
        (a control whose value the model holds beside the live values). */
    static Ptr attach (juce::Value& value, std::function<void (double)> written);

    juce::var getValue() const override { return value; }
    void setValue (const juce::var& newValue) override;

    /** The value as a number: 1 or 0 for a toggle state, the id for a chooser; 0 when void. */
    double number() const noexcept { return plain; }
    bool isOn() const noexcept { return plain != 0.0; }
    int asInt() const noexcept { return (int) plain; }

private:
    explicit MirroredValue (const juce::var& initial);

    juce::var value;
    double plain = 0.0;
    ChannelModel* model = nullptr;
    ChannelModel::Live control = ChannelModel::Live::fader;
    int slot = 0;
    std::function<void (double)> written;
};
