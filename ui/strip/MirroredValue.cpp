#include "ui/strip/MirroredValue.h"

namespace
{
/** What a var holds as a number, as the controls read it ((double), (bool) and (int) of a var agree on it). */
double plainOf (const juce::var& v)
{
    if (v.isBool())
        return (bool) v ? 1.0 : 0.0;
    return (double) v;
}
} // namespace

MirroredValue::MirroredValue (const juce::var& initial)
    : value (initial), plain (plainOf (initial))
{
}

MirroredValue::Ptr MirroredValue::attach (juce::Value& value)
{
    JUCE_ASSERT_MESSAGE_THREAD
    Ptr source (new MirroredValue (value.getValue()));
    value.referTo (juce::Value (source.get()));
    return source;
}

MirroredValue::Ptr MirroredValue::attach (juce::Value& value, ChannelModel& model, ChannelModel::Live control, int slot)
{
    auto source = attach (value);
    source->model = &model;
    source->control = control;
    source->slot = slot;
    model.setLive (control, slot, source->plain);
    return source;
}

MirroredValue::Ptr MirroredValue::attach (juce::Value& value, std::function<void (double)> written)
{
    auto source = attach (value);
    source->written = std::move (written);
    if (source->written != nullptr)
        source->written (source->plain);
    return source;
}

void MirroredValue::setValue (const juce::var& newValue)
{
    // As a plain value source does: an equal value of the same type changes nothing and tells no one.
    if (newValue.equalsWithSameType (value))
        return;
    value = newValue;
    plain = plainOf (newValue);
    if (model != nullptr)
        model->setLive (control, slot, plain);
    if (written != nullptr)
        written (plain);
    sendChangeMessage (false);
}
