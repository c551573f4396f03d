// A learned control key's press on a channel control (LearnedKeySteps): the
// laws of its steps and the edit each press makes. Message thread.

#include "mainwindow/keys/LearnedKeySteps.h"

#include "effects/core/InsertEffect.h"
#include "mixer/Channel.h"
#include "mixer/ChannelControls.h"
#include "mixer/ChannelEdit.h"
#include "mixer/MeterLaw.h"
#include "mixer/MixerModel.h"
#include "ui/controls/SendLevelKnob.h"

#include <algorithm>
#include <cmath>

// A level that is not finite counts as 0 dB, and one outside the fader's range is pulled to the
// nearer end before the step, so the conversion to a position gets a level the fader can hold.
double LearnedKeySteps::faderLevel (double db, int dir)
{
    if (dir == 0)
        return 0.0;
    const double now = std::isfinite (db) ? std::clamp (db, ChannelModel::faderMinDb, ChannelModel::faderMaxDb) : 0.0;
    const double position = std::clamp (faderDbToPosition (now) + faderStep * dir, 0.0, 1.0);
    // The clamp is repeated after the rounding to tenths, so neither the conversion back nor the
    // rounding can carry the result past an end of the range.
    return std::clamp (ChannelModel::toTenth (faderPositionToDb (position)), ChannelModel::faderMinDb, ChannelModel::faderMaxDb);
}

double LearnedKeySteps::bipolar (double value, int dir)
{
    if (dir == 0)
        return 0.0;
    const double old = std::isfinite (value) ? value : 0.0;
    // Rounding comes after the step, so a fractional value lands on a whole unit: 50.4 with the
    // bare key gives 54.4, then 54. From 98 the sum of 102 is held to 100, and at 100 the smaller
    // step below is held there too.
    double next = std::clamp (std::round (old + 4.0 * dir), -100.0, 100.0);
    if (std::abs (next - old) < 0.5)
        next = std::clamp (std::round (old + dir), -100.0, 100.0);
    return std::round (next);
}

double LearnedKeySteps::filterHz (double hz, int dir)
{
    const double lo = ChannelModel::filterMinHz, hi = ChannelModel::filterMaxHz;
    // A cutoff that is not finite comes back as it is, because there is no place on the travel to
    // step from.
    if (dir == 0 || ! std::isfinite (hz))
        return hz;
    const auto range = ChannelModel::filterRange();
    const double current = std::clamp (hz, lo, hi);
    const double target = range.convertFrom0to1 (std::clamp (range.convertTo0to1 (current) + dir * 0.02, 0.0, 1.0));
    // At an end of the travel the position is clamped back to where it was. Returning here keeps
    // the one-hertz minimum below from being tried at the end.
    if (target == current)
        return current;
    // The second clamp matters when a bound is not a whole number, since rounding could then step
    // just outside it.
    const auto wholeInRange = [lo, hi] (double x)
    { return std::clamp (std::round (std::clamp (x, lo, hi)), lo, hi); };
    const double next = wholeInRange (target);
    // Low on the skewed travel 2 % can be less than half a hertz. A target of 40.3 from 40 rounds
    // back to 40, so the press gives 41 instead.
    return std::abs (next - current) < 0.5 ? wholeInRange (current + (dir > 0 ? 1.0 : -1.0)) : next;
}

double LearnedKeySteps::levelDb (double db, int dir, double lo, double hi)
{
    // If the range does not contain 0 dB, the reset gives its nearer end: a range of 6..20 resets
    // to 6.
    if (dir == 0)
        return std::clamp (0.0, lo, hi);
    const double now = std::isfinite (db) ? db : 0.0;
    return std::clamp (stepValue (now, dir, lo, hi, 1.0), lo, hi);
}

float LearnedKeySteps::paramValue (const ParamInfo& info, float current, int dir)
{
    const double range = (double) info.max - info.min;
    // The factor 1.01 lets a step that falls slightly short of the range through float rounding
    // still count as two-state. This test stands before the reset, so Alt toggles as well. A value
    // exactly in the middle goes to max.
    if (info.step > 0.0f && info.step * 1.01 >= range)
        return current > info.min + range / 2.0 ? info.min : info.max;
    if (dir == 0)
        return info.def;
    // A step below 1 is not used as the step of a key; such a parameter moves by a share of its
    // range, like one with no step.
    const double unit = info.step >= 1.0f ? info.step : 0.0;
    const double interval = unit >= 1.0 ? unit : range < 10.0 ? 0.1
                                                              : 1.0;
    // With no whole step, a range of 100 moves by 2, a range of 20 by 1 (2 % would be 0.4, less
    // than the interval), and a range of 1 by 0.1.
    const double move = unit > 0.0 ? unit : std::max (range * 0.02, interval);
    return (float) stepValue (current, move * dir, info.min, info.max, interval);
}

// True means that the path named something a key steps, not that the value moved: a fader already
// at its top still gets its edit and returns true.
bool LearnedKeySteps::press (const MixerModel& mixer, Channel& channel, const juce::String& rest, int dir)
{
    using Reach = ChannelEdit::Reach;
    const auto& model = channel.model();
    const auto apply = [&mixer, &channel] (const ChannelEdit& edit)
    {
        mixer.apply (channel, edit.asLearned());
        return true;
    };

    // An effect's parameter: "fxN/" and the parameter's name.
    if (rest.startsWith ("fx") && rest.containsChar ('/'))
    {
        // The length is tested as well as the digits because containsOnly is true for empty text.
        // "fx1/Drive" gives slot 1, while "fx/Drive" and "fx12/Drive" give -1 and are refused
        // before the slots are indexed.
        const auto slotText = rest.substring (2).upToFirstOccurrenceOf ("/", false, false);
        const int slot = slotText.length() == 1 && slotText.containsOnly ("0123") ? slotText.getIntValue() : -1;
        auto* effect = slot >= 0 ? channel.effects()[(size_t) slot].get() : nullptr;
        if (effect == nullptr)
            return false;
        // The text is cut at the first slash, so a parameter name that itself holds a slash stays
        // whole.
        const auto name = rest.fromFirstOccurrenceOf ("/", false, false);
        for (int i = 0; i < effect->numParams(); ++i)
            if (const auto* info = effect->paramInfo (i); info != nullptr && name == info->name)
            {
                effect->setParamClamped (i, paramValue (*info, effect->getParam (i), dir));
                return true;
            }
        return false;
    }

    // The channel control the key's word names, as learned words name them (a slot control's
    // number follows its word).
    const auto* control = ChannelControls::byLearnWord (rest);
    if (control == nullptr)
        return false;
    const juce::String id = control->id;
    if (id == "fader")
        return apply (ChannelEdit::set ("fader", faderLevel (model.settings().fader, dir), 0, Reach::alone));
    if (id == "pan")
        return apply (ChannelEdit::set ("pan", bipolar (model.settings().panValue, dir)));
    if (id == "hpf" || id == "lpf")
    {
        const int filter = id == "hpf" ? 0 : 1;
        return apply (ChannelEdit::set (control->id, filterHz (filter == 0 ? model.settings().hpf : model.settings().lpf, dir)));
    }
    if (id == "hpfSc" || id == "lpfSc")
    {
        // The amount steps like the pan; the channel clamps every field and gives both filters'
        // followers to the engine.
        const int filter = id == "hpfSc" ? 0 : 1;
        // The whole sidechain record is read, changed in one field and written back, so its other
        // fields keep their values.
        auto sc = channel.filterSc (filter);
        sc.amount = bipolar (sc.amount, dir);
        channel.setFilterSidechain (filter, sc);
        return true;
    }
    if (id == "inputGain")
        return apply (ChannelEdit::set ("inputGain", levelDb (model.settings().inputGain, dir, control->minValue, control->maxValue)));
    if (id == "sendLevel")
    {
        const auto digits = rest.substring (juce::String (control->learnWord).length());
        // The limit of two digits keeps the number small before it is compared with the slot
        // count. The number is used directly as the index, so "send2" steps sendLevel[2].
        const int n = digits.containsOnly ("0123456789") && digits.isNotEmpty() && digits.length() < 3 ? digits.getIntValue() : -1;
        if (n < 0 || n >= ChannelSettings::numShownSlots)
            return false;
        return apply (ChannelEdit::set ("sendLevel", levelDb (model.settings().sendLevel[(size_t) n], dir, control->minValue, control->maxValue), n));
    }
    // A control that has a learn word but no law above ends here, and the press is reported as
    // unused.
    return false;
}
