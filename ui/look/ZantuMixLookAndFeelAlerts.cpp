// Alert windows of ZantuMixLookAndFeel: button order and keys, default and
// destructive buttons, a title bar with the application's name, and the
// window painted as a glass panel with an optional round icon.

#include "ui/look/ZantuMixLookAndFeel.h"

#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int buttonHeight = 30;
constexpr float alertCorner = 9.0f;
constexpr juce::uint32 edgeColour = 0xFF0C0D0F;
constexpr int iconSpace = 80; // the framework's room for an icon left of its text

const juce::Identifier zantuAlertBar ("zantuAlertBar");
const juce::Identifier zantuAlertDanger ("zantuAlertDanger");

// An empty text yields key code 0, which the framework does not count as a valid key, so such a
// button ends up without a letter shortcut.
juce::KeyPress letterKey (const juce::String& text)
{
    return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (text[0]), 0, 0);
}

// Case is ignored only when both first letters lie below 256, so "Save" and "skip" clash; above
// that the characters have to be identical. Two empty texts also count as the same.
bool sameLetter (const juce::String& a, const juce::String& b)
{
    const auto ca = a[0];
    const auto cb = b[0];
    if (ca < 256 && cb < 256)
        return juce::CharacterFunctions::toLowerCase (ca) == juce::CharacterFunctions::toLowerCase (cb);
    return ca == cb;
}

// A destructive button: its text starts with delete, reset or remove, in English or translated.
bool isDestructive (const juce::String& buttonText)
{
    // Only the start of the trimmed text counts: " Delete all" is destructive, "Undelete" is not.
    const auto text = buttonText.trim().toLowerCase();
    for (const auto* word : { "delete", "reset", "remove" })
        if (text.startsWith (word))
            return true;
    for (const auto* word : { "Delete", "Reset", "Remove" })
    {
        const auto translated = tr (word).toLowerCase();
        // The empty check matters because every text starts with an empty string, which would turn
        // every button red.
        if (translated.isNotEmpty() && text.startsWith (translated))
            return true;
    }
    return false;
}

juce::String applicationName()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationName();
    return "Zantu Mix";
}

// How far the content sits below the window's top: 28 with the flag that createAlertWindow sets, 0
// for an alert window without it, which then gets no title bar.
int topOffset (const juce::AlertWindow& alert)
{
    return ZantuLook::flag (alert, zantuAlertBar) ? ZantuLook::alertBarHeight : 0;
}
} // namespace

namespace ZantuLook
{
// A window 400 wide gives 340; one 200 wide is taken as 260 and gives 200. createAlertWindow
// measures with this width and drawAlertBox paints with it, so both must go through here to break
// the lines at the same places.
int alertTextWidth (int windowWidth)
{
    return std::max (windowWidth, 260) - 60;
}

// Used for measuring as well as painting. The colour does not influence the line breaks, so
// drawAlertBox can lay the text out once to find its place and again in its final colour.
juce::AttributedString alertText (juce::LookAndFeel& lookAndFeel, const juce::String& title, const juce::String& message, juce::Colour colour)
{
    juce::AttributedString text;
    text.append (title, lookAndFeel.getAlertWindowTitleFont(), colour);
    if (message.isNotEmpty())
        text.append ("\n\n" + message, lookAndFeel.getAlertWindowMessageFont(), colour);
    text.setJustification (juce::Justification::centredTop);
    text.setWordWrap (juce::AttributedString::byWord);
    return text;
}
} // namespace ZantuLook

// Builds the window in an order that matters: buttons first, then the shift for the title bar, the
// marks on the buttons, and last the final height. The icon type passed in is ignored. The window
// is returned as a plain pointer that the caller takes over.
juce::AlertWindow* ZantuMixLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& b0, const juce::String& b1, const juce::String& b2, juce::MessageBoxIconType, int numButtons, juce::Component* associatedComponent)
{
    auto* aw = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, associatedComponent);

    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    const juce::KeyPress enter (juce::KeyPress::returnKey);
    const auto key0 = letterKey (b0);
    // With equal first letters only b0 keeps its letter: for "Save" and "Skip", pressing S chooses
    // "Save" and "Skip" has no letter key.
    const auto key1 = sameLetter (b0, b1) ? juce::KeyPress() : letterKey (b1);

    // The window adds buttons left to right, so the first option stands at the right.
    if (numButtons == 1)
    {
        // Both Escape and Return close a single-button alert, with result 0.
        aw->addButton (b0, 0, escape, enter);
    }
    else if (numButtons == 2)
    {
        // Escape returns 0 through b1, and Return or its letter returns 1 through b0.
        aw->addButton (b1, 0, escape, key1);
        aw->addButton (b0, 1, enter, key0);
    }
    else if (numButtons >= 3)
    {
        // From left to right the results are 0, 2 and 1, so b0 returns 1 here as it does with two
        // buttons. Return is not bound to any button; it works through the keyboard focus that the
        // focus order below gives to b0.
        aw->addButton (b2, 0, escape);
        aw->addButton (b1, 2, key1);
        aw->addButton (b0, 1, key0);
    }

    // Has to follow the addButton calls: each of them lays the window out again, which would undo
    // the added height and the moved children.
    aw->getProperties().set (zantuAlertBar, true);
    aw->setSize (aw->getWidth(), aw->getHeight() + ZantuLook::alertBarHeight);
    for (auto* child : aw->getChildren())
        child->setTopLeftPosition (child->getX(), child->getY() + ZantuLook::alertBarHeight);

    bool dangerous = false;
    for (auto* child : aw->getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        if (button == nullptr)
            continue;
        button->setTooltip (button->getButtonText());
        // Tested before the default mark, so a first option such as "Delete" turns red and is not
        // marked as the default, though it still comes first in the focus order.
        if (isDestructive (button->getButtonText()))
        {
            button->getProperties().set ("alertRed", true);
            dangerous = true;
        }
        else if (button->getButtonText() == b0)
        {
            button->getProperties().set ("alertDefault", true);
        }
        // The first option holds the keyboard focus when the window opens: a focused button
        // takes Return itself, and the window gives each button the same focus order, so the
        // leftmost one (Cancel) would answer it.
        button->setExplicitFocusOrder (button->getButtonText() == b0 ? 1 : 2);
    }

    if (! aw->containsAnyExtraComponents())
    {
        juce::TextLayout layout;
        layout.createLayout (ZantuLook::alertText (*this, title, message, aw->findColour (juce::AlertWindow::textColourId)), (float) ZantuLook::alertTextWidth (aw->getWidth()));
        const auto th = (int) std::ceil (layout.getHeight());
        // For a text 40 high the window becomes 30 + 40 + 92 = 162 high and the buttons start at
        // 114. They end at 144, which leaves 18 below them. The height is rounded up beforehand so
        // that a fraction of a pixel is not lost.
        aw->setBounds (aw->getX(), aw->getY(), aw->getWidth(), getAlertWindowButtonHeight() + th + 92);
        for (auto* child : aw->getChildren())
            if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                child->setTopLeftPosition (child->getX(), th + 74);
    }

    aw->getProperties().set (zantuAlertDanger, dangerous);
    aw->setTitle (title);
    // drawAlertBox reads the message back from the description; with an empty one it would paint
    // the title alone.
    aw->setDescription (message);
    return aw;
}

// The text takes one of two routes. An alert with the title bar and no extra components gets its
// own centred layout, and textArea and textLayout go unused; any other alert is painted from the
// framework's layout.
void ZantuMixLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const auto w = alert.getWidth();
    const auto h = alert.getHeight();

    // Covers the corners that stay outside the rounded edge.
    g.fillAll (juce::Colour (bodyBg));
    fillGlassPanel (g, { 0, 0, w, h }, alertCorner);
    g.setColour (juce::Colour (edgeColour));
    // The half-pixel inset puts the one-pixel line on whole pixels, and the lower limit of 0 keeps
    // the size from turning negative in an empty window.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) std::max (w - 1, 0), (float) std::max (h - 1, 0), alertCorner, 1.0f);

    const auto T = topOffset (alert);
    if (T > 0)
    {
        const juce::Rectangle<int> bar (0, 0, w, ZantuLook::alertBarHeight);
        g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, { 0, 0, w, h }, bar));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawText (applicationName(), bar, juce::Justification::centred, true);
        g.setColour (juce::Colour (edgeColour));
        // The dark line is the last row of the 28-pixel bar and the light one the first row below
        // it. Both rows are written as plain numbers, so they must be changed along with
        // alertBarHeight.
        g.fillRect (1, 27, w - 2, 1);
        g.setColour (juce::Colour (0x0FFFFFFFu));
        g.fillRect (1, 28, w - 2, 1);
    }

    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        juce::String glyph = "i";
        juce::Colour colour (0xFF3B9CFFu);
        if (type == juce::MessageBoxIconType::QuestionIcon)
        {
            glyph = "?";
            colour = juce::Colour (0xFF8A7DFFu);
        }
        else if (type == juce::MessageBoxIconType::WarningIcon)
        {
            glyph = "!";
            colour = juce::Colour (0xFFF2B632u);
        }
        // Overrides the glyph and colour chosen from the type, so a question or warning with a
        // destructive button shows a white cross on red.
        const bool danger = ZantuLook::flag (alert, zantuAlertDanger);
        if (danger)
        {
            glyph = juce::String::charToString ((juce::juce_wchar) 0x00D7);
            colour = juce::Colour (0xFFE5352Bu);
        }

        const auto top = (float) T;
        g.setColour (juce::Colour (0x80000000u));
        // A half-transparent disc two pixels lower than the icon, painted first so that only its
        // lower rim shows as a shadow.
        g.fillEllipse (20.0f, top + 20.0f, 40.0f, 40.0f);
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.25f).withAlpha ((juce::uint8) 0xFF), 20.0f, top + 18.0f, colour.darker (0.25f).withAlpha ((juce::uint8) 0xFF), 20.0f, top + 58.0f, false));
        g.fillEllipse (20.0f, top + 18.0f, 40.0f, 40.0f);
        // Only the yellow warning disc takes dark ink; the others, danger included, take white.
        g.setColour (type == juce::MessageBoxIconType::WarningIcon && ! danger ? juce::Colour (0xFF111111u) : juce::Colours::white);
        g.setFont (juce::Font (21.0f, juce::Font::bold));
        g.drawText (glyph, juce::Rectangle<int> (20, T + 18, 40, 40), juce::Justification::centred, false);
    }

    // The text lies on the alert's glass panel: it reads on the band of the shading where it sits
    // (a mid-grey panel holds no colour at both of its ends).
    const auto panel = juce::Rectangle<int> (0, 0, w, h);
    const auto textColour = alert.findColour (juce::AlertWindow::textColourId);
    if (! alert.containsAnyExtraComponents() && T > 0)
    {
        // Drawn from the layout the window's height was computed for (title and message, kept as the
        // window's accessible title and description), so the text never runs into the buttons.
        juce::TextLayout layout;
        // This first layout only measures. The readable colour depends on where the text lies on
        // the panel, and that is known only after its size, so the text is laid out a second time
        // below.
        layout.createLayout (ZantuLook::alertText (*this, alert.getName(), alert.getDescription(), textColour), (float) ZantuLook::alertTextWidth (w));
        // Stays at the window's bottom edge when there is no visible button.
        int buttonsTop = h;
        for (auto* child : alert.getChildren())
            if (child->isVisible() && dynamic_cast<juce::TextButton*> (child) != nullptr)
                buttonsTop = std::min (buttonsTop, child->getY());
        const auto tw = layout.getWidth();
        const auto th = layout.getHeight();
        const auto x = ((float) w - tw) / 2.0f;
        // Centres the text between bar and buttons, at least 8 below the bar. With a text 40 high
        // and buttons at 114, y is 28 + (86 - 40) / 2 = 51, which leaves 23 above and below.
        const auto y = (float) T + std::max (8.0f, ((float) (buttonsTop - T) - th) / 2.0f);
        const juce::Rectangle<float> area { x, y, tw, th };
        layout = {};
        layout.createLayout (ZantuLook::alertText (*this, alert.getName(), alert.getDescription(),
                                                   readableOnGlassIn (textColour, bodyTextContrast, panel, area.getSmallestIntegerContainer())),
                             (float) ZantuLook::alertTextWidth (w));
        layout.draw (g, area);
    }
    else
    {
        // The framework places its text without knowing of the title bar, so the area moves down
        // by the bar's height.
        auto area = textArea.translated (0, T);
        if (type != juce::MessageBoxIconType::NoIcon)
            area = area.withTrimmedLeft (iconSpace);
        // The framework's layout, its runs in the readable colour.
        auto layout = textLayout;
        // Only the copy is recoloured, so the layout passed in keeps its own colours.
        const auto readable = readableOnGlassIn (textColour, bodyTextContrast, panel, area);
        for (int i = 0; i < layout.getNumLines(); ++i)
            for (auto* run : layout.getLine (i).runs)
                run->colour = readable;
        layout.draw (g, area.toFloat());
    }
}

// Also enters the window height that createAlertWindow computes.
int ZantuMixLookAndFeel::getAlertWindowButtonHeight()
{
    return buttonHeight;
}

juce::Font ZantuMixLookAndFeel::getAlertWindowTitleFont()
{
    return juce::Font (15.0f, juce::Font::bold);
}

// Like the title font, this decides the measured text height, so a change alters the height of
// alerts created afterwards.
juce::Font ZantuMixLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font (14.0f, juce::Font::plain);
}

juce::Font ZantuMixLookAndFeel::getAlertWindowFont()
{
    return juce::Font (14.0f, juce::Font::plain);
}
