/*
 * Puts a round clear button inside a one-line text field and keeps it in step with that field. A
 * focus change reaches the installer, which asks shouldAttach and creates the button; the
 * constructor then makes room in the field, registers for its events and marks it with a property,
 * so the next focus adds no second button. After that, text changes drive the visibility and
 * bounds changes the position. The button has no outside owner: the field's deletion notice makes
 * it delete itself.
 */
#include "ui/controls/ClearableText.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}

// The disc is at most 16 px wide and sits 4 px from the right edge, so 22 px leaves 2 px between
// it and the text area.
constexpr int borderForButton = 22;
} // namespace

namespace ClearableText
{
bool shouldAttach (juce::TextEditor& editor, bool requireWidth)
{
    if (editor.isReadOnly() || editor.isMultiLine())
        return false;
    if (! enabledWithParents (editor))
        return false;
    if (editor.getPasswordCharacter() != 0)
        return false;
    // A field that has not been laid out yet has width 0 and would fail here; passing false for
    // requireWidth skips the test.
    if (requireWidth && editor.getWidth() < 90)
        return false;
    if (static_cast<bool> (editor.getProperties()["noClearButton"]))
        return false;
    // A property that was never set reads as false, so an untouched field qualifies.
    return ! static_cast<bool> (editor.getProperties()["clearButtonAttached"]);
}

ClearButton::ClearButton (juce::TextEditor& editorIn) : juce::Button (tr ("Clear")), editor (editorIn)
{
    setTitle (tr ("Clear the text"));
    setTooltip (tr ("Clear the text"));
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setRepaintsOnMouseActivity (true);

    // The room is added to the border the field already has, so a second button on the same field
    // would push the text in by another 22 px.
    auto border = editor.getBorder();
    border.setRight (border.getRight() + borderForButton);
    editor.setBorder (border); // lays the text out again, clear of the button

    editor.addListener (this);
    editor.addComponentListener (this);
    editor.addAndMakeVisible (this);
    editor.getProperties().set ("clearButtonAttached", true);

    // The listeners report only later changes, so the first position and visibility are set by
    // hand.
    reposition();
    updateVisibility();
}

ClearButton::~ClearButton()
{
    // When the field is being deleted its text editor part is already gone, and with it its
    // listener list: only the component part may still be asked.
    if (! fieldBeingDeleted)
        editor.removeListener (this);
    editor.removeComponentListener (this);
}

juce::Rectangle<int> ClearButton::boundsFor (int w, int h)
{
    // A field of 200 by 24 gives d = 16 at x 180, y 4. At height 18 the disc shrinks to 12,
    // keeping 3 px above and below; under 15 it stays at 8.
    const auto d = h < 15 ? 8 : std::min (h - 6, 16);
    return { w - d - 4, (h - d) / 2, d, d };
}

void ClearButton::updateVisibility()
{
    setVisible (editor.getText().isNotEmpty() && ! editor.isReadOnly() && enabledWithParents (editor));
}

void ClearButton::reposition()
{
    setBounds (boundsFor (editor.getWidth(), editor.getHeight()));
}

void ClearButton::clicked()
{
    // The text editor delivers its change message later, so the explicit update below hides the
    // button at once. Focus returns to the field so that typing can go on.
    editor.setText ({}, true);
    editor.grabKeyboardFocus();
    updateVisibility();
}

void ClearButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The disc is inset by 1 px on each side; the lower limit of 0 keeps a tiny button from
    // getting a negative size.
    const juce::Rectangle<float> disc (1.0f, 1.0f, std::max (0.0f, getWidth() - 2.0f), std::max (0.0f, getHeight() - 2.0f));
    const auto rgb = juce::Colour (down ? ::buttonDown : (highlighted ? textNormal : textDim));
    g.setColour (rgb.withAlpha (static_cast<juce::uint8> (down || highlighted ? 0xe6 : 0x99)));
    g.fillEllipse (disc);

    const auto cx = 1.0f + disc.getWidth() * 0.5f;
    const auto cy = 1.0f + disc.getHeight() * 0.5f;
    const auto r = 0.22f * disc.getWidth();
    // The cross reads on the disc as the field shows it (3:1, as an icon asks): the disc is
    // see-through, so on any ground from the field's own fill to black.
    const auto discAlpha = static_cast<juce::uint8> (down || highlighted ? 0xe6 : 0x99);
    const auto fieldFill = editor.findColour (juce::TextEditor::backgroundColourId).withAlpha ((juce::uint8) 0xff);
    const juce::Colour discs[] = { fieldFill.overlaidWith (rgb.withAlpha (discAlpha)), juce::Colours::black.overlaidWith (rgb.withAlpha (discAlpha)), rgb.withAlpha ((juce::uint8) 0xff) };
    g.setColour (readableOnAll (juce::Colour (sectionBg), discs, captionTextContrast));
    g.drawLine (cx - r, cy - r, cx + r, cy + r, 1.6f);
    g.drawLine (cx - r, cy + r, cx + r, cy - r, 1.6f);
}

void ClearButton::componentBeingDeleted (juce::Component&)
{
    // The flag must be set before the delete, because the destructor reads it. No member may be
    // touched after that.
    fieldBeingDeleted = true;
    delete this;
}

void ClearButton::textEditorTextChanged (juce::TextEditor&)
{
    updateVisibility();
}

void ClearButton::componentMovedOrResized (juce::Component&, bool, bool)
{
    reposition();
}

Installer::~Installer()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void Installer::globalFocusChanged (juce::Component* focused)
{
    // A null or non-text focus fails the cast and is ignored. The new button is not stored, as it
    // belongs to itself.
    if (auto* editor = dynamic_cast<juce::TextEditor*> (focused))
        if (shouldAttach (*editor, true))
            new ClearButton (*editor);
}
} // namespace ClearableText
