#pragma once

// The strips of a shot, made in one mixer model as the strip area makes them, so each finds
// its neighbours through the model.

#include "mixer/MixerModel.h"
#include "ui/strip/ChannelStrip.h"

#include <memory>
#include <vector>

namespace uishot
{
/** Makes a strip over a new channel of that type and number, appends its channel to model and
    joins the strip to it; strips (the shot's own list, which outlives model's use of it) owns it. */
inline ChannelStrip& addShotStrip (MixerModel& model, std::vector<std::unique_ptr<ChannelStrip>>& strips, ChannelStrip::ChannelType type, int index)
{
    auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> (type, index));
    model.append (s.channelHolder);
    s.joinMixer (model, [&strips] (const Channel& channel) -> ChannelStrip*
                 {
        for (auto& strip : strips)
            if (&strip->channel() == &channel)
                return strip.get();
        return nullptr; });
    return s;
}
} // namespace uishot
