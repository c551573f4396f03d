#pragma once

// Typing a value instead of dragging: the tolerant number reader, a one-line
// editor laid over a knob, a small type-in box in a glass popup, a slider
// mix-in that opens the box on double-click, and the decibel box of the send
// knob with the words that mean silence.
//
// Return commits, Escape cancels, the inline editor also commits when it loses
// focus, and each entry commits at most once. Text that does not parse is
// ignored without a message. Message thread.

#include "ui/controls/Mods.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <optional>

namespace ValueEntry
{
/** Reads a number from typed text: signs, digits and points are kept wherever they stand, ","
    counts as "."; a "k" after the number multiplies by 1000 ("2,5 kHz" is 2500). The value is
    written only when the result is true; text without a finite number gives false. */
bool parseNumber (juce::String& text, double& value);

using Commit = std::function<void (const juce::String&)>;

/** The inline editor's width over a target: 60 up to 50 px, else the target's width + 10. */
int inlineWidthFor (int targetWidth);

/** Lays a one-line editor over the target inside its parent; nothing when it has no parent. */
void openInline (juce::Component& target, const juce::String& text, const juce::String& title, Commit commit);

/** Shows a type-in box in a glass popup beside the target. */
void openPopup (juce::Component& target, const juce::String& text, const juce::String& title, Commit commit);

/** Closes the glass popup (or call-out box) that holds the component. */
void closeEnclosingPopup (juce::Component& inside);

class Box : public juce::Component
{
public:
    static constexpr int width = 84;
    static constexpr int height = 28;

    Box (const juce::String& text, const juce::String& title, Commit commit);

    void finish (bool commit);

    juce::TextEditor& getEditor() { return editor; }

    void resized() override;
    void parentHierarchyChanged() override;

private:
    juce::TextEditor editor;
    Commit onCommit;
};

/** Adds typing on double-click to a slider type. */
template <typename SliderType>
class TypeInOnDoubleClick : public SliderType
{
public:
    using SliderType::SliderType;

    juce::String titleOverride;
    std::function<juce::String()> textProvider;
    std::function<bool (const juce::String&, double&)> parser;

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (Mods::control (e.mods) || Mods::option (e.mods) || Mods::popupClick (e))
            return;

        const auto text = textProvider ? textProvider() : this->getTextFromValue (this->getValue());
        const auto title = titleOverride.isNotEmpty() ? titleOverride : this->getTitle();
        juce::Component::SafePointer<juce::Slider> slider (this);
        openPopup (*this, text, title, [slider, p = parser] (const juce::String& typed)
                   {
            if (slider == nullptr)
                return;
            double value = 0.0;
            auto copy = typed;
            if (! (p ? p (copy, value) : parseNumber (copy, value)) || ! std::isfinite (value))
                return;
            slider->setValue (juce::jlimit (slider->getMinimum(), slider->getMaximum(), value),
                              juce::sendNotificationSync); });
    }
};
} // namespace ValueEntry

namespace DbEntryParsing
{
/** The level a typed decibel text stands for, limited to floorDb..+12 dB: "-6 dB", "-6DB", "3,5";
    "-inf", "inf", "off" and "-oo" (with or without "db") mean the floor. Anything else, including a
    number too long to be finite, gives nothing. */
std::optional<double> parseLevel (const juce::String& typed, double floorDb);
} // namespace DbEntryParsing

/** The decibel type-in box of the send-level knob. */
class DbEntryBox : public juce::Component
{
public:
    DbEntryBox (float floorDb, float currentDb, std::function<void (double)> commit);

    /** "-inf" within 0.5 dB of the floor, else the level with one decimal. */
    static juce::String initialText (double floorDb, double currentDb);

    void finish (bool commit);

    juce::TextEditor& getEditor() { return editor; }

    void resized() override;
    void parentHierarchyChanged() override;

private:
    juce::TextEditor editor;
    std::function<void (double)> onCommit;
    double floor;
};
