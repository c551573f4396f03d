/*
 * Builds an effect's editor from a document: its window entry shapes the base class, its parts
 * become meters, knobs, faders and buttons, and its decor becomes items that paint, tick or both.
 * The constructor does this once, in the order skins, parts, decor, and starts the timer last. An
 * entry that cannot be used leaves a line in problems and the rest is still built. Parts that need
 * work on a tick, such as faders and the tape meter, add their own items to decor, so one list
 * drives the periodic updates.
 */
#include "ui/editors/LayoutEditor.h"

#include "ui/controls/EffectTexts.h"
#include "ui/editors/FaceDecor.h"
#include "ui/editors/FaceLayout.h"
#include "ui/editors/FaceSkins.h"
#include "ui/editors/FaceValues.h"
#include "ui/editors/LayoutFader.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
namespace Key
{
const juce::Identifier window ("window"), premium ("premium"), slots ("slots"), blackBezel ("blackBezel"), skins ("skins"),
    parts ("parts"), decor ("decor"), under ("under"), type ("type"), skin ("skin"), param ("param"), x ("x"), y ("y"), w ("w"), h ("h"),
    source ("source"), cx ("cx"), cy ("cy"), size ("size"), ringR ("ringR"), kind ("kind"), marks ("marks"), label ("label"), labelY ("labelY"),
    fs ("fs"), markGap ("markGap"), valueY ("valueY"), valueX ("valueX"), showParam ("showParam"), showValue ("showValue"),
    orientation ("orientation"), trackColour ("trackColour"), capColour ("capColour"), tickColour ("tickColour"), accent ("accent"),
    capW ("capW"), capH ("capH"), trackWidth ("trackWidth"), value ("value"), text ("text"), title ("title"), description ("description");
}

// A free function, because the constructor needs the window entry for its base class arguments,
// before any member of the editor exists.
juce::var windowOf (const juce::var& document) { return document.getProperty (Key::window, {}); }

// Gives a void var when the object is no object, so a caller can go on to getArray or toString
// without testing first.
juce::var valueOf (const juce::var& object, const juce::Identifier& key)
{
    if (auto* o = object.getDynamicObject())
        return o->getProperty (key);
    return {};
}

/** The [value, text] marks of a part; other elements are skipped, and so is a value that is no number. */
std::vector<FaceEditor::Mark> marksOf (const juce::var& part)
{
    std::vector<FaceEditor::Mark> marks;
    if (const auto* entries = valueOf (part, Key::marks).getArray())
        for (const auto& entry : *entries)
        {
            const auto* pair = entry.getArray();
            if (pair == nullptr || pair->isEmpty())
                continue;
            // The limit counts the marks kept so far; skipped entries do not use it up.
            if ((int) marks.size() >= LayoutEditor::maxCount)
                break;
            const auto v = (double) pair->getReference (0);
            // The 1e30 bound keeps the value well inside the range of a float, so the cast below
            // stays finite.
            if (! std::isfinite (v) || std::abs (v) > 1.0e30)
                continue;
            marks.push_back ({ (float) v, pair->size() > 1 ? pair->getReference (1).toString() : juce::String() });
        }
    return marks;
}

/** The gain reduction an effect publishes, as a reading of 0 dB or below. */
float reductionOf (const InsertEffect& fx)
{
    // The sign of the published value does not matter: 6 and -6 both read as -6 dB. A value that
    // is not finite reads as 0, no reduction.
    const auto v = fx.readouts[0].load (std::memory_order_relaxed);
    return std::isfinite (v) ? -std::abs (v) : 0.0f;
}
} // namespace

LayoutEditor::LayoutEditor (InsertEffect& fx, const juce::var& document)
    : FaceEditor (fx, FaceLayout::windowWidth (windowOf (document)), FaceLayout::windowHeight (windowOf (document)),
                  FaceValues::colour (windowOf (document), "top", 0xff34373d), FaceValues::colour (windowOf (document), "bottom", 0xff1b1d21),
                  FaceValues::colour (windowOf (document), "ink", 0xfff3eee2), FaceValues::flag (windowOf (document), "dark", true))
{
    const auto window = windowOf (document);
    // The slots and blackBezel flags are read for a premium window only; otherwise both keep their
    // defaults.
    if (FaceValues::flag (window, Key::premium, true))
    {
        premium = true;
        slots = FaceValues::flag (window, Key::slots, false);
        meter.blackBezel = FaceValues::flag (window, Key::blackBezel, true);
        meter.repaint();
    }

    // Must be set before the parts are added, because skinFor looks the skins up here while knobs,
    // faders and buttons are being built.
    skins = document.getProperty (Key::skins, {});

    if (const auto* entries = document.getProperty (Key::parts, {}).getArray())
    {
        // Too long a list is reported once and cut, not rejected. The decor list below is treated
        // the same way.
        if (entries->size() > maxParts)
            problems.add ("too many parts (" + juce::String (entries->size()) + "): the first " + juce::String (maxParts) + " are used");
        for (int i = 0; i < juce::jmin (entries->size(), maxParts); ++i)
            addPart (entries->getReference (i));
    }

    if (const auto* entries = document.getProperty (Key::decor, {}).getArray())
    {
        if (entries->size() > maxDecorEntries)
            problems.add ("too many decor entries (" + juce::String (entries->size()) + "): the first " + juce::String (maxDecorEntries) + " are used");
        for (int i = 0; i < juce::jmin (entries->size(), maxDecorEntries); ++i)
        {
            const auto& entry = entries->getReference (i);
            // One entry may add several items or none, so the flag goes to whatever was appended:
            // with 5 items before and 7 after, items 5 and 6 are marked.
            const auto before = decor.size();
            addDecor (entry);
            if (FaceValues::flag (entry, Key::under, false))
                for (auto k = before; k < decor.size(); ++k)
                    decor[k].under = true;
        }
    }

    // Items are painted in list order, so a later one covers an earlier one. Items that just tick
    // have an empty paint function, hence the test.
    paintOver = [this] (juce::Graphics& g)
    {
        for (auto& item : decor)
            if (item.paint && ! item.under)
                item.paint (g);
    };
    paintUnder = [this] (juce::Graphics& g)
    {
        for (auto& item : decor)
            if (item.paint && item.under)
                item.paint (g);
    };
    onTick = [this]
    {
        for (auto& item : decor)
            if (item.tick)
                item.tick();
    };

    refresh();

    // With this environment variable set, the meter is fed 200 readings in a row before the timer
    // starts. Testing meterValue first keeps an empty function from being called.
    if (meterValue && juce::SystemStats::getEnvironmentVariable ("REVODAD_SNAP", {}).isNotEmpty())
        for (int i = 0; i < 200; ++i)
            meter.setValue (meterValue());

    startTimerHz (timerHz);
}

LayoutEditor::~LayoutEditor()
{
    // The timer goes first: the ticks in decor hold raw pointers to the faders and labels in
    // extras, which are deleted before decor is cleared.
    stopTimer();
    problems.clear();
    while (! extras.empty())
        extras.pop_back();
    skins = juce::var();
    decor.clear();
}

// Accepts a name, compared without regard to case with the first match winning, or an index. A
// string of digits is still looked up as a name. Anything else, a bool included, gives -1.
int LayoutEditor::resolveParam (const juce::var& v) const
{
    const auto count = effect.numParams();
    if (v.isString())
    {
        const auto name = v.toString();
        for (int i = 0; i < count; ++i)
            if (name.equalsIgnoreCase (juce::String (juce::CharPointer_UTF8 (effect.paramInfo (i)->name))))
                return i;
        return -1;
    }
    if (v.isInt() || v.isInt64() || v.isDouble())
    {
        // Compared as a double first: 1e300 or a NaN must never reach an integer conversion.
        const auto d = std::trunc ((double) v);
        // A NaN fails both comparisons and gives -1. With 10 parameters, 2.9 gives 2, 10 gives -1,
        // and -0.5 truncates to minus zero and so gives 0.
        return d >= 0.0 && d < (double) count ? (int) d : -1;
    }
    return -1;
}

// Translates just the stretches in braces and copies the rest: "{Gain} dB" becomes the translation
// of "Gain" followed by " dB".
juce::String LayoutEditor::translateBraced (const juce::String& text)
{
    if (! text.containsChar ('{'))
        return text;
    juce::String result;
    int at = 0;
    for (;;)
    {
        const auto open = text.indexOfChar (at, '{');
        if (open < 0)
            return result + text.substring (at);
        const auto close = text.indexOfChar (open + 1, '}');
        // A brace that is never closed is plain text, so the remainder is returned with the brace
        // in it.
        if (close < 0)
            return result + text.substring (at);
        result += text.substring (at, open) + tr (text.substring (open + 1, close));
        // The search goes on in the source text, not in the result, so braces inside a translation
        // are not expanded again.
        at = close + 1;
    }
}

void LayoutEditor::addPart (const juce::var& part)
{
    const auto type = FaceValues::text (part, Key::type);
    const auto paramValue = valueOf (part, Key::param);
    const auto param = resolveParam (paramValue);

    // Meters come before the parameter test because the gr0 and tape sources need no parameter.
    if (type == "meter")
    {
        const juce::Rectangle<int> bounds (FaceValues::integer (part, Key::x, 0), FaceValues::integer (part, Key::y, 0),
                                           FaceValues::integer (part, Key::w, 100, 0), FaceValues::integer (part, Key::h, 100, 0));
        const auto source = FaceValues::text (part, Key::source);
        // The lambdas capture this reference and so refer to the effect itself, not to a local of
        // addPart. The effect has to outlive the meter functions.
        auto& fx = effect;
        if (source == "gr0")
            setMeter (
                bounds, []
                { return Face::NeedleMeter::Face::gainReduction; },
                [&fx]
                { return reductionOf (fx); });
        else if (source == "tube" && param >= 0)
            setMeter (
                bounds, [&fx, param]
                { return fx.getParam (param) > 0.5f ? Face::NeedleMeter::Face::vu : Face::NeedleMeter::Face::gainReduction; },
                [&fx, param]
                {
                    // Tests the same parameter as the face function above, so the scale and the
                    // reading change over together.
                    if (fx.getParam (param) > 0.5f)
                    {
                        const auto level = fx.readouts[1].load (std::memory_order_relaxed);
                        // The offset puts a level of -18 at 0 on the VU scale. A value that is not
                        // finite becomes -100, far below it.
                        return std::isfinite (level) ? level + 18.0f : -100.0f;
                    }
                    return reductionOf (fx);
                });
        else if (source == "tape")
        {
            // Shared by two functions that outlive this call: the decor tick writes the smoothed
            // level and the meter reads it.
            auto level = std::make_shared<float> (-20.0f);
            setMeter (
                bounds, []
                { return Face::NeedleMeter::Face::vu; },
                [level]
                { return *level; });
            decor.push_back ({ {}, [level, &fx]
                               {
                                   const auto v = fx.readouts[0].load (std::memory_order_relaxed);
                                   // Converts a linear level to decibels, with tiny or non-finite
                                   // input held at 0.0001, or -80 dB. Each tick then covers 40
                                   // percent of the way to the level plus 18. At a steady 1.0 the
                                   // target is 18, so the value goes from -20 to -4.8 and then to
                                   // 4.32.
                                   const auto b = std::max (20.0f * std::log10 (std::isfinite (v) ? std::max (v, 0.0001f) : 0.0001f), -100.0f);
                                   *level += 0.4f * ((b + 18.0f) - *level);
                               },
                               false });
        }
        else
            problems.add ("unknown meter source " + source);
        return;
    }

    // The remaining part types need a valid parameter. A misspelt type that also lacks one is
    // therefore reported here as an unknown parameter, not as an unknown type.
    if (param < 0)
    {
        // A juce bool would print as 1 or 0 and look like an index in the message, so it is
        // spelled out.
        const auto named = paramValue.isBool() ? juce::String ((bool) paramValue ? "true" : "false") : paramValue.toString();
        problems.add ("unknown parameter " + named + " in a " + type);
        return;
    }

    if (type == "knob")
    {
        KnobSpec shape;
        shape.param = param;
        shape.cx = FaceValues::real (part, Key::cx, 0.0f);
        shape.cy = FaceValues::real (part, Key::cy, 0.0f);
        shape.size = FaceValues::real (part, Key::size, 68.0f, 0.0f, 4000.0f);
        shape.ringR = FaceValues::real (part, Key::ringR, 0.0f);
        shape.marks = marksOf (part);
        shape.label = translateBraced (FaceValues::text (part, Key::label));
        // Without labelY the label sits 60 below the knob's centre: a cy of 100 gives 160.
        shape.labelY = FaceValues::real (part, Key::labelY, shape.cy + 60.0f);
        shape.fs = FaceValues::real (part, Key::fs, 11.0f);
        shape.markGap = FaceValues::real (part, Key::markGap, 7.0f);
        shape.valueY = FaceValues::real (part, Key::valueY, -1.0f);
        const auto kindName = FaceValues::text (part, Key::kind, "smooth");
        shape.kind = Face::knobKindOf (kindName);
        // Checked before addKnob, so an unknown kind leaves no half-configured knob behind.
        if (shape.kind < 0)
        {
            problems.add ("unknown knob kind " + kindName);
            return;
        }
        auto& knob = addKnob (shape);
        // The painter captures the skin var by value, which keeps the skin object alive
        // independently of the skins member.
        if (const auto skin = skinFor (*this, part); skin.isObject())
            knob.skinPainter = [skin] (juce::Graphics& g, juce::Rectangle<float> bounds, float angle)
            { paintSkin (g, skin, {}, {}, bounds, angle); };
        if (const auto shownBy = resolveParam (valueOf (part, Key::showParam)); shownBy >= 0)
        {
            // This relies on addKnob having just appended the spec for this knob. Both fields are
            // set before the visibility is applied, so that it works from the complete condition.
            knobSpecs.back().showParam = shownBy;
            knobSpecs.back().showValue = FaceValues::integer (part, Key::showValue, 0);
            applyKnobVisibility();
        }
        return;
    }

    if (type == "fader")
    {
        const auto& info = *effect.paramInfo (param);
        // Any orientation other than "horizontal" makes a vertical fader.
        auto fader = std::make_unique<LayoutFader> (info, FaceValues::text (part, Key::orientation, "vertical") != "horizontal");
        fader->marks = marksOf (part);
        fader->trackColour = juce::Colour (FaceValues::colour (part, Key::trackColour, 0xff0a0b0d));
        fader->capColour = juce::Colour (FaceValues::colour (part, Key::capColour, 0xffdcdfe4));
        fader->tickColour = juce::Colour (FaceValues::colour (part, Key::tickColour, ink));
        fader->accent = juce::Colour (FaceValues::colour (part, Key::accent, 0xffffb347));
        fader->capW = FaceValues::real (part, Key::capW, 0.0f);
        fader->capH = FaceValues::real (part, Key::capH, 0.0f);
        fader->trackWidth = FaceValues::real (part, Key::trackWidth, 7.0f);
        fader->skin = skinFor (*this, part);
        const auto x = FaceValues::integer (part, Key::x, 0), y = FaceValues::integer (part, Key::y, 0);
        const auto w = FaceValues::integer (part, Key::w, 60, 0), h = FaceValues::integer (part, Key::h, 180, 0);
        fader->setBounds (x, y, w, h);
        // Set without notification and before the callback is attached, so building the editor
        // does not write to the parameter.
        fader->setValue (effect.getParam (param), juce::dontSendNotification);
        // The raw pointer is enough because the fader owns this callback, so the two end together.
        fader->onValueChange = [this, param, f = fader.get()]
        { writeParam (param, (float) f->getValue()); };
        addAndMakeVisible (*fader);
        controls.push_back (fader.get());

        auto label = std::make_unique<juce::Label>();
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setAccessible (false);
        label->setColour (juce::Label::textColourId, juce::Colour (dark ? 0xffe9e9ec : ink));
        label->setFont (juce::Font (11.0f));
        label->setBorderSize ({});
        // valueX and valueY give the centre of the 92 x 14 label, hence the 46 and 7 taken off. If
        // one is missing, its default lands where the other branch puts it: y + h + 9 - 7 equals y
        // + h + 2.
        if (FaceValues::has (part, Key::valueX) || FaceValues::has (part, Key::valueY))
            label->setBounds (FaceValues::integer (part, Key::valueX, x + w / 2) - 46, FaceValues::integer (part, Key::valueY, y + h + 9) - 7, 92, 14);
        else
            label->setBounds (x + w / 2 - 46, y + h + 2, 92, 14);
        addAndMakeVisible (*label);

        // Taken before the moves below. Moving a unique_ptr leaves the object where it is, so
        // these stay valid while extras holds it.
        auto* faderPointer = fader.get();
        auto* labelPointer = label.get();
        extras.push_back (std::move (fader));
        extras.push_back (std::move (label));
        decor.push_back ({ {}, [this, param, faderPointer, labelPointer]
                           {
                               const auto v = effect.getParam (param);
                               // A fader being held is left alone so the tick does not pull it
                               // from under the user, and the tolerance avoids setting an
                               // unchanged value. The label follows the effect's value in either
                               // case.
                               if (! faderPointer->held() && std::abs (faderPointer->getValue() - (double) v) > 0.000001)
                                   faderPointer->setValue (v, juce::dontSendNotification);
                               labelPointer->setText (EffectUi::formatParamValue (faderPointer->getParamInfo(), v), juce::dontSendNotification);
                           },
                           false });
        return;
    }

    if (type == "button")
    {
        ButtonSpec shape;
        shape.param = param;
        shape.value = FaceValues::integer (part, Key::value, -1);
        shape.x = FaceValues::integer (part, Key::x, 0);
        shape.y = FaceValues::integer (part, Key::y, 0);
        shape.w = FaceValues::integer (part, Key::w, 60, 0);
        shape.h = FaceValues::integer (part, Key::h, 26, 0);
        shape.text = translateBraced (FaceValues::text (part, Key::text));
        shape.title = translateBraced (FaceValues::text (part, Key::title));
        shape.description = translateBraced (FaceValues::text (part, Key::description));
        const auto kindName = FaceValues::text (part, Key::kind, "chip");
        shape.kind = Face::buttonKindOf (kindName);
        // As with knobs, an unknown kind is turned away before anything is added.
        if (shape.kind < 0)
        {
            problems.add ("unknown button kind " + kindName);
            return;
        }
        auto& button = addButton (shape);
        // Without a skin object the button gets no painter here. The skin receives the button's
        // three states and its text; the angle is fixed at 0 because a button does not turn.
        if (const auto skin = skinFor (*this, part); skin.isObject())
            button.skinPainter = [skin] (juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool pressed, bool hovered, const juce::String& text)
            { paintSkin (g, skin, { on, pressed, hovered }, text, bounds, 0.0f); };
        return;
    }

    problems.add ("unknown part type " + type);
}

void LayoutEditor::repaintDecor (juce::Rectangle<int> area)
{
    const auto clipped = area.getIntersection (getLocalBounds());
    if (clipped.isEmpty())
        return;
    // Counts the repaints really requested; areas wholly outside the editor have returned already.
    ++decorRepaints;
    repaint (clipped);
}

void LayoutEditor::addDecor (const juce::var& entry)
{
    const auto type = FaceValues::text (entry, Key::type);
    // FaceDecor::add appends to this editor's decor itself; a false result is reported as an
    // unknown type.
    if (! FaceDecor::add (*this, entry, type))
        problems.add ("unknown decor type " + type);
}

// Returns a void var when the entry names no skin, the document has no skins object, or the name
// is not in it. The knob and button code tests for an object before installing a painter, so a
// wrong skin name is passed over without an entry in problems.
juce::var skinFor (const LayoutEditor& editor, const juce::var& entry)
{
    const auto name = FaceValues::text (entry, Key::skin);
    if (name.isEmpty() || editor.skins.getDynamicObject() == nullptr)
        return {};
    return editor.skins.getDynamicObject()->getProperty (juce::Identifier (name));
}
