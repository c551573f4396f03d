/*
 * Backs a row of parameter controls whose only stored state is the effect's own parameter values.
 * Clicks and knob moves go through writeParam, and the control then shows what the parameter
 * holds, so a clamped or refused write is visible at once. Owner callbacks run last, when
 * parameter and control already agree. The controls keep a reference to the effect, which must
 * outlive them. The knob skin sits in one locked store, filled on first use and emptied only by
 * setResourceLookup.
 */
#include "ui/editors/GoldUi.h"

#include "common/resources/BinaryData.h"
#include "platform/A11y.h"
#include "ui/controls/EffectTexts.h"
#include "ui/editors/FaceLayout.h"
#include "ui/editors/FaceSkins.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace goldui
{
// The colours are function-local statics, so a returned reference stays valid for the whole run.
const juce::Colour& ink()
{
    static const juce::Colour c (0xffece6d8);
    return c;
}
const juce::Colour& dim()
{
    static const juce::Colour c (0xff8f8a7e);
    return c;
}
const juce::Colour& buttonFill()
{
    static const juce::Colour c (0xff2e2f33);
    return c;
}
const juce::Colour& face()
{
    static const juce::Colour c (0xff0d0e10);
    return c;
}
const juce::Colour& rim()
{
    static const juce::Colour c (0xff38372f);
    return c;
}

void writeParam (InsertEffect& effect, int index, float v)
{
    // A NaN fails both comparisons in jlimit and would pass through the clamp, so it is stopped
    // here and the old value stays.
    if (std::isnan (v))
        return;
    // The descriptor is used without a test, so index must name an existing parameter.
    const auto* d = effect.paramInfo (index);
    effect.params[(size_t) index].store (juce::jlimit (d->min, d->max, v), std::memory_order_relaxed);
}

int choiceIndex (const InsertEffect& effect, int index)
{
    const auto v = (double) effect.getParam (index) - (double) effect.paramInfo (index)->min;
    // -1 equals no button's position, so a NaN leaves a whole row unlit.
    if (std::isnan (v))
        return -1;
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined; infinities end at one million either way. With a minimum of 1, a value of 3 gives
    // 2.
    return (int) std::round (juce::jlimit (-1.0e6, 1.0e6, v));
}

namespace
{
struct SkinStore
{
    std::mutex lock;
    bool loaded = false;
    juce::var skin;
    int loads = 0;
    ResourceLookup lookup;
};

SkinStore& store()
{
    static SkinStore s;
    return s;
}
} // namespace

juce::String resourceText (const char* data, int size)
{
    // The order matters: the first byte is read only once the pointer and the size say there is
    // one.
    if (data == nullptr || size == 0 || data[0] == 0)
        return {};
    // Must come before the size limit, where a negative size cast to size_t would become huge and
    // be rejected.
    if (size < 0)
        return juce::String (juce::CharPointer_UTF8 (data), std::strlen (data));
    if ((size_t) size > FaceLayout::maxFileBytes)
        return {};
    return juce::String::fromUTF8 (data, size);
}

void loadKnobSkin()
{
    auto& s = store();
    const std::lock_guard<std::mutex> hold (s.lock);
    if (s.loaded)
        return;
    // Set before the read, so a missing or unparsable resource is tried once and the skin then
    // stays void.
    s.loaded = true;
    ++s.loads;
    int size = 0;
    const char* data = s.lookup ? s.lookup ("ConsoleEq_zantumixui", size) : BinaryData::getNamedResource ("ConsoleEq_zantumixui", size);
    const auto text = resourceText (data, size);
    juce::var parsed;
    if (text.isNotEmpty() && JsonText::parse (text, parsed).wasOk())
        s.skin = parsed.getProperty ("skins", {}).getProperty ("knobZantuMixsmooth19", {});
}

const juce::var& knobSkin()
{
    // The reference points into the store, so a later setResourceLookup empties what the caller
    // still holds.
    loadKnobSkin();
    return store().skin;
}

int knobSkinLoads() { return store().loads; }

void setResourceLookup (ResourceLookup lookup)
{
    auto& s = store();
    const std::lock_guard<std::mutex> hold (s.lock);
    s.lookup = std::move (lookup);
    s.loaded = false;
    s.loads = 0;
    s.skin = juce::var();
}

void announce (const juce::String& text)
{
    if (text.isNotEmpty())
        A11y::announce (text, 50);
}

void styleButton (juce::TextButton& button)
{
    // The lit state comes from the parameter; a button toggling itself would go dark when the lit
    // choice is clicked again.
    button.setClickingTogglesState (false);
    button.setColour (juce::TextButton::buttonColourId, buttonFill());
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff050506));
    button.setColour (juce::TextButton::textColourOffId, dim());
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    button.getProperties().set ("menuFont", true);
}

//==============================================================================
Knob::Knob (InsertEffect& fx, int paramIndex, const juce::String& name)
    : effect (fx), index (paramIndex), knob (*fx.paramInfo (paramIndex))
{
    // The lambda holds its own copy of the skin, so a knob already built keeps its look when the
    // store is emptied.
    if (const auto skin = knobSkin(); skin.isObject())
        knob.customPaint = [skin] (juce::Graphics& g, juce::Rectangle<float> square, float angle)
        { paintSkin (g, skin, {}, {}, square, angle); };
    knob.setTitle (juce::String (juce::CharPointer_UTF8 (fx.paramInfo (paramIndex)->name)));
    knob.onValueChange = [this]
    {
        writeParam (effect, index, (float) knob.getValue());
        // Reading the parameter back shows the clamped value; it sends no notification, so this
        // handler is not entered again.
        refresh();
        if (onChange)
            onChange();
    };
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setFont (juce::Font (10.5f).withTypefaceStyle ("Bold"));
    nameLabel.setColour (juce::Label::textColourId, dim());
    valueLabel.setFont (juce::Font (11.5f).withTypefaceStyle ("Bold"));
    valueLabel.setColour (juce::Label::textColourId, ink());
    for (auto* label : { &nameLabel, &valueLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setAccessible (false);
    }
    // valueText is still empty here, so an owner that sets it must call refresh again.
    refresh();
}

Knob::~Knob()
{
    knob.onValueChange = nullptr;
    onChange = nullptr;
}

void Knob::refresh()
{
    const auto v = effect.getParam (index);
    knob.setValue (v, juce::dontSendNotification);
    valueLabel.setText (valueText ? valueText (v) : EffectUi::formatParamValue (*effect.paramInfo (index), v), juce::dontSendNotification);
}

//==============================================================================
ChoiceButtons::~ChoiceButtons()
{
    onChange = nullptr;
    buttons.clear();
}

// Call once per row: buttons are appended, and refresh matches a button by its position. Nothing
// is lit until refresh runs.
void ChoiceButtons::build (juce::Component& parent, InsertEffect& effect, int index, const juce::StringArray& choices, const juce::String& tooltip)
{
    const juce::String paramName (juce::CharPointer_UTF8 (effect.paramInfo (index)->name));
    for (int i = 0; i < choices.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (choices[i]));
        styleButton (*button);
        button->setTitle (paramName + " " + choices[i]);
        button->setTooltip (tooltip);
        button->onClick = [this, &effect, index, i, button]
        {
            writeParam (effect, index, effect.paramInfo (index)->min + (float) i);
            announce (button->getTitle());
            refresh (effect, index);
            if (onChange)
                onChange();
        };
        parent.addAndMakeVisible (*button);
    }
}

void ChoiceButtons::refresh (const InsertEffect& effect, int index)
{
    const auto lit = choiceIndex (effect, index);
    for (int k = 0; k < buttons.size(); ++k)
        buttons[k]->setToggleState (k == lit, juce::dontSendNotification);
}

void bindToggle (juce::TextButton& button, InsertEffect& effect, int index, const juce::String& text, const juce::String& tooltip,
                 std::function<void()> after)
{
    styleButton (button);
    if (button.getButtonText() != text)
        button.setButtonText (text);
    button.setTitle (juce::String (juce::CharPointer_UTF8 (effect.paramInfo (index)->name)));
    button.setTooltip (tooltip);
    button.onClick = [&button, &effect, index, after = std::move (after)]
    {
        const auto old = effect.getParam (index);
        // The parameter decides, not the button's lit state, so a value changed elsewhere is
        // respected: 0.3 switches on, 0.5 switches off.
        const bool on = old < 0.5f;
        writeParam (effect, index, on ? 1.0f : 0.0f);
        button.setToggleState (on, juce::dontSendNotification);
        announce (button.getTitle() + (on ? tr (" on") : tr (" off")));
        if (after)
            after();
    };
}
} // namespace goldui
