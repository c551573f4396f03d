// Shots of the effect editor controls: knobs and a fader, level knobs, the
// value entry popup, the output meter, section boxes and picture pills, the
// key-source box and the extra-source list, and the generic editor of every
// built-in effect (fx.generic.CODE) in a playing state.

#include "tools/uishot/UiShotRegistry.h"

#include "effects/registry/EffectRegistry.h"
#include "ui/controls/EffectFader.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/KeySearch.h"
#include "ui/controls/KeySourceBox.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/controls/SendLevelKnob.h"
#include "ui/controls/ValueEntryBox.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Board;
using uishot::Placement;

// A step of 0 is the default; of the four descriptors below only Voices passes one, 1, so that it
// moves in whole numbers from 1 to 8.
ParamInfo describe (const char* name, float min, float max, float def, const char* unit, float step = 0.0f)
{
    ParamInfo p;
    p.name = name;
    p.min = min;
    p.max = max;
    p.def = def;
    p.unit = unit;
    p.step = step;
    return p;
}

// The descriptors outlive the knobs that copy them.
const ParamInfo mixInfo = describe ("Mix", 0, 100, 100, "%");
const ParamInfo gainInfo = describe ("Gain", -24, 24, 0, "dB");
const ParamInfo voicesInfo = describe ("Voices", 1, 8, 2, "", 1.0f);
const ParamInfo depthInfo = describe ("Depth", 0, 100, 50, "%");

// Takes ownership and hands it back, so a control can be made and sized in one expression. The
// concrete type is kept, which lets callers go on to use members of EffectKnob, EffectFader or
// SendLevelKnob.
template <typename T>
std::unique_ptr<T> sized (std::unique_ptr<T> c, int w, int h)
{
    c->setSize (w, h);
    return c;
}

// The value is in the parameter's own unit, not a 0 to 1 proportion: 6 on Gain means +6 dB within
// -24 to 24.
std::unique_ptr<EffectKnob> knob (const ParamInfo& info, double value, bool enabled = true)
{
    auto k = sized (std::make_unique<EffectKnob> (info), 44, 44);
    k->setValue (value, juce::dontSendNotification);
    k->setEnabled (enabled);
    return k;
}

std::unique_ptr<juce::Component> knobsShot()
{
    auto board = std::make_unique<Board> (5, 64);
    board->add (tr ("Mix"), knob (mixInfo, 70));
    board->add (tr ("Gain"), knob (gainInfo, 6));
    board->add (tr ("Voices"), knob (voicesInfo, 4));
    board->add (tr ("Disabled"), knob (depthInfo, 35, false));
    auto fader = sized (std::make_unique<EffectFader>(), 120, 28);
    fader->setSliderStyle (juce::Slider::LinearHorizontal);
    fader->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The range comes before the value, because a slider limits a value to the range it has when
    // the value is set. 3.5 lies on the 0.1 grid, so it is kept as it is.
    fader->setRange (-12.0, 12.0, 0.1);
    fader->setValue (3.5, juce::dontSendNotification);
    board->add (tr ("Fader"), std::move (fader));
    return board;
}

// Minimum, maximum and default come first, then the level to show. A send runs from -96 to 12 and
// defaults to its bottom, so "Send off" is simply a level equal to the minimum; the input knob
// defaults to 0 instead.
std::unique_ptr<SendLevelKnob> level (float min, float max, float def, float value, bool dimmed = false)
{
    auto k = sized (std::make_unique<SendLevelKnob> (min, max, def), 30, 30);
    k->setLevel (value);
    k->dimmed = dimmed;
    return k;
}

std::unique_ptr<juce::Component> levelKnobsShot()
{
    auto board = std::make_unique<Board> (4, 40);
    board->add (tr ("Send -20 dB"), level (-96, 12, -96, -20));
    board->add (tr ("Send off"), level (-96, 12, -96, -96));
    board->add (tr ("Input +3 dB"), level (-24, 6, 0, 3));
    board->add (tr ("Muted send"), level (-96, 12, -96, -6, true));
    return board;
}

std::unique_ptr<juce::Component> valueEntryShot()
{
    return GlassPopup::makeUnlaunched (std::make_unique<ValueEntryBox> ("-6.5", nullptr));
}

/** A component that owns the effect its child reads and, like the effect frame, gives the controls
    inside it the effect's category colour. */
class EffectHolder : public juce::Component, public EffectUi::AccentSource
{
public:
    EffectHolder (std::unique_ptr<InsertEffect> fx) : effect (std::move (fx)) {}

    juce::uint32 accentColour() const override
    {
        // The fallback, an opaque green, keeps the colour query valid for a holder whose effect
        // could not be made.
        return effect != nullptr ? EffectUi::categoryColour (effect->name()) : 0xFF40C040u;
    }

    // The component must be non-null and already have its size, since the holder copies that size.
    // A 200 x 24 box makes a 200 x 24 holder, and resized() then lays the child over the whole of
    // it.
    void hold (std::unique_ptr<juce::Component> c)
    {
        child = std::move (c);
        addAndMakeVisible (*child);
        setSize (child->getWidth(), child->getHeight());
    }

    void resized() override
    {
        if (child != nullptr)
            child->setBounds (getLocalBounds());
    }

    // Declared before child on purpose: members are destroyed in reverse order, so the component
    // that refers to the effect goes first. Swapping the two would leave it with a dangling
    // reference during destruction.
    std::unique_ptr<InsertEffect> effect;
    std::unique_ptr<juce::Component> child;
};

// The result stays null when the registry makes nothing for the code; genericShot tests for that
// before it touches the effect.
std::unique_ptr<InsertEffect> makeEffect (int code)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    return fx;
}

std::unique_ptr<juce::Component> outMeterShot()
{
    auto holder = std::make_unique<EffectHolder> (makeEffect (4));
    auto meter = std::make_unique<OutLevelMeter> (*holder->effect);
    meter->setSize (64, 200);
    // One loud reading (0.5 is about -6 dB, 0.8 about -2 dB) is followed by four quieter ones, so
    // the meter is pictured after a drop from a peak. Calling the timer callback by hand fixes the
    // count at five ticks, whatever the machine's speed.
    holder->effect->outPeakL.store (0.5f);
    holder->effect->outPeakR.store (0.8f);
    meter->timerCallback();
    for (int tick = 0; tick < 4; ++tick)
    {
        // Stored again before each tick, so every tick finds the same level whatever the previous
        // one did with it.
        holder->effect->outPeakL.store (0.18f);
        holder->effect->outPeakR.store (0.3f);
        meter->timerCallback();
    }
    holder->hold (std::move (meter));
    return holder;
}

class SectionsShot : public juce::Component
{
public:
    SectionsShot()
    {
        const char* captions[] = { "Gated", "Decaying", "Reverse" };
        for (int k = 0; k < 3; ++k)
        {
            auto pill = std::make_unique<EffectUi::PicturePill> (captions[k]);
            // The index k picks both the caption and the shape picture, so the order of the
            // captions has to match the shape numbers.
            pill->picture = GenericEffectEditor::shapePicture (k);
            pill->accent = EffectUi::categoryColour ("Non-Lin Reverb");
            pill->setToggleState (k == 1, juce::dontSendNotification);
            addAndMakeVisible (*pill);
            // Moved into the vector last, because the local pointer is null afterwards. The vector
            // owns the pills; the parent component only refers to them.
            pills.push_back (std::move (pill));
        }
        // Sizing triggers resized(), which places the pills, so it has to follow the loop that
        // makes them.
        setSize (560, 220);
    }

    void resized() override
    {
        // Pills 76 wide at a pitch of 79 leave gaps of 3: they start at 16, 95 and 174 and end at
        // 250, inside the lower "Shape" box, which spans 10 to 260.
        for (size_t k = 0; k < pills.size(); ++k)
            pills[k]->setBounds (16 + (int) k * 79, 140, 76, 42);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (stripAreaBg));
        EffectUi::drawSection (g, { 10, 10, 200, 97 }, "Dynamics", false);
        EffectUi::drawSection (g, { 220, 10, 200, 97 }, "Shape", true);
        // This box and the next try the tight cases: a long caption in a width of 60, and a box
        // only 12 high.
        EffectUi::drawSection (g, { 430, 10, 60, 97 }, "Compression", false);
        EffectUi::drawSection (g, { 500, 10, 50, 12 }, "Tiny", false);
        EffectUi::drawSection (g, { 10, 120, 250, 90 }, "Shape", true);
    }

private:
    std::vector<std::unique_ptr<EffectUi::PicturePill>> pills;
};

std::vector<KeyOption> channelSources()
{
    return { { 0, tr ("Internal (input)"), true }, { 101, "Vocal Lead", true }, { 102, "Guitar", true }, { 103, "Bass DI", false }, { 104, "Kick", true }, { 105, "Snare", true } };
}

std::unique_ptr<juce::Component> keySourceShot()
{
    auto holder = std::make_unique<EffectHolder> (makeEffect (4));
    auto& fx = *holder->effect;
    fx.keyOptions = channelSources;
    // Looks the code up in the same list that keyOptions offers, so 104 gives "Kick"; a code not
    // in the list gives an empty string.
    fx.keyLabel = [] (int code)
    {
        for (const auto& s : channelSources())
            if (s.code == code)
                return s.label;
        return juce::String();
    };
    // The main key is 104 (Kick) and the extra ones are 101 (Vocal Lead) and 105 (Snare), all
    // codes from channelSources. They are set before the box is built on the effect.
    fx.setParamClamped (fx.keyParamIndex(), 104.0f);
    fx.extraKeySources[0].store (101);
    fx.extraKeySources[1].store (105);
    auto box = std::make_unique<KeySourceBox> (fx, fx.keyParamIndex());
    box->setSize (200, 24);
    holder->hold (std::move (box));
    return holder;
}

class KeyExtraShot : public EffectHolder
{
public:
    KeyExtraShot() : EffectHolder (makeEffect (29))
    {
        // The base constructor has already made the effect. Its options, main key and extra keys
        // must be in place before buildExtraKeyRows is given the effect below.
        effect->keyOptions = channelSources;
        effect->setParamClamped (effect->keyParamIndex(), 104.0f);
        effect->extraKeySources[0].store (101);
        effect->extraKeySources[1].store (102);
        auto content = std::make_unique<KeySearch::Content> (nullptr, KeySearch::buildExtraKeyRows (*effect, effect->keyParamIndex()),
                                                             &anchor, [] (int)
                                                             { return std::vector<KeySearch::Row>(); });
        hold (std::move (content));
    }

private:
    juce::Component anchor;
};

/** The generic editor of an effect that has been playing: meters moving, a peak held. */
std::unique_ptr<juce::Component> genericShot (int code)
{
    auto holder = std::make_unique<EffectHolder> (makeEffect (code));
    if (holder->effect == nullptr)
        return std::make_unique<juce::Component>();
    auto& fx = *holder->effect;
    // Preparation and the metering buffers come before the first processMetered call; 512 is also
    // the length of each block passed to it.
    fx.prepare (48000.0, 512);
    fx.allocateMeteringBuffers();
    auto editor = std::make_unique<GenericEffectEditor> (fx);

    // Seeding with the type code gives each effect the same noise on every run, so its picture can
    // be repeated.
    juce::Random random (code);
    std::vector<float> left (512), right (512);
    for (int tick = 0; tick < 12; ++tick)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Counting samples across blocks keeps the sine's phase continuous. A step of 0.05
            // radians is about 382 Hz at 48 kHz, and the twelve blocks last 128 ms.
            const auto s = std::sin ((float) (tick * 512 + (int) i) * 0.05f) * 0.4f;
            left[i] = s + random.nextFloat() * 0.1f - 0.05f;
            right[i] = s * 0.7f + random.nextFloat() * 0.1f - 0.05f;
        }
        // The second pair of buffers is the key input, so a keyed effect hears its own signal. One
        // editor tick follows each block, letting the meters move along with the sound.
        fx.processMetered (left.data(), right.data(), left.data(), right.data(), (int) left.size());
        editor->timerCallback();
    }
    holder->hold (std::move (editor));
    return holder;
}

// Each registration gives a name, a picture size, a placement and the function that builds the
// component; only the function is handed over here, not a component.
const uishot::Registration knobs ({ "fx.knobs", { 560, 110 }, Placement::fill, knobsShot });
const uishot::Registration levelKnobs ({ "fx.level-knobs", { 480, 80 }, Placement::fill, levelKnobsShot });
const uishot::Registration valueEntry ({ "fx.value-entry", { 200, 120 }, Placement::window, valueEntryShot });
const uishot::Registration outMeter ({ "fx.out-meter", { 140, 240 }, Placement::window, outMeterShot });
const uishot::Registration sectionBoxes ({ "fx.sections", { 560, 220 }, Placement::fill, []
                                           { return std::make_unique<SectionsShot>(); } });
const uishot::Registration keySource ({ "fx.key-source", { 260, 80 }, Placement::window, keySourceShot });
const uishot::Registration keyExtra ({ "fx.key-extra", { 380, 360 }, Placement::window, []
                                       { return std::make_unique<KeyExtraShot>(); } });

/** One shot per built effect, named after its type code; the picture grows to the editor's size. */
const bool genericShots = []
{
    // The lambda is called on the spot to initialise the constant, which makes the registration
    // loop run during static initialisation.
    for (const auto& row : insertEffectTypes())
    {
        // A type without a create function has no effect to show, so it gets no shot.
        if (row.create == nullptr)
            continue;
        // Captured by value, because the maker function outlives this loop pass. Code 4, for
        // example, is registered as "fx.generic.4".
        const auto code = row.code;
        uishot::registerShot ({ "fx.generic." + juce::String (code), { 600, 300 }, Placement::window, [code]
                                { return genericShot (code); } });
    }
    return true;
}();
} // namespace
