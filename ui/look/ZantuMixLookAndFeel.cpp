#include "ui/look/ZantuMixLookAndFeel.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

int menuStyle = 2;
std::function<void (juce::Component&, int, bool)> menuBackdropHook;

namespace
{
constexpr int bigMenuTimerMs = 100;
constexpr int scrollbarWidth = 10;

juce::Colour colour (juce::uint32 argb)
{
    return juce::Colour (argb);
}

// The scroll thumb: the theme's own when it has any alpha, else light on dark panels and dark on light ones.
juce::Colour scrollThumbColour()
{
    if (scrollThumb > 0x00FFFFFFu)
        return colour (scrollThumb);
    return perceivedBrightness (colour (sectionBg)) < 0.5f ? juce::Colour (0xFF8B8F9Bu) : juce::Colour (0xFF20242Eu);
}

bool isForeground()
{
    return juce::Process::isForegroundProcess();
}
} // namespace

int effectiveMenuStyle()
{
    return menuBackdropHook ? menuStyle : 0;
}

void setMenuStyle (int style)
{
    menuStyle = style;
    if (auto* ours = dynamic_cast<ZantuMixLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        ours->installColours();
}

ZantuMixLookAndFeel::ZantuMixLookAndFeel()
{
    // Announcements are only spoken while the program is the active application.
    A11y::setForegroundQuery (&isForeground);
    installColours();
}

ZantuMixLookAndFeel::~ZantuMixLookAndFeel()
{
    bigMenuTimer.stopTimer();
}

void ZantuMixLookAndFeel::installColours()
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace juce;
    const auto thumb = scrollThumbColour();

    auto menuBackground = colour (topbarBg);
    if (menuBackdropHook)
    {
        if (menuStyle == 1)
            menuBackground = menuBackground.withAlpha ((uint8) 0xD6);
        else if (menuStyle == 2)
            menuBackground = menuBackground.withAlpha ((uint8) 0x52);
    }

    setColour (ResizableWindow::backgroundColourId, colour (bodyBg));
    setColour (DocumentWindow::textColourId, colour (textNormal));
    setColour (Label::textColourId, colour (textNormal));
    setColour (Label::backgroundColourId, Colours::transparentBlack);
    setColour (TextButton::buttonColourId, colour (buttonBg));
    setColour (TextButton::buttonOnColourId, colour (buttonDown));
    setColour (TextButton::textColourOffId, colour (textNormal));
    setColour (TextButton::textColourOnId, colour (textBright));
    setColour (ComboBox::backgroundColourId, colour (buttonBg));
    setColour (ComboBox::textColourId, colour (textNormal));
    setColour (ComboBox::outlineColourId, colour (buttonBorder));
    setColour (ComboBox::arrowColourId, colour (textNormal));
    setColour (TooltipWindow::backgroundColourId, colour (topbarBg));
    setColour (TooltipWindow::textColourId, colour (textBright));
    setColour (TooltipWindow::outlineColourId, colour (buttonBorder));
    setColour (PopupMenu::backgroundColourId, menuBackground);
    setColour (PopupMenu::textColourId, readableOn (colour (textNormal), colour (topbarBg)));
    // Section headers ("Buffer size", "Toolbar") are bold captions on the same ground; the
    // framework's own header white could not be read on a light theme's menu.
    setColour (PopupMenu::headerTextColourId, readableOn (colour (textNormal), colour (topbarBg), captionTextContrast));
    setColour (PopupMenu::highlightedBackgroundColourId, colour (buttonHover));
    // A theme's bright text may be too close to its hover colour (white on steel). Taken well above
    // the rule: where it must turn dark, the 11 px letters' edges show much less than their ink.
    setColour (PopupMenu::highlightedTextColourId, readableOn (colour (textBright), colour (buttonHover), bodyTextContrast + 1.5));
    setColour (ScrollBar::thumbColourId, thumb);
    setColour (ScrollBar::trackColourId, scrollTrack >= 0x01000000u ? colour (scrollTrack) : thumb.withAlpha ((uint8) 0x2E));
    setColour (ScrollBar::backgroundColourId, thumb.withAlpha ((uint8) 0x1A));
    setColour (AlertWindow::backgroundColourId, colour (bodyBg));
    setColour (AlertWindow::textColourId, colour (textNormal));
    setColour (AlertWindow::outlineColourId, colour (buttonBorder));
    setColour (ListBox::backgroundColourId, colour (sectionBg));
    setColour (ListBox::textColourId, colour (textNormal));
    setColour (ListBox::outlineColourId, colour (sectionBorder));
    setColour (TableHeaderComponent::backgroundColourId, colour (topbarBg));
    setColour (TableHeaderComponent::textColourId, colour (textNormal));
    setColour (TableHeaderComponent::outlineColourId, colour (separator));
    setColour (TableHeaderComponent::highlightColourId, colour (buttonHover));
    setColour (TextEditor::backgroundColourId, colour (topbarBg));
    setColour (TextEditor::textColourId, colour (textBright));
    setColour (TextEditor::outlineColourId, colour (buttonBorder));
    setColour (TextEditor::focusedOutlineColourId, colour (accentBlue));
    setColour (TextEditor::highlightColourId, colour (accentBlue).withAlpha ((uint8) 0x59));
    // A selected text reads on the highlight at full strength (focused) and at half (not).
    const auto highlight = colour (accentBlue).withAlpha ((uint8) 0x59);
    setColour (TextEditor::highlightedTextColourId,
               readableOn (readableOn (colour (textBright), colour (topbarBg).overlaidWith (highlight)),
                           colour (topbarBg).overlaidWith (highlight.withMultipliedAlpha (0.5f))));
    setColour (PropertyComponent::backgroundColourId, colour (sectionBg));
    setColour (PropertyComponent::labelTextColourId, colour (textNormal));
    setColour (BooleanPropertyComponent::backgroundColourId, colour (topbarBg));
    setColour (BooleanPropertyComponent::outlineColourId, colour (buttonBorder));
    setColour (ProgressBar::backgroundColourId, colour (sectionBg));
    setColour (ProgressBar::foregroundColourId, colour (accentBlue));
    setColour (Slider::textBoxTextColourId, colour (textNormal));
    setColour (Slider::textBoxBackgroundColourId, Colours::transparentBlack);
    setColour (Slider::textBoxOutlineColourId, Colours::transparentBlack);
    // Tick boxes sit on the window and dialog backgrounds: their labels and ticks follow the
    // theme's text colours (the framework's white could not be read on a light theme).
    setColour (ToggleButton::textColourId, colour (textNormal));
    setColour (ToggleButton::tickColourId, colour (textNormal));
    setColour (ToggleButton::tickDisabledColourId, colour (textDim));
}

void ZantuMixLookAndFeel::BigMenuTimer::timerCallback()
{
    // The menu (or an alert opened from it) is still up while any modal component is active.
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        if (modal->getNumModalComponents() > 0)
            return;
    bigMenuOpen = false;
    stopTimer();
}

void ZantuMixLookAndFeel::beginBigMenu()
{
    bigMenuTimer.bigMenuOpen = true;
    bigMenuTimer.startTimer (bigMenuTimerMs);
}

void ZantuMixLookAndFeel::beginBigMenuOnDefault()
{
    if (auto* ours = dynamic_cast<ZantuMixLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        ours->beginBigMenu();
}

int ZantuMixLookAndFeel::getDefaultScrollbarWidth()
{
    return scrollbarWidth;
}

namespace ZantuLook
{
bool isEnabledWithParents (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

bool flag (const juce::Component& component, const juce::Identifier& name)
{
    return (bool) component.getProperties().getWithDefault (name, false);
}

bool present (const juce::Component& component, const juce::Identifier& name)
{
    return component.getProperties().contains (name);
}

juce::Font font (float height, const juce::String& style)
{
    return juce::FontOptions (height).withStyle (style);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::String fitAtWordEnd (const juce::String& text, const juce::Font& font, float width)
{
    constexpr float squeeze = 0.7f; // drawFittedText's smallest horizontal scale
    const auto fits = [&] (const juce::String& t)
    { return font.getStringWidthFloat (t) * squeeze <= width; };
    if (! (width > 0.0f) || fits (text))
        return text;
    const auto whole = text.trim();
    if (const auto shorter = shortFormOf (whole); shorter.isNotEmpty() && fits (shorter))
        return shorter;
    // "- Kosong -": the dashes only set an empty choice apart from the names; its word reads.
    if (whole.startsWith ("- ") && whole.endsWith (" -"))
        if (const auto inner = whole.substring (2, whole.length() - 2).trim(); inner.isNotEmpty() && fits (inner))
            return inner;
    // A cut that leaves no letter or figure before its "..." says nothing.
    const auto reads = [] (const juce::String& cut)
    { return cut.dropLastCharacters (3).removeCharacters (" -.,;:()").isNotEmpty(); };

    // A mark in brackets at the end says something of the whole (an input the device no longer
    // has): it stays, and the name before it gives way.
    if (whole.endsWithChar (')') && whole.lastIndexOf (" (") > 0)
    {
        const auto at = whole.lastIndexOf (" (");
        const auto mark = whole.substring (at + 1);
        auto nameWords = juce::StringArray::fromTokens (whole.substring (0, at).trim(), " ", {});
        nameWords.removeEmptyStrings();
        if (const auto last = nameWords[nameWords.size() - 1]; nameWords.size() > 1 && last.containsAnyOf ("0123456789") && fits (last + " " + mark))
            return last + " " + mark;
        while (nameWords.size() > 1)
        {
            nameWords.remove (nameWords.size() - 1);
            if (const auto cut = nameWords.joinIntoString (" ").trimCharactersAtEnd (",;:-") + "..."; reads (cut) && fits (cut + " " + mark))
                return cut + " " + mark;
        }
    }

    auto words = juce::StringArray::fromTokens (whole, " ", {});
    words.removeEmptyStrings();
    if (words.size() == 1)
    {
        // One word ending in its numbers (a port pair, "capture_1-2") keeps them: they tell
        // one port from the next; the letters before them give way.
        const auto word = words[0];
        const auto numbers = word.substring (word.trimCharactersAtEnd ("0123456789-+/").length()).trimCharactersAtStart ("-+/");
        if (numbers.isNotEmpty() && numbers.length() < word.length())
            for (int keep = word.length() - numbers.length() - 1; keep > 0; --keep)
                if (const auto cut = word.substring (0, keep) + "..." + numbers; fits (cut))
                    return cut;
    }
    while (words.size() > 1)
    {
        words.remove (words.size() - 1);
        const auto cut = words.joinIntoString (" ").trimCharactersAtEnd (",;:-") + "...";
        if (reads (cut) && fits (cut))
            return cut;
    }
    return text;
}
} // namespace ZantuLook
