/*
 * Builds a complete editor for an insert effect from nothing but its parameter descriptions. Each
 * parameter gets one cell, stored at the parameter's own index, and its choices and range decide
 * which control the cell shows; neighbouring cells with the same section name form a titled
 * section. The constructor makes the controls, measures the sections and picks a size, and
 * resized() repeats the same row calculation to place them. Edits go from a control's handler into
 * the effect, while a 30 Hz timer carries values the other way without notifications, so the two
 * directions do not trigger each other.
 */
#include "ui/controls/GenericEffectEditor.h"

#include "platform/A11y.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/EffectVisual.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int knobSize = 44;
constexpr int buttonWidth = 54, buttonHeight = 24;
constexpr int keyControlHeight = 22;
constexpr int rowHeight = 100;
constexpr int visualOnTopExtra = 198;
constexpr float captionPx = 9.0f, smallCaptionPx = 8.0f;
constexpr float leastCaptionScale = 0.8f;
constexpr int labelInsetPx = 1; // a caption's border on each side
constexpr int buttonTextInsetPx = 4; // the look's text inset on each side of a key

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text != nullptr ? text : ""));
}

// Splits "A|B|C" into three entries. A null or empty text gives an empty list, which kindFor takes
// to mean a continuous parameter.
juce::StringArray choicesOf (const ParamInfo& info)
{
    juce::StringArray list;
    if (info.choices != nullptr && *info.choices != 0)
        list.addTokens (utf8 (info.choices), "|", "");
    return list;
}

/** A knob's caption under its section's title: the section's own word is not said again
    ("EXPANDER RATIO" under EXPANDER reads "RATIO", "GATE BYPASS" under BYPASS reads "GATE"). */
juce::String captionUnder (const juce::String& name, const juce::String& section)
{
    // Both texts are compared in upper case, so the case used in the parameter table does not
    // matter.
    const auto upper = name.toUpperCase();
    const auto title = section.trim().toUpperCase();
    if (title.isEmpty() || upper == title)
        return upper;
    // The space belongs to the match, so only a whole word is cut: "GATE RANGE" under GATE becomes
    // "RANGE", but "GATED" stays as it is.
    if (upper.startsWith (title + " "))
        return upper.substring (title.length() + 1).trim();
    if (upper.endsWith (" " + title))
        return upper.dropLastCharacters (title.length() + 1).trim();
    return upper;
}

// Rounds to the nearest whole number, halves away from zero. NaN and infinity become 0, and the
// clamp comes before lround because a result that does not fit a long, which has 32 bits on some
// platforms, would be unspecified.
long roundedValue (float v)
{
    return std::isfinite (v) ? std::lround (juce::jlimit (-1.0e9f, 1.0e9f, v)) : 0L;
}

// Tells whether a parameter should show all its choices side by side. The match is on the exact,
// untranslated name, so renaming a parameter drops it back to one of the other controls. Both
// pointers go to strcmp and must not be null. A true result is only a request: kindFor still
// checks the number of choices.
bool asksForSegments (int typeCode, const char* name)
{
    const auto is = [name] (const char* candidate)
    { return std::strcmp (name, candidate) == 0; };

    if (is ("Live Mode"))
        return true;
    switch (typeCode)
    {
        case 39:
            return is ("Shape");
        case 5:
        case 38:
        case 40:
        case 49:
        case 60:
        case 66:
        case 68:
            return is ("Mode");
        case 56:
            return is ("Style") || is ("Scale") || is ("Snap to") || is ("Latency") || is ("Key Mode");
        case 67:
            return is ("Dither");
        default:
            return false;
    }
}

// 2.5 gives 3 and -2.5 gives -3. Negative values are mirrored first because floor alone would
// round -2.5 up to -2.
int roundHalfAway (double v)
{
    return (int) (v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5));
}

void setEnabledLook (juce::Component& c, bool active)
{
    c.setEnabled (active);
    c.setAlpha (active ? 1.0f : 0.35f);
}

/** The fill of a chosen text pill: the effect's accent tinting the section, moved no more than
    needed for the theme's bright text to read on it (a light accent such as Titanium's olive
    holds white text only at 4.1:1 otherwise). */
juce::Colour chosenPillFill (juce::Colour accent)
{
    // The cast to uint8 selects the 0 to 255 overload of withAlpha, so 0x73 means about 45
    // percent; a float argument would be read as 0 to 1. The added 0.2 leaves a margin above the
    // required contrast.
    return EffectUi::fillUnderText (juce::Colour (sectionBg).overlaidWith (accent.withAlpha ((juce::uint8) 0x73)), juce::Colour (textBright),
                                    bodyTextContrast + 0.2);
}
} // namespace

//==============================================================================
GenericEffectEditor::ParamKnob::Kind GenericEffectEditor::kindFor (const InsertEffect& fx, int index, bool& pictures)
{
    // The tests run from the most specific to the most general, and whatever fits none of them
    // becomes a knob. The flag is cleared first so that every return leaves it defined. The index
    // must be valid, since the description is used without a null check.
    pictures = false;
    const auto* info = fx.paramInfo (index);
    if (info->isKeySource())
        return ParamKnob::Kind::KeySource;

    const auto choices = choicesOf (*info);
    if (choices.isEmpty())
        return ParamKnob::Kind::Knob;

    const auto n = choices.size();
    // Counts the whole steps in the range: 0 to 2 gives 3. Buttons and pills store the position of
    // a choice as the value, so they are used only when this count equals the number of choices;
    // otherwise the parameter stays a knob.
    const auto range = (int) std::lroundf (info->max - info->min) + 1;
    // A null name becomes an empty text because the strcmp calls below cannot take null.
    const auto* name = info->name != nullptr ? info->name : "";

    if (asksForSegments (fx.typeCode(), name) && n >= 2 && n <= 8 && n == range)
    {
        pictures = fx.typeCode() == 39 && std::strcmp (name, "Shape") == 0;
        return ParamKnob::Kind::Segments;
    }
    // Two choices become an on/off key only if they read exactly "Off" and "On" in that order, as
    // the key writes 0 for off and 1 for on. Other lists of two to four become a key that steps
    // through them.
    if (n >= 2 && n <= 4 && n == range)
        return (n == 2 && choices[0] == "Off" && choices[1] == "On") ? ParamKnob::Kind::Toggle : ParamKnob::Kind::Cycle;
    return ParamKnob::Kind::Knob;
}

// Draws a closed outline in a unit square where y grows downwards, so 1 is the base line. Choice 0
// is a flat block, choice 1 falls from full height to nothing, and any other choice rises from
// 0.15 to full height. The curves use 24 straight pieces and stop at 0.92, leaving a little room
// on the right.
juce::Path GenericEffectEditor::shapePicture (int choice)
{
    constexpr float w = 0.92f;
    juce::Path p;
    p.startNewSubPath (0.0f, 1.0f);
    if (choice == 0)
    {
        p.lineTo (0.0f, 0.15f);
        for (int k = 1; k <= 24; ++k)
            p.lineTo (w * (float) k / 24.0f, 0.15f);
    }
    else if (choice == 1)
    {
        p.lineTo (0.0f, 0.0f);
        for (int k = 1; k <= 24; ++k)
        {
            const auto t = (float) k / 24.0f;
            p.lineTo (w * t, 1.0f - std::pow (1.0f - t, 1.5f));
        }
    }
    else
    {
        for (int k = 0; k <= 24; ++k)
        {
            // Halfway, at t = 0.5, the height is 0.85 * 0.25 + 0.15 = 0.3625, so y is 0.6375.
            const auto t = (float) k / 24.0f;
            p.lineTo (w * t, 1.0f - (0.85f * t * t + 0.15f));
        }
    }
    p.lineTo (w, 1.0f);
    p.closeSubPath();
    return p;
}

const juce::Image& GenericEffectEditor::streakTexture()
{
    // Painted once, on the first call, and kept for the life of the program, which is why a
    // reference can be returned.
    static const juce::Image image = []
    {
        juce::Image img (juce::Image::ARGB, 256, 256, true);
        juce::Graphics g (img);
        // The fixed seed gives the same streaks on every run. The order of the random calls below
        // is part of the picture: swapping two of them changes it.
        juce::Random random (9);
        for (int y = 0; y < 256; ++y)
        {
            int x = 0;
            while (x < 256)
            {
                const auto white = random.nextBool();
                const auto alpha = random.nextFloat() * 0.03f + 0.012f;
                const auto length = 30 + random.nextInt (90);
                g.setColour ((white ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
                g.fillRect (x, y, length, 1);
                // The step is drawn separately from the length, so neighbouring streaks may
                // overlap or leave a gap. A streak that runs past the right edge is clipped by the
                // image.
                x += 30 + random.nextInt (80);
            }
        }
        return img;
    }();
    return image;
}

//==============================================================================
GenericEffectEditor::GenericEffectEditor (InsertEffect& fx) : effect (fx)
{
    // Limits the count to what an effect may hold. Everything after this relies on cells[i]
    // belonging to parameter i.
    const auto count = juce::jlimit (0, InsertEffect::maxParams, effect.numParams());
    const auto accent = juce::Colour (EffectUi::categoryColour (effect.name()));

    for (int i = 0; i < count; ++i)
    {
        const auto& info = *effect.paramInfo (i);
        auto* cell = cells.add (new ParamKnob (info));
        // Also fills in the cell's pictures flag, which the pills below and controlWidth read.
        cell->kind = kindFor (effect, i, cell->pictures);
        const auto name = utf8 (info.name);
        const auto value = valueOf (i);

        switch (cell->kind)
        {
            case ParamKnob::Kind::Knob:
            {
                // The starting value is set silently, so opening the editor does not write to the
                // effect.
                cell->knob.setValue (value, juce::dontSendNotification);
                // The handlers keep a plain pointer to their cell, so a cell must stay in place
                // for as long as its controls can call back.
                cell->knob.onValueChange = [this, i, cell]
                {
                    write (i, cell->knob.getValue());
                    cell->valueLabel.setText (EffectUi::formatParamValue (*effect.paramInfo (i), cell->knob.getValue()),
                                              juce::dontSendNotification);
                    updateDependencies();
                };
                addAndMakeVisible (cell->knob);
                break;
            }
            case ParamKnob::Kind::Toggle:
            case ParamKnob::Kind::Cycle:
            {
                const auto toggle = cell->kind == ParamKnob::Kind::Toggle;
                auto& b = cell->button;
                b.setClickingTogglesState (toggle);
                b.setTitle (name);
                b.setDescription (toggle ? tr ("On or off.") : tr ("Click to go to the next choice."));
                b.setTooltip (toggle ? name + tr (": click to switch on or off.")
                                     : name + tr (": click to go to the next choice (")
                                           + utf8 (info.choices).replace ("|", ", ") + ").");
                b.getProperties().set ("keepColours", true); // the look and feel keeps the colours below
                b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF1A1A1Eu));
                b.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFE0C040u));
                const auto n = choicesOf (info).size();
                // The button has already flipped when a toggling key's onClick runs, so its state
                // is the new value. A cycling key instead takes the effect's current value and
                // wraps: with three choices, 2 becomes (2 + 1) % 3 = 0. The max avoids a division
                // by zero.
                b.onClick = [this, i, cell, toggle, n]
                {
                    if (toggle)
                        write (i, cell->button.getToggleState() ? 1.0 : 0.0);
                    else
                        write (i, (double) ((roundedValue (valueOf (i)) + 1) % std::max (n, 1)));
                    // The key's text depends on the value, so it is refreshed after the write;
                    // done before, it would show the old choice.
                    syncChoiceButton (*cell, i);
                    updateDependencies();
                };
                syncChoiceButton (*cell, i);
                addAndMakeVisible (b);
                clicker.attach (b, name);
                break;
            }
            case ParamKnob::Kind::Segments:
            {
                const auto choices = choicesOf (info);
                const auto n = choices.size();
                for (int k = 0; k < n; ++k)
                {
                    juce::Button* pill = nullptr;
                    if (cell->pictures)
                    {
                        auto* picturePill = new EffectUi::PicturePill (choices[k]);
                        picturePill->picture = shapePicture (k);
                        picturePill->accent = accent.getARGB();
                        pill = picturePill;
                    }
                    else
                    {
                        auto* textPill = new juce::TextButton (choices[k]);
                        textPill->getProperties().set ("keepColours", true);
                        textPill->setColour (juce::TextButton::buttonOnColourId, chosenPillFill (accent));
                        textPill->setColour (juce::TextButton::textColourOnId, juce::Colour (textBright));
                        pill = textPill;
                    }
                    pill->setClickingTogglesState (true);
                    // Pills with the same group id switch each other off among the children of one
                    // parent. All pills are children of this editor, so each parameter needs an id
                    // of its own.
                    pill->setRadioGroupId (0x4700 + i);
                    pill->setTitle (name + ", " + choices[k]);
                    pill->setDescription (juce::String (k + 1) + tr (" of ") + juce::String (n));
                    pill->setWantsKeyboardFocus (true);
                    pill->setMouseClickGrabsKeyboardFocus (false);
                    pill->onClick = [this, i, k, pill, name, text = choices[k]]
                    {
                        // Acts only for a pill that is now on and differs from the stored value. A
                        // second click on the chosen pill therefore neither writes nor announces
                        // anything.
                        if (! pill->getToggleState() || k == roundedValue (valueOf (i)))
                            return;
                        write (i, k);
                        updateDependencies();
                        A11y::announce (name + " " + text, 50);
                    };
                    addAndMakeVisible (pill);
                    cell->pills.add (pill);
                    clicker.attach (*pill, name);
                }
                syncPills (*cell, i);
                break;
            }
            case ParamKnob::Kind::KeySource:
                setUpKeySource (*cell, i);
                break;
        }

        auto& valueLabel = cell->valueLabel;
        valueLabel.setText (EffectUi::formatParamValue (info, value), juce::dontSendNotification);
        valueLabel.setJustificationType (juce::Justification::centred);
        valueLabel.setFont (ZantuLook::font (10.0f, "Semibold"));
        valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
        valueLabel.setInterceptsMouseClicks (false, false);
        // The label is filled in for all kinds but shown only under knobs, because the other
        // controls display their value themselves.
        if (cell->kind == ParamKnob::Kind::Knob)
            addAndMakeVisible (valueLabel);

        auto& nameLabel = cell->nameLabel;
        nameLabel.setText (captionUnder (name, utf8 (info.section)), juce::dontSendNotification);
        nameLabel.setJustificationType (juce::Justification::centred);
        nameLabel.setFont (ZantuLook::font (captionPx, "Bold"));
        nameLabel.setMinimumHorizontalScale (leastCaptionScale);
        nameLabel.setBorderSize ({ 0, labelInsetPx, 0, labelInsetPx });
        nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
        nameLabel.setInterceptsMouseClicks (false, false);
        // An on/off key carries the caption as its own text, so a label below would say it twice.
        if (cell->kind != ParamKnob::Kind::Toggle)
            addAndMakeVisible (nameLabel);
    }

    for (int i = 0; i < count; ++i)
    {
        const auto caption = utf8 (effect.paramInfo (i)->section);
        // Only neighbours are merged. Parameters in the sections A, A, B, A give three entries: A
        // with two, B with one, and a second A with one. Grouping equal names that lie apart would
        // break the firstParam and paramCount range.
        if (sections.isEmpty() || sections.getReference (sections.size() - 1).name != caption)
            sections.add ({ caption, i, 0, {}, 0 });
        ++sections.getReference (sections.size() - 1).paramCount;
    }

    // This pass has to follow the creation of the cells, because controlWidth reads their kind and
    // the texts of their pills. Three knobs need 8 + 3 * 62 = 194 px, unless the section title is
    // wider.
    int widest = 0;
    for (auto& section : sections)
    {
        auto sum = 0;
        for (int i = section.firstParam; i < section.firstParam + section.paramCount; ++i)
            sum += controlWidth (i);
        section.minWidth = std::max (8 + sum, EffectUi::sectionTitleWidth (section.name) + 6);
        widest = std::max (widest, section.minWidth);
    }

    gainReductionCount = juce::jlimit (0, 2, effect.visualMode());
    hasGainReduction = gainReductionCount > 0;

    // May be null, and the layout treats that as an effect without a picture. It must be set
    // before computeLayout, which reserves room for it.
    visual = createVisualFor (effect);
    if (visual != nullptr)
        addAndMakeVisible (*visual);

    // The meter room is the meter column plus a 3 px gap: 56 + 3 or 76 + 3. Together with the 75
    // below it equals the margins that computeLayout takes off, so the widest section fits a row
    // when no visual stands beside it.
    const auto meters = ! hasGainReduction ? 0 : (gainReductionCount == 1 ? 59 : 79);
    const auto width = std::max (560, widest + 75 + meters);
    const auto layout = computeLayout (width);
    // Matches the heights in resized(). Two rows under a visual give 398: 4 px of edge at the top
    // and bottom, 190 for the visual, a 3 px gap and 197 for the rows.
    const auto height = layout.visualOnTop ? layout.rowCount * rowHeight + visualOnTopExtra
                                           : std::max (layout.rowCount * rowHeight - 3, visual != nullptr ? 190 : 0) + 8;
    // Calls resized() straight away, so the cells, sections, meter count and visual must all be
    // ready by now.
    setSize (width, height);

    updateDependencies();
    startTimerHz (30);
}

GenericEffectEditor::~GenericEffectEditor()
{
    // Ends the ticks before the cells that the callback reads are destroyed.
    stopTimer();
}

void GenericEffectEditor::setUpKeySource (ParamKnob& cell, int i)
{
    // Starts with the short list. The full one is fetched only when the box is about to open, so
    // that it is current at that moment.
    fillKeyCombo (cell, i, false);
    cell.keyCombo.beforeOpen = [this, i]
    { fillKeyCombo (*cells[i], i, true); };
    cell.keyCombo.setTitle (tr ("Key source"));
    addAndMakeVisible (cell.keyCombo);

    auto& plus = cell.extraButton;
    plus.setTooltip (tr ("Add more key sources (up to 8 in total). All selected sources are summed."));
    plus.setTitle (tr ("Add more key sources"));
    plus.setDescription (tr ("Opens a list where several channels can be ticked; all ticked sources are summed."));
    plus.getProperties().set ("menuFont", true);
    plus.getProperties().set ("keepColours", true); // shows the colour of updateExtraKeyButton
    // The callback handed to openExtra may run after this editor has been deleted. It therefore
    // captures only this pointer, which turns null on deletion, and checks it before touching a
    // cell.
    juce::Component::SafePointer<GenericEffectEditor> self (this);
    plus.onClick = [this, self, i]
    {
        KeySearch::openExtra (cells[i]->extraButton, effect, i, [self, i]
                              {
            if (self != nullptr)
                self->updateExtraKeyButton (*self->cells[i]); });
    };
    addAndMakeVisible (plus);
    updateExtraKeyButton (cell);
}

float GenericEffectEditor::valueOf (int index) const
{
    return effect.getParam (index);
}

// The handlers of the knobs, keys, pills and key list all store their values through here. The
// value is narrowed to float on the way.
void GenericEffectEditor::write (int index, double value)
{
    effect.setParamClamped (index, (float) value);
}

// The width a control asks for before resized() stretches it. Pills in one cell are equally wide,
// set by the longest text: if that measures 50 px, three pills need 3 * 68 + 8 = 212. The pills
// must therefore exist before this is called.
int GenericEffectEditor::controlWidth (int index) const
{
    const auto& cell = *cells[index];
    if (cell.kind == ParamKnob::Kind::Segments)
    {
        const auto n = cell.pills.size();
        auto perPill = 76;
        if (! cell.pictures)
        {
            perPill = 58;
            const auto f = ZantuLook::font (14.4f, "Regular");
            for (auto* pill : cell.pills)
                perPill = std::max (perPill, (int) std::ceil (f.getStringWidthFloat (pill->getButtonText())) + 18);
        }
        return perPill * n + 8;
    }
    return effect.paramInfo (index)->isKeySource() ? 124 : 62;
}

// Depends only on the width and on members the constructor has set, so the constructor and
// resized() agree on the rows for the same width.
GenericEffectEditor::Layout GenericEffectEditor::computeLayout (int width) const
{
    Layout layout;
    const auto rightMargin = ! hasGainReduction ? 64 : (gainReductionCount == 1 ? 123 : 143);

    // From 880 px on, the visual stands beside the sections with about a quarter of the width: at
    // 880 the product is 228, which the limit raises to 230. In a narrower editor it goes on top.
    if (visual != nullptr && width >= 880)
        layout.sideVisualWidth = juce::jlimit (230, 520, (int) (width * 0.26));
    layout.visualOnTop = visual != nullptr && layout.sideVisualWidth == 0;

    layout.sectionsWidth = width - rightMargin - 11;
    if (layout.sideVisualWidth > 0)
        layout.sectionsWidth -= layout.sideVisualWidth + 3;

    int x = 0, row = 0;
    for (const auto& section : sections)
    {
        // The test for x > 0 keeps a section that is wider than the whole row at the start of its
        // row instead of leaving an empty row before it. With 485 px and three sections of 200,
        // the third would end at 606 and moves to row 1.
        if (x > 0 && layout.sectionsWidth < x + section.minWidth)
        {
            ++row;
            x = 0;
        }
        // One entry per section, in the same order, because resized() looks them up by section
        // index.
        layout.sectionRow.push_back (row);
        layout.sectionX.push_back (x);
        x += section.minWidth + 3;
    }
    // At least 1 even without sections, which resized() relies on when it divides by it.
    layout.rowCount = row + 1;
    return layout;
}

void GenericEffectEditor::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto layout = computeLayout (W);
    const auto h = H - 8;

    int areaHeight = h, rowH = 0, y0 = 4;
    if (layout.visualOnTop)
    {
        const auto rows = layout.rowCount * rowHeight - 3;
        // With the visual on top the rows keep their fixed height, and extra editor height goes to
        // the visual.
        const auto v = std::max (h - rows, 193);
        if (visual != nullptr)
            visual->setBounds (4, 4, W - 8, v - 3);
        y0 = v + 4;
        areaHeight = rows;
        rowH = 97;
    }
    else
    {
        // Without a visual on top the rows share the height after the 3 px gaps between them: with
        // h = 303 and two rows, each gets (303 - 3) / 2 = 150.
        rowH = std::max (97, (h - (3 * layout.rowCount - 3)) / layout.rowCount);
        if (visual != nullptr)
            visual->setBounds (4, 4, layout.sideVisualWidth, h);
    }

    const auto x0 = layout.sideVisualWidth > 0 ? layout.sideVisualWidth + 7 : 4;
    for (int row = 0; row < layout.rowCount; ++row)
    {
        int used = 0, k = 0;
        for (size_t s = 0; s < (size_t) sections.size(); ++s)
            if (layout.sectionRow[s] == row)
            {
                used += sections.getReference ((int) s).minWidth + 3;
                ++k;
            }
        // Row 0 exists even when there are no sections, and the division below needs at least one.
        if (k == 0)
            continue;
        // Each section counted a gap after itself, so the last one is given back with the + 3. For
        // 485 px and two sections of 200: (485 - 406 + 3) / 2 = 41, and 241 + 3 + 241 fills the
        // row exactly.
        const auto extra = std::max (0, layout.sectionsWidth - used + 3) / k;
        auto x = x0;
        for (size_t s = 0; s < (size_t) sections.size(); ++s)
        {
            if (layout.sectionRow[s] != row)
                continue;
            auto& section = sections.getReference ((int) s);
            section.bounds = { x, row * (rowH + 3) + y0, section.minWidth + extra, rowH };
            x += section.bounds.getWidth() + 3;
        }
    }

    outBounds = { W - 68, y0, 64, areaHeight };
    const auto g = gainReductionCount == 2 ? 76 : 56;
    // The column ends 3 px left of the output area, which starts at W - 68.
    grBounds = hasGainReduction ? juce::Rectangle<int> (W - 71 - g, y0, g, areaHeight) : juce::Rectangle<int>();

    for (auto& section : sections)
    {
        if (section.paramCount == 0)
            continue;
        const auto sb = section.bounds;
        const auto ih = sb.getHeight() > 20 ? sb.getHeight() - 20 : 0;
        // The 71 px are the full stack of a cell: 44 for the control, 2 of gap, 13 for the value
        // and 12 for the caption. In a 97 px row, 77 remain under the 20 px title strip, so the
        // stack starts 3 px below it.
        const auto v = std::max (0, (ih - 71) / 2);
        const auto y = sb.getY() + 20 + v;
        const auto iw = sb.getWidth() > 8 ? sb.getWidth() - 8 : 0;
        const auto a = std::max (0, ih - v);
        auto sum = 0;
        for (int i = section.firstParam; i < section.firstParam + section.paramCount; ++i)
            sum += controlWidth (i);
        const auto scale = sum > 0 ? (double) iw / sum : 1.0;

        auto x = sb.getX() + 4;
        auto widthLeft = iw;
        for (int i = section.firstParam; i < section.firstParam + section.paramCount; ++i)
        {
            auto& cell = *cells[i];
            // Cells grow in proportion to fill the section, and the last one absorbs the rounding.
            // Three knobs in 227 px want 75.67 each and get 76, 76 and 75.
            const auto cw = std::min (roundHalfAway (controlWidth (i) * scale), widthLeft);
            widthLeft -= cw;
            const auto ch = std::min (a, 44);

            switch (cell.kind)
            {
                case ParamKnob::Kind::Knob:
                    cell.knob.setBounds (x + (cw - knobSize) / 2, y + (ch - knobSize) / 2, knobSize, knobSize);
                    break;
                case ParamKnob::Kind::Toggle:
                case ParamKnob::Kind::Cycle:
                {
                    // A key widens into its cell for its word; a word that still would be
                    // narrowed below four fifths takes the small key text.
                    const auto words = ZantuLook::font (11.0f, "Semibold").getStringWidthFloat (cell.button.getButtonText()) * leastCaptionScale;
                    // The word is measured at its narrowest allowed scale. A 70 px word needs 56 +
                    // 8 = 64: a 76 px cell gives it that, while a 62 px cell allows only 60 and so
                    // switches to the tiny text.
                    const auto needed = (int) std::ceil (words) + 2 * buttonTextInsetPx;
                    const auto bw = std::max (std::min (std::max (buttonWidth, needed), cw - 2), 0);
                    cell.button.getProperties().set ("tinyText", needed > bw);
                    cell.button.setBounds (x + (cw - bw) / 2, y + (ch - buttonHeight) / 2, bw, buttonHeight);
                    break;
                }
                case ParamKnob::Kind::KeySource:
                {
                    const auto inner = std::max (0, cw - 8);
                    const auto b = std::min (inner, 34);
                    const auto ky = y + (ch - keyControlHeight) / 2;
                    cell.extraButton.setBounds (x + cw - b - 4, ky, b, keyControlHeight);
                    // The list takes what the plus key leaves, minus a gap that shrinks before the
                    // width can go negative. In a 124 px cell the key gets 34 and the list 116 -
                    // 34 - 3 = 79.
                    cell.keyCombo.setBounds (x + 4, ky, inner - b - std::min (inner - b, 3), keyControlHeight);
                    break;
                }
                case ParamKnob::Kind::Segments:
                {
                    const auto n = cell.pills.size();
                    const auto pillH = cell.pictures ? 42 : 24;
                    // In a 212 px cell three pills get (212 - 9 - 3) / 3 = 66 each. In a very
                    // narrow cell this can be negative, so the loop raises it to 0 and also counts
                    // down the space left, which keeps the pills inside the cell.
                    const auto p = (cw - 3 * n - 3) / std::max (n, 1);
                    auto px = x + 3;
                    auto left = std::max (0, cw - 6);
                    for (auto* pill : cell.pills)
                    {
                        const auto pw = std::max (0, std::min (p, left));
                        pill->setBounds (px, y + (ch - pillH) / 2, pw, pillH);
                        left -= pw;
                        const auto gap = std::min (3, left);
                        left -= gap;
                        px += pw + gap;
                    }
                    break;
                }
            }

            // When height runs short, the control is served first, then the gap, the value and
            // last the caption; each takes at most what is left.
            const auto g2 = std::min (a - ch, 2);
            const auto rest = a - ch - g2;
            const auto vh = std::min (rest, 13);
            cell.valueLabel.setBounds (x, y + ch + g2, cw, vh);
            cell.nameLabel.setBounds (x, y + ch + g2 + vh, cw, std::min (rest - vh, 12));
            // A caption that would be narrowed too far steps down a size; what still does not
            // fit ends in "...".
            const auto full = ZantuLook::font (captionPx, "Bold");
            const auto fits = full.getStringWidthFloat (cell.nameLabel.getText()) * leastCaptionScale <= (float) (cw - 2 * labelInsetPx);
            cell.nameLabel.setFont (fits ? full : ZantuLook::font (smallCaptionPx, "Bold"));
            x += cw;
        }
    }
    // The section and meter areas are plain rectangles, not child components, so changing them
    // does not mark anything for redrawing.
    repaint();
}

// Dims and disables cells whose controlling parameter does not hold the required value. Only that
// one value is tested, not whether the controlling cell is itself enabled.
void GenericEffectEditor::updateDependencies()
{
    for (int i = 0; i < cells.size(); ++i)
    {
        const auto& info = *effect.paramInfo (i);
        // A negative index means the parameter depends on nothing; an index beyond the cells is
        // ignored as well.
        if (info.enableIfParam < 0 || info.enableIfParam >= cells.size())
            continue;
        const auto active = roundedValue (valueOf (info.enableIfParam)) == info.enableIfValue;
        auto& cell = *cells[i];
        setEnabledLook (cell.knob, active);
        setEnabledLook (cell.button, active);
        setEnabledLook (cell.valueLabel, active);
        setEnabledLook (cell.nameLabel, active);
        for (auto* pill : cell.pills)
            setEnabledLook (*pill, active);
    }
}

void GenericEffectEditor::syncChoiceButton (ParamKnob& cell, int index)
{
    const auto& info = *effect.paramInfo (index);
    const auto value = valueOf (index);
    juce::String text;
    if (cell.kind == ParamKnob::Kind::Toggle)
    {
        // Set without notification, so following the effect does not run onClick and write the
        // value back.
        cell.button.setToggleState (value > 0.5f, juce::dontSendNotification);
        text = captionUnder (utf8 (info.name), utf8 (info.section));
    }
    else
    {
        text = EffectUi::formatParamValue (info, value).toUpperCase();
    }
    // Comparing first avoids a repaint when nothing has changed.
    if (cell.button.getButtonText() != text)
    {
        cell.button.setButtonText (text);
        cell.button.repaint();
    }
}

void GenericEffectEditor::syncPills (ParamKnob& cell, int index)
{
    // At most one pill matches; a value outside the list leaves all of them off.
    const auto c = roundedValue (valueOf (index));
    for (int k = 0; k < cell.pills.size(); ++k)
        if (cell.pills[k]->getToggleState() != (k == c))
            cell.pills[k]->setToggleState (k == c, juce::dontSendNotification);
}

// Fills the key list in one of two forms: the full set of sources for an opening box, or just
// "Internal" and the current source for a closed one. The item id is the source code plus 1, since
// a combo box reserves id 0 for "nothing selected".
void GenericEffectEditor::fillKeyCombo (ParamKnob& cell, int index, bool fullList)
{
    const auto current = (int) roundedValue (valueOf (index));

    std::vector<KeyOption> rows;
    if (fullList)
    {
        if (effect.keyOptions)
            rows = effect.keyOptions();
        if (rows.empty())
            rows.push_back ({ 0, "Internal", true });
        // Remembered so that the short form can still name a source when the effect offers no
        // label for it.
        cell.keyRows = rows;
    }
    else
    {
        rows.push_back ({ 0, "Internal", true });
        if (current != 0)
        {
            juce::String name = effect.keyLabel ? effect.keyLabel (current) : juce::String();
            if (name.isEmpty())
                for (const auto& known : cell.keyRows)
                    if (known.code == current)
                    {
                        name = known.label;
                        break;
                    }
            if (name.isEmpty())
                name = tr ("(not available)");
            rows.push_back ({ current, name, true });
        }
    }

    juce::String signature;
    signature << current << "|";
    for (const auto& row : rows)
        signature << row.code << ":" << row.label << ":" << (row.flag ? "1" : "0") << "|";
    // The signature joins the current code with the code, label and flag of each row, such as
    // "3|0:Internal:1|3:Kick:1|". If it is unchanged the box is left alone, which keeps the
    // repeated refresh from the timer cheap.
    if (signature == cell.keySignature)
        return;
    cell.keySignature = signature;

    auto& combo = cell.keyCombo;
    combo.clear (juce::dontSendNotification);
    auto listed = false;
    for (const auto& row : rows)
    {
        listed = listed || row.code == current;
        // Code -1 would give the reserved id 0, so such a row is left out.
        if (row.code == -1 || row.code + 1 == 0)
            continue;
        if (row.label.isNotEmpty())
            combo.addItem (row.label, row.code + 1);
        // The current source stays selectable even if its row is flagged off, so the list does not
        // grey out the choice in use.
        combo.setItemEnabled (row.code + 1, row.code == current || row.flag);
    }
    // The stored source can be absent from the full list. It then gets an entry of its own, so the
    // box shows that something is set and the value is kept.
    if (! listed)
    {
        combo.addSeparator();
        if (current != -1)
            combo.addItem (tr ("(not available)"), current + 1);
    }
    // The selection is restored silently, so a refresh does not write to the effect; only a user's
    // choice reaches onChange, which takes the 1 off again.
    combo.setSelectedId (current + 1, juce::dontSendNotification);
    combo.onChange = [this, index, &combo]
    { write (index, combo.getSelectedId() - 1); };
}

void GenericEffectEditor::updateExtraKeyButton (ParamKnob& cell)
{
    // The limit keeps the loop inside the fixed array, whatever count the effect reports.
    const auto capacity = juce::jlimit (0, InsertEffect::numExtraKeySources, effect.extraKeySourceCount());
    int n = 0;
    for (int j = 0; j < capacity; ++j)
        if (effect.extraKeySources[(size_t) j].load() >= 0)
            ++n;

    // Negative entries are free slots: 4, -1, 7 counts two and shows "+2", while no extra source
    // shows a bare "+".
    const auto text = n == 0 ? juce::String ("+") : "+" + juce::String (n);
    if (cell.extraButton.getButtonText() != text)
    {
        cell.extraButton.setButtonText (text);
        cell.extraButton.repaint();
    }
    EffectUi::colourExtraKeyButton (cell.extraButton, n);
}

void GenericEffectEditor::timerCallback()
{
    // Runs before the values are read, so whatever it changes in the effect can show in this same
    // tick.
    effect.messageThreadTick();

    auto changed = false;
    for (int i = 0; i < cells.size(); ++i)
    {
        auto& cell = *cells[i];
        const auto& info = *effect.paramInfo (i);
        const auto v = valueOf (i);
        switch (cell.kind)
        {
            case ParamKnob::Kind::Knob:
            {
                // A knob being held is left alone; otherwise the timer could pull it away from the
                // user's hand.
                if (cell.knob.isMouseButtonDown() || cell.knob.dragging)
                    break;
                // A range of 0 to 100 ignores differences below 0.01, and ranges narrower than 1
                // count as 1. This absorbs the rounding between the knob's double and the effect's
                // float.
                const auto tolerance = std::max (std::abs ((double) info.max - info.min), 1.0) * 0.0001;
                if (std::abs (cell.knob.getValue() - v) >= tolerance)
                {
                    cell.knob.setValue (v, juce::dontSendNotification);
                    cell.valueLabel.setText (EffectUi::formatParamValue (info, v), juce::dontSendNotification);
                    changed = true;
                }
                break;
            }
            case ParamKnob::Kind::Toggle:
                // Only the state is compared, because the text of an on/off key is its caption and
                // does not follow the value.
                if (cell.button.getToggleState() != (v > 0.5f))
                {
                    cell.button.setToggleState (v > 0.5f, juce::dontSendNotification);
                    changed = true;
                }
                break;
            case ParamKnob::Kind::Cycle:
            {
                const auto text = EffectUi::formatParamValue (info, v).toUpperCase();
                if (text != cell.button.getButtonText())
                {
                    cell.button.setButtonText (text);
                    cell.button.repaint();
                    changed = true;
                }
                break;
            }
            case ParamKnob::Kind::Segments:
                syncPills (cell, i);
                break;
            case ParamKnob::Kind::KeySource:
                break;
        }
    }
    // A changed value may control other cells, so their dimming is worked out once after the loop
    // rather than for each cell.
    if (changed)
        updateDependencies();

    // True on every 15th tick, about twice a second, as the counter passes through 0 to 14.
    // Sources can be renamed or vanish at any time, but checking them on each tick would be
    // needless work.
    if (tickCount++ >= 14)
    {
        tickCount = 0;
        for (int i = 0; i < cells.size(); ++i)
        {
            auto& cell = *cells[i];
            // A list the user has open is skipped, so its entries are not rebuilt while one is
            // being picked.
            if (cell.kind != ParamKnob::Kind::KeySource || cell.keyCombo.isPopupActive()
                || isKeySearchOpen (cell.keyCombo))
                continue;
            fillKeyCombo (cell, i, false);
            updateExtraKeyButton (cell);
        }
    }

    runMeters();
}
