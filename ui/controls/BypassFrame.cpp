/*
 * Surrounds an effect's editor with a row of buttons, a preset strip and, for plug-ins with a key
 * input, a side-chain selector. The constructor builds the controls that suit the effect,
 * resized() shares out the row by priority, and a 10 Hz timer brings in changes made elsewhere.
 * Built-in effects are copied, pasted and reset through their parameters and then get a new
 * editor; hosted plug-ins are copied as one state string and keep theirs. The effect is not owned
 * and may be null, while the editor is owned and must be detached from the viewport before it is
 * destroyed.
 */
#include "ui/controls/BypassFrame.h"

#include "platform/A11y.h"
#include "plugins/HostedPluginEffect.h"
#include "ui/controls/EffectClipboard.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectPresets.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/EffectWindow.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/LookVariables.h"
#include "ui/look/WindowFront.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr juce::uint32 toggledButtonColour = 0xff1a1a1e;
constexpr juce::uint32 toggledTextColour = 0xffe0c040;
constexpr juce::uint32 noEffectAccent = 0xff40c040;
constexpr int margin = 10;
constexpr int buttonTop = 6;
// Counted in timer ticks: at 10 Hz the key source box is refreshed twice a second.
constexpr int keyRefreshEvery = 5;

void styleToggle (juce::TextButton& b)
{
    b.setClickingTogglesState (true);
    b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (toggledButtonColour));
    b.setColour (juce::TextButton::textColourOnId, juce::Colour (toggledTextColour));
}

juce::Colour brighter (juce::Colour c, float amount)
{
    // Divides the channel's distance to white by 1 + amount: 100 with amount 0.55 gives 255 - 155
    // / 1.55 = 155. Alpha is kept, and 255 stays 255.
    auto channel = [amount] (juce::uint8 v)
    { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}
} // namespace

// Takes ownership of the editor but only points at the effect. A null effect gives a frame with an
// empty body if no editor came with it, and the cast then leaves hosted null too.
BypassFrame::BypassFrame (std::unique_ptr<juce::Component> ed, InsertEffect* e, std::function<bool()> readBypass,
                          std::function<void (bool)> writeBypass)
    : effect (e), hosted (dynamic_cast<HostedPluginEffect*> (e)), isBypassed (std::move (readBypass)), setBypassed (std::move (writeBypass))
{
    if (ed == nullptr)
        ed = effect != nullptr ? makeFallbackEditor (*effect) : std::make_unique<juce::Component>();
    editor = std::move (ed);
    addAndMakeVisible (*editor);

    const auto name = effectName();
    bypassButton.setButtonText (tr ("Bypass"));
    styleToggle (bypassButton);
    bypassButton.setToggleState (isBypassed && isBypassed(), juce::dontSendNotification);
    bypassButton.setTitle (effect != nullptr ? tr ("Bypass") + " " + name : tr ("Bypass"));
    bypassButton.setDescription (tr ("Bypass this effect: it passes the sound unchanged. Press to switch."));
    bypassButton.onClick = [this]
    {
        // The button toggles itself on a click, so its state here is already the new one, and that
        // is what gets written and announced.
        const bool on = bypassButton.getToggleState();
        if (setBypassed)
            setBypassed (on);
        A11y::announce (bypassButton.getTitle() + (on ? tr (" on") : tr (" off")));
    };
    addAndMakeVisible (bypassButton);
    clicker.attach (bypassButton, "__bypass");

    undoButton.setButtonText (tr ("Undo"));
    redoButton.setButtonText (tr ("Redo"));
    resetWindowButton.setButtonText (tr ("Reset Window"));
    // Without an effect there is no undo history; the buttons stay and stepUndo announces that
    // there is nothing to undo.
    if (effect != nullptr)
        undo = std::make_unique<PluginUndo> (*effect);
    undoButton.onClick = [this]
    { stepUndo (false); };
    redoButton.onClick = [this]
    { stepUndo (true); };
    resetWindowButton.onClick = [this]
    { resetWindowSize(); };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    addAndMakeVisible (resetWindowButton);

    onTopButton.setButtonText (tr ("On top"));
    styleToggle (onTopButton);
    // The choice is shared by the plug-in windows, so a new frame starts with the current one.
    onTopButton.setToggleState (pluginWindowsOnTop, juce::dontSendNotification);
    onTopButton.setTitle (tr ("Always on top"));
    onTopButton.setDescription (
        tr ("On: plug-in windows stay above the mixer. Off: they behave like normal windows. Applies to every plug-in window."));
    onTopButton.onClick = [this]
    { setPluginWindowsOnTop(); };
    addAndMakeVisible (onTopButton);

    const auto slotName = effect != nullptr ? name : tr ("Empty");
    iconButton.setTitle (tr ("INSERT slot") + ": " + slotName);
    iconButton.setDescription (tr ("Opens the INSERT menu: change the effect or plug-in in this slot"));
    iconButton.setTooltip (slotName + " - " + tr ("change the effect or plug-in in this slot (the same menu as the slot in the strip)"));
    iconButton.onClick = [this]
    {
        // The window is looked up at the click, because the frame is not yet inside one while it
        // is being constructed. In any other parent the click does nothing.
        if (auto* window = findParentComponentOfClass<EffectWindow>(); window != nullptr && window->onInsertMenu)
            window->onInsertMenu (&iconButton);
    };
    addAndMakeVisible (iconButton);

    refreshHelpTexts();

    // From here on effect is known to be non-null, since hasParamsOrHosted() tests it first.
    if (hasParamsOrHosted())
    {
        copyButton.setButtonText (tr ("Copy"));
        pasteButton.setButtonText (tr ("Paste"));
        resetButton.setButtonText (tr ("Reset"));
        copyButton.onClick = [this]
        { copySettings(); };
        pasteButton.onClick = [this]
        { pasteSettings(); };
        resetButton.onClick = [this]
        { resetSettings(); };
        addAndMakeVisible (copyButton);
        addAndMakeVisible (pasteButton);
        // A plug-in gets no Reset, as resetSettings writes parameter defaults and rebuilds the
        // editor. resized() repeats this test, so the two must change together.
        if (hosted == nullptr)
            addAndMakeVisible (resetButton);
        updatePasteButton();

        presetName = effect->presetName;
        EffectPresets::presetRoot = EffectPresets::defaultRoot();

        previousButton.setButtonText ("<");
        nextButton.setButtonText (">");
        saveButton.setButtonText (tr ("Save"));
        previousButton.setTitle (tr ("Previous preset"));
        nextButton.setTitle (tr ("Next preset"));
        saveButton.setTitle (tr ("Save preset"));
        presetButton.setTitle (tr ("Preset"));
        previousButton.onClick = [this]
        { stepPreset (-1); };
        nextButton.onClick = [this]
        { stepPreset (1); };
        presetButton.onClick = [this]
        { showPresetMenu(); };
        saveButton.onClick = [this]
        {
            // Saves straight to the preset in use and asks for a name only when there is none.
            if (presetName.isNotEmpty())
                savePreset (presetName);
            else
                askPresetName();
        };
        for (auto* b : { &previousButton, &presetButton, &nextButton, &saveButton })
            addAndMakeVisible (*b);
        // Has to be set before setSize below, whose resized() reads it to show or hide the preset
        // buttons.
        hasPresetBar = true;
        updatePresetBar();
    }

    // Only a hosted plug-in with a key input gets the label and the box. Elsewhere keySourceBox
    // stays null, which is what resized() and the timer test.
    if (hosted != nullptr && hosted->hasKeyInput)
    {
        sideChainLabel.setText (tr ("SIDECHAIN"), juce::dontSendNotification);
        sideChainLabel.setFont (juce::Font (10.0f, juce::Font::bold));
        sideChainLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
        addAndMakeVisible (sideChainLabel);
        keySourceBox = std::make_unique<KeySourceBox> (*effect, effect->keyParamIndex());
        addAndMakeVisible (*keySourceBox);
    }

    builtInEditor = hosted == nullptr;
    // Read before setSize, because the layout it starts may give the editor another size.
    naturalWidth = editor->getWidth();
    naturalHeight = editor->getHeight();
    setSize (editor->getWidth(), editor->getHeight() + barHeight);
    // Started last, so the first tick finds the controls built.
    startTimerHz (10);
}

BypassFrame::~BypassFrame()
{
    // The callback uses the key source box and the buttons, so the timer stops before anything is
    // taken down.
    stopTimer();
    if (editorInViewport)
    {
        // The listener and the viewport both refer to the editor, so they let go of it while it
        // still exists.
        editor->removeComponentListener (&watch);
        viewport.setViewedComponent (nullptr, false);
    }
    // Released explicitly, so that the undo history and the key box, both built on the effect, go
    // before the editor and do not depend on the order of the members.
    undo.reset();
    keySourceBox.reset();
    editor.reset();
}

bool BypassFrame::hasParamsOrHosted() const
{
    // A plug-in counts even with no parameters, since its state can still be copied and pasted.
    // True implies a non-null effect, on which callers rely.
    return effect != nullptr && (effect->numParams() > 0 || hosted != nullptr);
}

juce::String BypassFrame::effectName() const
{
    return effect != nullptr ? effect->name() : juce::String();
}

juce::uint32 BypassFrame::accentColour() const
{
    return effect != nullptr ? EffectUi::categoryColour (effect->name()) : noEffectAccent;
}

void BypassFrame::refreshHelpTexts()
{
    bypassButton.setTooltip (helpText ("h.fx.bypass"));
    undoButton.setTooltip (helpText ("h.fx.undo"));
    redoButton.setTooltip (helpText ("h.fx.redo"));
    resetWindowButton.setTooltip (helpText ("h.fx.size"));
    onTopButton.setTooltip (helpText ("h.fx.top"));
    copyButton.setTooltip (helpText ("h.fx.copy"));
    pasteButton.setTooltip (helpText ("h.fx.paste"));
    resetButton.setTooltip (helpText ("h.fx.reset"));
}

//==============================================================================
void BypassFrame::resized()
{
    // Works inwards from both ends of the top row: left grows past the icon, right shrinks with
    // each button, and what lies between them is still free. The preset strip and the editor
    // follow below.
    const int width = getWidth(), height = getHeight();
    iconButton.setVisible (true);
    const int inner = std::max (0, width - 2 * margin);
    const int rowHeight = std::min (height, topRowHeight);
    const int buttonHeight = std::max (0, rowHeight - 12);

    int left = margin, right = margin + inner;
    // Never negative, so a width capped by it falls to 0 in a narrow frame instead of turning
    // round.
    auto remaining = [&]
    { return std::max (0, right - left); };

    // With an effect, the 22 pixels leave room for the accent bar that paint() draws at x = 10. In
    // a wide enough frame the icon then spans 32 to 66 and x0 is 74.
    left += std::min (effect != nullptr ? 22 : 6, remaining());
    const int slot = std::min (34, remaining());
    iconButton.setBounds (left + (slot - std::min (34, slot)) / 2, buttonTop + (buttonHeight - 24) / 2, std::min (34, slot), 24);
    left += slot;
    left += std::min (8, remaining());
    const int x0 = left;

    // The buttons fill the row from the right. Undo and Redo show together or not at all; where
    // the two would not fit beside the others at their usual widths, every button of the row
    // takes the width of its text and the gaps narrow, before the pair is given up.
    const int rightStart = right;
    const auto buttonFont = ZantuLook::font (11.0f, "Semibold");
    // Places the whole row and returns whether Undo and Redo fitted. It starts from rightStart
    // each time, so it can be run again and the last run decides the bounds.
    auto layOutButtons = [&] (bool tight)
    {
        right = rightStart;
        // A button is at least as wide as its text (a translated one may be longer).
        auto fitted = [&buttonFont, tight] (const juce::TextButton& b, int nominal)
        {
            const auto textWidth = (int) std::ceil (buttonFont.getStringWidthFloat (b.getButtonText())) + 10;
            return tight ? textWidth : std::max (nominal, textWidth);
        };
        auto gap = [&] (int g)
        { right -= std::min (tight ? g / 2 : g, remaining()); };
        auto fromRight = [&] (juce::TextButton& b, int nominal)
        {
            // These buttons are narrowed, not hidden, when room runs out. In a tight row, one with
            // a nominal width of 92 and text 60 wide takes 70, and a long text does not widen it
            // beyond 92.
            const int w = std::min (tight ? std::min (nominal, fitted (b, nominal)) : nominal, remaining());
            b.setBounds (right - w, buttonTop, w, buttonHeight);
            right -= w;
        };
        auto placeOrHide = [&] (juce::Component& c, int w)
        {
            if (remaining() >= w)
            {
                c.setBounds (right - w, buttonTop, w, buttonHeight);
                c.setVisible (true);
                right -= w;
            }
            else
            {
                c.setVisible (false);
                // Uses up the remaining room, so the buttons placed after this one are hidden too.
                // Otherwise a shorter one further along could slip into the gap and change the
                // order.
                right = left;
            }
        };

        // The order of the calls is the priority: what is placed first keeps its room longest, and
        // Undo and Redo, which come last, go first.
        fromRight (resetWindowButton, 92);
        gap (6);
        fromRight (onTopButton, 64);
        gap (6);
        fromRight (bypassButton, 74);

        if (hasParamsOrHosted())
        {
            gap (8);
            if (hosted == nullptr)
            {
                placeOrHide (resetButton, fitted (resetButton, 46));
                gap (3);
            }
            placeOrHide (pasteButton, fitted (pasteButton, 46));
            gap (3);
            placeOrHide (copyButton, fitted (copyButton, 46));
        }
        gap (8);
        const int redoWidth = fitted (redoButton, 42), undoWidth = fitted (undoButton, 42);
        const int pairGap = tight ? 2 : 3;
        // Tested for both at once, before either is placed. With short texts the pair needs 42 + 3
        // + 42 = 87 pixels; in a tight row with texts 24 wide it needs 34 + 2 + 34 = 70.
        const bool pairFits = remaining() >= redoWidth + pairGap + undoWidth;
        if (pairFits)
        {
            placeOrHide (redoButton, redoWidth);
            right -= pairGap;
            placeOrHide (undoButton, undoWidth);
        }
        else
        {
            redoButton.setVisible (false);
            undoButton.setVisible (false);
            right = left;
        }
        return pairFits;
    };
    // Up to three runs: usual widths, then tight, and if the pair fits in neither, the usual
    // widths again, so the other buttons are not left narrowed for nothing.
    if (! layOutButtons (false) && ! layOutButtons (true))
        layOutButtons (false);

    // Fills the space between the icon and the Undo button. With x0 at 74 and right at 420, the
    // label takes 64 and the box its full 240 of the 282 left. When the pair was given up, right
    // equals x0 and both get a width of 0.
    if (keySourceBox != nullptr)
    {
        left = x0;
        const int labelWidth = std::min (remaining(), 64);
        sideChainLabel.setBounds (left, buttonTop, labelWidth, buttonHeight);
        left += labelWidth;
        keySourceBox->setBounds (left, buttonTop, std::min (remaining(), 240), buttonHeight);
    }

    // The strip keeps its height even when the preset buttons are hidden, to match paint(), which
    // fills it regardless. In a very low frame it takes only what the top row leaves.
    const int presetRow = std::max (0, std::min (height - rowHeight, presetRowHeight));
    const bool showBar = hasPresetBar && inner >= presetBarMinWidth - 2 * margin;
    for (auto* b : { &previousButton, &presetButton, &nextButton, &saveButton })
        b->setVisible (showBar);
    if (showBar)
    {
        const int y = rowHeight + 3, h = std::max (0, presetRow - 6);
        int x = margin;
        // Each entry is a button, its width and the gap after it: the buttons start at x = 10, 34,
        // 148 and 173, and the last ends at 217.
        for (auto [button, w, after] : { std::tuple { &previousButton, 22, 2 }, std::tuple { &presetButton, 112, 2 },
                                         std::tuple { &nextButton, 22, 3 }, std::tuple { &saveButton, 44, 0 } })
        {
            button->setBounds (x, y, w, h);
            x += w + after;
        }
    }

    // The editor gets everything below the two rows, at full width without the margin; the height
    // falls to 0 when the rows take it all.
    layoutEditor ({ 0, rowHeight + presetRow, width, std::max (0, height - rowHeight - presetRow) });
}

void BypassFrame::paint (juce::Graphics& g)
{
    const int width = getWidth();
    // Must be worked out as in resized(), or the painted row and the buttons drift apart.
    const int rowHeight = std::min (getHeight(), topRowHeight);
    g.fillAll (juce::Colour (bodyBg));
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, 0, width, rowHeight);
    g.setColour (juce::Colour (sectionBorder));
    // Half a pixel up, the one-pixel line covers exactly the last pixel row of the bar and does
    // not blur over two.
    g.drawLine (0.0f, (float) rowHeight - 0.5f, (float) width, (float) rowHeight - 0.5f, 1.0f);

    const auto top = juce::Colour (topbarBg);
    // The preset strip is the top bar's colour with each channel at 80 %, so it follows the theme;
    // alpha is unchanged.
    g.setColour (juce::Colour::fromFloatRGBA (top.getFloatRed() * 0.8f, top.getFloatGreen() * 0.8f, top.getFloatBlue() * 0.8f, top.getFloatAlpha()));
    g.fillRect (0, rowHeight, width, presetRowHeight);
    g.setColour (juce::Colour (sectionBorder));
    const float line = (float) (rowHeight + presetRowHeight) - 0.5f;
    g.drawLine (0.0f, line, (float) width, line, 1.0f);

    if (effect != nullptr)
    {
        g.setColour (juce::Colour (accentColour()));
        // Centred on the row: 18 high, starting 9 above the middle. It lies in the gap that
        // resized() leaves before the icon.
        g.fillRoundedRectangle (10.0f, (float) rowHeight / 2.0f - 9.0f, 3.0f, 18.0f, 1.5f);
    }
}

void BypassFrame::PlugIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Half a pixel in on each side, so the one-pixel outline falls on whole pixels: a 34 wide
    // button gives an area from 0.5 to 33.5.
    const auto area = getLocalBounds().toFloat().withSizeKeepingCentre (std::max (0.0f, (float) getWidth() - 1.0f),
                                                                        std::max (0.0f, (float) getHeight() - 1.0f))
                          .withPosition (0.5f, 0.5f);
    auto fill = juce::Colour (buttonBg);
    if (down)
        fill = brighter (fill, 0.55f);
    else if (highlighted)
        fill = brighter (fill, 0.12f);
    g.setColour (fill);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    juce::Colour glyph;
    // The pressed fill is much lighter than the normal one, so the glyph switches to near-black on
    // a bright fill and to white on a dark one.
    if (down)
        glyph = perceivedBrightness (fill) > 0.62f ? juce::Colour (0xff15161a) : juce::Colours::white;
    else
        // The theme's text as the key shows it, moved where it does not read on the key's fill
        // (a steel theme's light text on its mid-grey key): the plug reads at 3:1, as an icon asks.
        glyph = readableOn (fill.overlaidWith (juce::Colour (textNormal).withAlpha (highlighted ? 1.0f : 0.85f)), fill, captionTextContrast + 0.2);
    g.setColour (glyph);

    // Keeps 9 pixels free on the right for the menu triangle drawn at the end.
    auto icon = area.withTrimmedRight (9.0f).reduced (4.0f);
    icon.setSize (std::max (0.0f, icon.getWidth()), std::max (0.0f, icon.getHeight()));
    const float cx = icon.getCentreX(), cy = icon.getCentreY();
    // The plug is drawn on a grid 14 units high, from 7 above the centre to 7 below. A 34 x 24
    // button leaves an icon of 16 x 15, so one unit is 15 / 14, about 1.07 pixels.
    const float u = std::min (icon.getWidth(), icon.getHeight()) / 14.0f;
    g.fillRect (cx - 3.5f * u, cy - 7.0f * u, 1.6f * u, 3.5f * u);
    g.fillRect (cx + 1.9f * u, cy - 7.0f * u, 1.6f * u, 3.5f * u);
    g.fillRoundedRectangle (cx - 5.0f * u, cy - 3.5f * u, 10.0f * u, 5.5f * u, 1.6f * u);
    juce::Path cable;
    cable.startNewSubPath (cx, cy + 2.0f * u);
    cable.cubicTo (cx, cy + 5.0f * u, cx + 4.0f * u, cy + 4.0f * u, cx + 4.0f * u, cy + 7.0f * u);
    g.strokePath (cable, juce::PathStrokeType (1.5f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path triangle;
    // Sized in fixed pixels, unlike the plug, so it stays the same when the button shrinks.
    const float tx = area.getRight() - 7.5f, ty = area.getCentreY() - 1.5f;
    triangle.addTriangle (tx - 3.0f, ty - 1.75f, tx + 3.0f, ty - 1.75f, tx, ty + 1.75f);
    g.fillPath (triangle);
}

//==============================================================================
void BypassFrame::timerCallback()
{
    // The bypass can also change outside this frame, so it is polled. The button is set without
    // notification, so that following the state neither writes it back nor announces it.
    if (isBypassed)
    {
        const bool b = isBypassed();
        if (bypassButton.getToggleState() != b)
            bypassButton.setToggleState (b, juce::dontSendNotification);
    }
    // The clipboard is shared between frames: after a copy in another window, Paste becomes
    // available here within about a tenth of a second.
    updatePasteButton();
    if (keySourceBox != nullptr && ++keyRefreshTicks >= keyRefreshEvery)
    {
        keyRefreshTicks = 0;
        keySourceBox->refresh (false);
    }
}

void BypassFrame::updatePasteButton()
{
    // Settings fit only an effect of the same type. A plug-in also needs a state string, which is
    // empty when the copy was made from one without an instance.
    const bool fits = effect != nullptr && EffectClipboard::typeCode == effect->typeCode()
                      && (hosted == nullptr || EffectClipboard::state.isNotEmpty());
    pasteButton.setEnabled (fits);
}

juce::String BypassFrame::currentState() const
{
    // An empty string stands for "no state", both for a plug-in without an instance and for one
    // that returns no data.
    if (hosted == nullptr || hosted->instance == nullptr)
        return {};
    juce::MemoryBlock block;
    hosted->instance->getStateInformation (block);
    return block.isEmpty() ? juce::String() : block.toBase64Encoding();
}

void BypassFrame::copySettings()
{
    if (effect == nullptr)
        return;
    if (hosted != nullptr)
    {
        EffectClipboard::typeCode = effect->typeCode();
        // A plug-in travels as its state string alone, so values left by an earlier copy must not
        // remain beside the new type code.
        EffectClipboard::values.clear();
        EffectClipboard::state = currentState();
    }
    else
        EffectClipboard::copy (*effect);
    updatePasteButton();
}

void BypassFrame::pasteSettings()
{
    if (effect == nullptr)
        return;
    if (hosted != nullptr)
    {
        // Tested again here, because the button's enabled state may be one timer tick old.
        if (EffectClipboard::typeCode == effect->typeCode() && EffectClipboard::state.isNotEmpty())
            hosted->setStateString (EffectClipboard::state);
        return;
    }
    // Only a successful paste rebuilds the editor, so that its controls show the new values. The
    // plug-in branch above returns without doing so.
    if (EffectClipboard::paste (*effect))
        rebuildEditor();
}

void BypassFrame::resetSettings()
{
    if (effect == nullptr)
        return;
    // The name goes first, as the defaults about to be set are no longer the preset it stood for.
    setPresetName ({});
    updatePresetBar();
    for (int i = 0; i < effect->numParams(); ++i)
        effect->setParamClamped (i, effect->paramInfo (i)->def);
    // These are kept apart from the numbered parameters, so the loop above does not reach them.
    for (auto& source : effect->extraKeySources)
        source.store (-1);
    rebuildEditor();
}

void BypassFrame::setEditor (std::unique_ptr<juce::Component> newEditor)
{
    // Destroys whatever editor is still held, so rebuildEditor moves the old one out beforehand.
    // The new editor must not be null.
    editor = std::move (newEditor);
    addAndMakeVisible (*editor);
    naturalWidth = editor->getWidth();
    naturalHeight = editor->getHeight();
    // Called directly because the frame keeps its size, so no resize would come by itself to lay
    // out the new editor.
    resized();
}

void BypassFrame::rebuildEditor()
{
    if (effect == nullptr)
        return;
    // The old editor may sit in the viewport, which must release it first. The flag is cleared
    // before setEditor lays out again, so the layout starts with an editor that is a direct child
    // of the frame.
    if (editorInViewport)
    {
        editorInViewport = false;
        editor->removeComponentListener (&watch);
        viewport.setViewedComponent (nullptr, false);
        removeChildComponent (&viewport);
    }
    removeChildComponent (editor.get());
    auto replacement = createEffectEditor (*effect);
    if (replacement == nullptr)
        replacement = makeFallbackEditor (*effect);
    // Held until the replacement is in place and laid out, and only then destroyed.
    auto old = std::move (editor);
    setEditor (std::move (replacement));
    old.reset();
}

void BypassFrame::setPluginWindowsOnTop()
{
    // The clicked button has already toggled, and its state becomes the choice for every open
    // effect window.
    pluginWindowsOnTop = onTopButton.getToggleState();
    for (auto* window : openEffectWindows())
    {
        WindowFront::applyOnTopChoice (*window, pluginWindowsOnTop);
        // Brings the other frames' buttons into line without notification, so their onClick does
        // not run this method again.
        if (auto* frame = window->getFrame())
            frame->onTopButton.setToggleState (pluginWindowsOnTop, juce::dontSendNotification);
    }
    WindowHost::current().onPluginWindowsOnTopChanged (pluginWindowsOnTop);
    A11y::announce (pluginWindowsOnTop ? tr ("Plug-in windows stay on top") : tr ("Plug-in windows are normal windows"));
}

void BypassFrame::stepUndo (bool redo)
{
    juce::String message;
    // A missing history and a step that finds nothing give the same message, so the user hears an
    // answer to each press.
    if (undo == nullptr || ! undo->step (redo))
        message = redo ? tr ("Nothing to redo") : tr ("Nothing to undo");
    else
        message = (redo ? tr ("Redo") : tr ("Undo")) + (effect != nullptr ? " " + effect->name() : juce::String());
    A11y::announce (message);
}

void BypassFrame::warn (const juce::String& title, const juce::String& message)
{
    // Nothing waits for the answer: the callback is empty, and the message only has to be
    // dismissed.
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (title)
                                             .withMessage (message)
                                             .withButton (tr ("OK"))
                                             .withAssociatedComponent (this),
                                         [] (int) {});
}
