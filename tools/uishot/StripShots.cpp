// Shots of the channel strip: one strip of each type, a narrow strip, faders
// and pan as knobs, and a row of six strips with a selection, a VCA master
// with members, a stack head, lit meters and a send bubble.

#include "engine/core/RoutingIds.h"
#include "mixer/MixerModel.h"
#include "tests/support/StripControls.h"
#include "tools/uishot/ShotStrips.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"
#include "ui/strip/StripInternals.h"

namespace
{
using uishot::Placement;

/** Strips side by side on the strip area background, each as wide as the
    program-wide strip width; the meter overlays live in this component. */
class StripRow : public juce::Component
{
public:
    ChannelStrip& add (ChannelStrip::ChannelType type, int index, const juce::String& name = {})
    {
        auto& s = uishot::addShotStrip (model, strips, type, index);
        if (name.isNotEmpty())
            s.setChannelName (name);
        addAndMakeVisible (s);
        return s;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (stripAreaBg)); }

    void resized() override
    {
        for (size_t i = 0; i < strips.size(); ++i)
        {
            strips[i]->place.stripNumber = (int) i + 1;
            strips[i]->place.stripCount = (int) strips.size();
            strips[i]->setBounds ((int) i * stripWidth, 0, stripWidth, getHeight());
        }
    }

    /** While the row lives only this knob shows its bubble (as if the mouse were on it). */
    void showBubbleOf (const SendLevelKnob& knob)
    {
        bubbleHost.knob = &knob;
        StripHost::install (&bubbleHost);
    }

    ~StripRow() override
    {
        StripHost::uninstall (&bubbleHost);
    }

    struct BubbleHost : StripHost
    {
        bool knobShowsBubble (const SendLevelKnob& k) override { return &k == knob; }
        const SendLevelKnob* knob = nullptr;
    } bubbleHost;
    MixerModel model;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
};

void choose (juce::ComboBox& box, const juce::String& text, int id)
{
    if (box.indexOfItemId (id) < 0)
        box.addItem (text, id);
    box.setSelectedId (id, juce::dontSendNotification);
}

/** Input, an insert, a send and a level: a strip in use. */
void inUse (ChannelStrip& s, float levelDb)
{
    if (s.channel().identity().type == ChannelStrip::Audio || s.channel().identity().type == ChannelStrip::Aux)
    {
        choose (StripControls::inputBox (s), "In 1 + 2", 9);
        s.channel().runEdit (ChannelEdit::set ("input", 9, 0, ChannelEdit::Reach::alone));
    }
    choose (StripControls::insertBox (s, 0), "Compressor", 2);
    s.channel().runEdit (ChannelEdit::set ("insert", 2, 0, ChannelEdit::Reach::alone));
    choose (StripControls::sendBox (s, 0), "Aux 1", 2);
    s.channel().runEdit (ChannelEdit::set ("send", 2, 0, ChannelEdit::Reach::alone));
    StripInternals::of (s).sends.setSendLevel (0, -8.0f);
    StripInternals::of (s).inputSection.setInputGain (2.5f);
    StripControls::hpfKnob (s).setValue (80.0, juce::sendNotificationSync);
    StripInternals::of (s).filterSection.filterHoldUntilMs = {};
    StripInternals::of (s).filterSection.isLiveFeedbackDue();
    s.channel().runEdit (ChannelEdit::set ("fader", -4.5, 0, ChannelEdit::Reach::alone));
    StripInternals::of (s).faderSection.setPan (-20.0f);
    StripInternals::of (s).faderSection.meterLevelL = levelDb;
    StripInternals::of (s).faderSection.meterLevelR = levelDb - 3.0f;
    StripInternals::of (s).faderSection.peakHold = levelDb + 2.0f;
    StripControls::peakLabel (s).setText (juce::String (StripInternals::of (s).faderSection.peakHold, 1), juce::dontSendNotification);
}

std::unique_ptr<juce::Component> single (ChannelStrip::ChannelType type, int index, const juce::String& name, int width = 100)
{
    stripWidth = width;
    auto row = std::make_unique<StripRow>();
    auto& s = row->add (type, index, name);
    inUse (s, -12.0f);
    if (type == ChannelStrip::Master)
        StripControls::monoButton (s).setToggleState (false, juce::dontSendNotification);
    if (type == ChannelStrip::Aux)
        s.channel().runEdit (ChannelEdit::set ("mute", 1.0, 0, ChannelEdit::Reach::alone));
    if (type == ChannelStrip::Group)
        s.channel().runEdit (ChannelEdit::set ("solo", 1.0, 0, ChannelEdit::Reach::alone));
    return row;
}

const uishot::Registration audio ({ "strip.audio", { 100, 800 }, Placement::fill, []
                                    { return single (ChannelStrip::Audio, 1, "Vocal"); } });
const uishot::Registration instrument ({ "strip.instrument", { 100, 800 }, Placement::fill, []
                                         { return single (ChannelStrip::Instrument, 2, {}); } });
const uishot::Registration aux ({ "strip.aux", { 100, 800 }, Placement::fill, []
                                  { return single (ChannelStrip::Aux, 1, "Reverb"); } });
const uishot::Registration group ({ "strip.group", { 100, 800 }, Placement::fill, []
                                    { return single (ChannelStrip::Group, 1, {}); } });
const uishot::Registration master ({ "strip.master", { 100, 800 }, Placement::fill, []
                                     { return single (ChannelStrip::Master, 1, {}); } });
const uishot::Registration narrow ({ "strip.narrow", { 52, 800 }, Placement::fill, []
                                     { return single (ChannelStrip::Audio, 3, "Kick", 52); } });
// The channel the pads play into, as the mixer adds it: its input chooser names the pads.
const uishot::Registration pads ({ "strip.pads", { 100, 800 }, Placement::fill, []
                                   {
                                       stripWidth = 100;
                                       auto r = std::make_unique<StripRow>();
                                       auto& s = r->add (ChannelStrip::Audio, 1);
                                       s.channel().setLink (&ChannelModel::Links::padsChannel, true);
                                       listInputSources (s, RoutingIds::padsInput, 0);
                                       s.setChannelName (tr ("Sample Pad"));
                                       s.channel().runEdit (ChannelEdit::set ("fader", -6.0, 0, ChannelEdit::Reach::alone));
                                       return r;
                                   } });
const uishot::Registration knobs ({ "strip.knobs", { 100, 800 }, Placement::fill, []
                                    {
                                        StripView::fadersAsKnobs = true;
                                        panSlider2 = false;
                                        return single (ChannelStrip::Audio, 4, "Bass");
                                    } });

const uishot::Registration row ({ "strip.row", { 600, 800 }, Placement::fill, []
                                  {
                                      stripWidth = 100;
                                      auto r = std::make_unique<StripRow>();
                                      auto& kick = r->add (ChannelStrip::Audio, 1, "Kick");
                                      auto& snare = r->add (ChannelStrip::Audio, 2, "Snare");
                                      auto& vca = r->add (ChannelStrip::Aux, 3, "Drums VCA");
                                      auto& head = r->add (ChannelStrip::Group, 1, "Vocals");
                                      auto& lead = r->add (ChannelStrip::Audio, 5, "Lead");
                                      auto& mix = r->add (ChannelStrip::Master, 1);
                                      inUse (kick, -6.0f);
                                      inUse (snare, -10.0f);
                                      inUse (lead, -2.0f);
                                      inUse (mix, -4.0f);
                                      kick.setSelected (true);
                                      snare.setSelected (true);
                                      kick.channel().setLink (&ChannelModel::Links::vcaOf, 1);
                                      snare.channel().setLink (&ChannelModel::Links::vcaOf, 1);
                                      kick.place.vcaLevelDb = snare.place.vcaLevelDb = -3.5;
                                      kick.place.vcaGroupRole = 2;
                                      snare.place.vcaGroupRole = 3;
                                      vca.channel().setLink (&ChannelModel::Links::vcaHead, true);
                                      vca.channel().setLink (&ChannelModel::Links::vcaNum, 1);
                                      vca.place.vcaGroupRole = 1;
                                      vca.place.vcaMemberCount = 2;
                                      vca.channel().setIdentityField (&ChannelModel::Identity::colour, 0xff3f7fbf);
                                      vca.channel().runEdit (ChannelEdit::set ("fader", -3.5, 0, ChannelEdit::Reach::alone));
                                      head.channel().setLink (&ChannelModel::Links::stackHead, true);
                                      head.channel().setLink (&ChannelModel::Links::stackOf, 7);
                                      head.place.stackLevels = { { 7, true, false } };
                                      lead.channel().setLink (&ChannelModel::Links::stackOf, 7);
                                      lead.place.stackLevels = { { 7, false, true } };
                                      StripInternals::of (lead).sends.setSendLevel (0, 6.0f);
                                      r->showBubbleOf (StripControls::sendKnob (lead, 0));
                                      StripInternals::of (mix).faderSection.peakHold = 0.0f;
                                      StripControls::peakLabel (mix).setText ("0.0", juce::dontSendNotification);
                                      return r;
                                  } });
} // namespace
