#pragma once

// The channel model's private setters, for the code of mixer/ that writes a
// model as one of the mixer's own steps (a preset applied, rows moved, a send
// record restored, a linked slot choice, a list of channels edited) and for
// the tests and tools that set a model up. Every other entry point changes a
// control through an edit (ChannelEdit, MixerModel::apply), which spreads it
// by the linked law; no file outside mixer/, tests, tools and bench includes
// this one (scripts/layers checks it). Each function is the model's setter of
// the same name (ChannelModel.h says what it holds and notifies). Message
// thread.

#include "mixer/ChannelModel.h"

struct ChannelModelInternals
{
    using M = ChannelModel;

    static bool setSwitches (M& m, const M::Switches& value) { return m.setSwitches (value); }
    static bool setSettings (M& m, const ChannelSettings& value) { return m.setSettings (value); }
    static bool setState (M& m, const M::Identity& identity, const M::Links& links, const M::Switches& switches,
                          const ChannelSettings& settings, const M::Extras& extras)
    {
        return m.setState (identity, links, switches, settings, extras);
    }
    static bool setArm (M& m, bool on) { return m.setArm (on); }
    static bool setSwitch (M& m, bool M::Switches::*which, bool on) { return m.setSwitch (which, on); }
    static bool setPhase (M& m, bool on) { return m.setPhase (on); }
    static bool setFader (M& m, double db) { return m.setFader (db); }
    static bool setInputGain (M& m, double db) { return m.setInputGain (db); }
    static bool setSendLevel (M& m, int k, double db) { return m.setSendLevel (k, db); }
    static bool setPan (M& m, double pan) { return m.setPan (pan); }
    static bool setPanWidth (M& m, double width) { return m.setPanWidth (width); }
    static bool setPanMode (M& m, bool stereo) { return m.setPanMode (stereo); }
    static bool setFilter (M& m, int filter, double hz) { return m.setFilter (filter, hz); }
    static bool setFilters (M& m, double hpf, double lpf) { return m.setFilters (hpf, lpf); }
    static bool setMeterSource (M& m, int source) { return m.setMeterSource (source); }
    static bool setInsertSlot (M& m, int k, int id, bool bypassed) { return m.setInsertSlot (k, id, bypassed); }
    static bool setInsertBypassed (M& m, int k, bool bypassed) { return m.setInsertBypassed (k, bypassed); }
    static bool setSend (M& m, int k, const M::Send& value) { return m.setSend (k, value); }
    static bool setSendMuted (M& m, int k, bool muted) { return m.setSendMuted (k, muted); }
    static bool setSendPre (M& m, int k, bool pre) { return m.setSendPre (k, pre); }
    static void setLive (M& m, M::Live control, int slot, double value) { m.setLive (control, slot, value); }
    static void setInputChoice (M& m, int id) { m.setInputChoice (id); }
    static void setOutputChoice (M& m, int id) { m.setOutputChoice (id); }
    static void setInsertChoice (M& m, int k, int id) { m.setInsertChoice (k, id); }
    static void setSendChoice (M& m, int k, int id) { m.setSendChoice (k, id); }
};
