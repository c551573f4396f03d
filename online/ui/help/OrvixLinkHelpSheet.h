#pragma once

// The customer's help sheet: a dimmed layer over the whole main window with
// one card that shows the page of the current help state (getting a code,
// the code, a request to connect, connecting, a file-dialog question or how
// the session ended) and its buttons. The controller feeds it the status and
// deletes it. English only. Message thread.

#include "online/OrvixLinkHelpActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace OrvixLinkHelp
{
class Sheet : public juce::Component
{
public:
    explicit Sheet (Actions& actions);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Takes the status; rebuilds the page only when the state, the reason or the flag changed. */
    void update (const Status& status, bool fileDialog);
    void build();

    std::function<void()> onClose;
    bool fileDialogPage = false;
    Actions& actions;
    Status status;
    juce::String title, body;
    juce::TextButton closeButton, secondaryButton, primaryButton, copyButton;

    /** The card in sheet coordinates. */
    juce::Rectangle<int> cardBounds() const;
    /** Whether the staff badge is drawn (a request from a supporter, not from an own device). */
    bool showsBadge() const;

    /** The body text's font and the permission cards' line font. */
    static juce::Font bodyTextFont() { return juce::Font (14.0f); }
    static juce::Font cardTextFont() { return juce::Font (12.5f); }

    /** A text the page word-wraps and the box it is drawn in (width and height): the body, then on
        the code and request pages each permission line. The page grows so that every box holds its
        text whole. */
    struct TextBox
    {
        juce::String text;
        juce::Font font;
        int width = 0, height = 0;
    };
    std::vector<TextBox> wrappedTexts() const;
    /** The card's height for this page at the sheet's width (the card is cut only when the sheet is smaller). */
    int pageHeight() const;

private:
    bool built = false;
    bool showsAvatar() const;
    int contentWidth() const;
    int bodyHeight() const;
    int permissionsHeight() const;
};

/** Sets a button's text, title and tooltip, the menu font, the toggle (highlight) and its click. */
void setUpButton (juce::Button& button, const juce::String& text, bool highlighted, std::function<void()> onClick);
/** "123 456" for a six-character code, else "--- ---". */
juce::String formatCode (const juce::String& code);
} // namespace OrvixLinkHelp
