/*
 * Draws a toolbar button for the account and builds the popup panel that a click on it opens. Both
 * take their texts, states and actions from one Host record of callbacks, which the button owns.
 * The button polls that record on a timer and repaints when its label or state has changed. A
 * panel reads it in its constructor, which fixes the rows and the height before resized places
 * them and paint draws around them. A click on a wired control closes the popup first and then
 * runs the matching Host callback.
 */
#include "online/ui/rooms/AccountUi.h"

#include "ui/controls/GlassPopup.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <locale>

namespace AccountUi
{
namespace
{
juce::Colour themed (juce::uint32 argb) { return juce::Colour (argb); }

/** Hands out a width piece by piece: each piece gets what it asks for or what is left. */
struct WidthShare
{
    int left;
    int take (int ask)
    {
        // A piece is never negative and never more than what is left: with 10 left, asking for 18
        // yields 10, and each later request yields 0. The order of the calls therefore decides who
        // loses space first.
        const int piece = juce::jlimit (0, juce::jmax (left, 0), ask);
        left -= piece;
        return piece;
    }
};

/** Upper case for any letter: the C locale the program runs in only knows ASCII. */
juce::juce_wchar upperCase (juce::juce_wchar c)
{
    // Built once, on the first call. The constructor of a named locale throws where the system
    // does not provide that name, so the classic locale stands in and avatars can still be drawn.
    static const std::locale unicode = []
    {
        try
        {
            return std::locale ("C.UTF-8");
        }
        catch (const std::exception&)
        {
            return std::locale::classic();
        }
    }();
    const auto upper = std::use_facet<std::ctype<wchar_t>> (unicode).toupper ((wchar_t) c);
    // An unchanged result means that the locale knew no upper case for the letter, or that there
    // is none; JUCE's own conversion then gets a try.
    return upper == (wchar_t) c ? juce::CharacterFunctions::toUpperCase (c) : (juce::juce_wchar) upper;
}

int textWidth (const juce::Font& font, const juce::String& text) { return (int) std::ceil (font.getStringWidthFloat (text)); }
} // namespace

//==================================================================================================
juce::String initialFor (const juce::String& name, const juce::String& fallback)
{
    auto text = name.trim();
    if (text.isEmpty())
        text = fallback.trim();
    if (text.isEmpty())
        return "?";
    // Both texts were trimmed and found non-empty, so index 0 is a real, non-blank character here.
    return juce::String::charToString (upperCase (text[0]));
}

void drawAvatar (juce::Graphics& g, const juce::String& initial, bool signedIn, juce::Rectangle<float> area)
{
    const auto fill = themed (signedIn ? accentBlue : buttonBg);
    g.setColour (fill);
    g.fillEllipse (area);
    // The letter's colour is worked out against the fill just chosen, because the fill depends on
    // signedIn. The font scales with the circle: a height of 40 gives 18, a height of 18 gives
    // 8.1.
    g.setColour (readableOn (themed (textBright), fill, bodyTextContrast));
    g.setFont (ZantuLook::font (area.getHeight() * 0.45f, "Bold"));
    g.drawText (initial, area, juce::Justification::centred, true);
}

void closePopupHolding (juce::Component& component)
{
    // The search goes upwards from the nearest parent, so with nested popups the innermost one is
    // closed.
    for (auto* p = component.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* popup = dynamic_cast<GlassPopup*> (p))
        {
            if (popup->isCurrentlyModal())
                popup->exitModalState (0);
            // The first GlassPopup found ends the search even if it was not modal, for instance
            // because it is already closing. An enclosing CallOutBox is then left alone.
            return;
        }
    if (auto* box = component.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

//==================================================================================================
Row::Row (const juce::String& title) : juce::Button (title) { setTitle (title); }

void Row::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int w = getWidth(), h = getHeight();
    const bool enabled = ZantuLook::isEnabledWithParents (*this);
    if ((highlighted || down) && enabled)
    {
        g.setColour (themed (down ? ::buttonDown : ::buttonHover));
        g.fillRoundedRectangle (2.0f, 1.0f, (float) juce::jmax (0, w - 4), (float) juce::jmax (0, h - 2), 4.0f);
    }
    juce::Rectangle<int> text (10, 0, juce::jmax (0, w - 20), h);
    // The range check keeps noDot (-1) and any other stray value from indexing the array below,
    // whose order must follow the Dot enum.
    if (statusDot >= grey && statusDot <= green)
    {
        const juce::uint32 dots[] = { textDim, meterYellow, meterGreen };
        const auto dot = themed (dots[statusDot]);
        const juce::Rectangle<float> lamp (11.0f, (float) (h - 8) / 2.0f, 8.0f, 8.0f);
        g.setColour (dot);
        g.fillEllipse (lamp);
        // The dot keeps its state's colour; its rim stands out from whatever the row lies on
        // (the panel in either of its styles, or the row's hover and pressed fills), as an
        // icon needs, with a margin for the pixels the rim shares with the dot.
        const juce::Colour grounds[] = { themed (topbarBg), findColour (juce::PopupMenu::backgroundColourId).withAlpha ((juce::uint8) 0xff),
                                         themed (::buttonHover), themed (::buttonDown) };
        g.setColour (readableOnAll (dot, grounds, captionTextContrast + 1.0));
        // A 1.4 pixel line centred 0.7 inside the edge covers the outer 0 to 1.4 pixels, so the
        // rim stays within the 8 pixel lamp.
        g.drawEllipse (lamp.reduced (0.7f), 1.4f);
        // Only the left edge moves, to clear the lamp that ends at 19. The right edge stays at w -
        // 10 (28 + w - 38), so details line up between rows with and without a dot.
        text = { 28, 0, juce::jmax (0, w - 38), h };
    }
    g.setFont (ZantuLook::font (14.0f, "Regular"));
    g.setColour (themed (enabled ? textNormal : textDim));
    g.drawText (getButtonText(), text, juce::Justification::centredLeft, true);
    g.setColour (themed (textDim));
    g.drawText (detailText, text, juce::Justification::centredRight, true);
}

//==================================================================================================
std::pair<int, juce::String> Panel::onlineStatus (int code, const juce::String& room)
{
    // Codes 2 and 0 share the grey dot and differ in their text only. Any unknown code is treated
    // as signed out.
    switch (code)
    {
        case 3:
            return { Row::green, room.isNotEmpty() ? room : tr ("In a room") };
        case 2:
            return { Row::grey, tr ("Not in a session") };
        case 1:
            return { Row::amber, tr ("Connecting") };
        default:
            return { Row::grey, tr ("Not signed in") };
    }
}

// Takes a snapshot: a change in the host while the popup is open does not show until the next
// click builds a new panel. The rows are constructed here in any case, but only those added as
// children appear.
Panel::Panel (Host& h)
    : host (h),
      roomsRow (tr ("Orvix Link")),
      devicesRow (tr ("Your devices")),
      helpRow ("Get Help"),
      supportRow ("Remote support"),
      updatesRow (tr ("Updates"))
{
    setTitle (tr ("Account"));
    signedIn = host.signedIn();
    name = host.name();
    line = host.line();

    if (! signedIn)
    {
        signInButton.setButtonText (tr ("Sign In"));
        signInButton.setTooltip (tr ("Sign in to your Zantu Audio account in the browser."));
        runOnClick (signInButton, &Host::signIn);
        addAndMakeVisible (signInButton);
    }

    // Host has no defaulting accessor for roomName, so the empty callback is handled here; calling
    // an empty std::function would throw.
    const auto [dot, detail] = onlineStatus (host.state(), host.roomName != nullptr ? host.roomName() : juce::String());
    roomsRow.statusDot = dot;
    roomsRow.detailText = detail;
    roomsRow.setTooltip (tr ("Open Orvix Link: rooms, friends and the room you are in."));
    // The detail is merely painted, so it is also set as the description for screen readers.
    roomsRow.setDescription (detail);
    runOnClick (roomsRow, &Host::openRooms);

    updatesRow.detailText = host.updateText != nullptr ? host.updateText() : juce::String();
    updatesRow.setTooltip (tr ("Check for a newer version now."));
    updatesRow.setDescription (updatesRow.detailText);
    runOnClick (updatesRow, &Host::checkUpdates);

    helpRow.setTooltip (tr ("Get help from Zantu Audio: support sees and controls only this Zantu Mix window, and only when you allow it."));
    runOnClick (helpRow, &Host::getHelp);

    addAndMakeVisible (roomsRow);
    addAndMakeVisible (updatesRow);

    showDevices = signedIn && host.devicesOnline != nullptr;
    if (showDevices)
    {
        const int online = host.devicesOnline();
        // Zero and negative counts both read as none online.
        devicesRow.detailText = online < 1 ? tr ("None online") : juce::String (online) + tr (" online");
        devicesRow.setTooltip (tr ("Your other devices that are signed in to this account. Open them in the Orvix Link tab to control one."));
        devicesRow.setDescription (devicesRow.detailText);
        runOnClick (devicesRow, &Host::openDevices);
        addAndMakeVisible (devicesRow);
    }

    showHelp = signedIn && host.getHelp != nullptr;
    if (showHelp)
        addAndMakeVisible (helpRow);

    supportRow.detailText = "Helper";
    supportRow.setTooltip (tr ("Help a customer: enter their code, then see and use their Zantu Mix when they allow it."));
    runOnClick (supportRow, &Host::openSupport);
    // Support needs the help row too, since resized places it inside the help block. The null
    // checks come before the call because && stops at the first false.
    showSupport = showHelp && host.openSupport != nullptr && host.canGiveSupport != nullptr && host.canGiveSupport();
    if (showSupport)
        addAndMakeVisible (supportRow);

    const int extraRows = (int) showDevices + (int) showHelp + (int) showSupport;
    // Must stay last: setSize runs resized at once, and that reads the show flags set above. With
    // all three optional rows the height is 172 + 3 * 30 + 8 = 270; with none it is 172.
    setSize (panelWidth, baseHeight + rowHeight * extraRows + (showHelp ? helpGap : 0));
}

void Panel::runOnClick (juce::Button& button, std::function<void()> Host::*callback)
{
    // The member pointer is resolved at click time, so a callback the host receives after the
    // panel was built is still the one that runs.
    button.onClick = [this, &button, callback]
    {
        // Closing the popup deletes this panel (soon after), so the callback is copied first.
        auto action = host.*callback;
        closePopupHolding (button);
        // An empty callback still closes the popup. From here on only the local copy is used, not
        // the panel or the button.
        if (action != nullptr)
            action();
    };
}

void Panel::resized()
{
    // Each removeFromTop consumes space from the same rectangle, so the order of the calls is the
    // order on screen and must match the height computed in the constructor.
    auto area = getLocalBounds().reduced (inset, insetY);
    auto header = area.removeFromTop (headerHeight);
    if (! signedIn)
    {
        const auto slot = header.removeFromRight (juce::jmin (signInWidth, header.getWidth()));
        signInButton.setBounds (slot.withSizeKeepingCentre (slot.getWidth(), juce::jmin (signInHeight, slot.getHeight())));
    }
    area.removeFromTop (headerGap);

    auto place = [&area] (juce::Component& row)
    { row.setBounds (area.removeFromTop (rowHeight)); };
    // The line lies in the gap above the row. From the top: 8 inset + 54 header + 14 gap puts the
    // row at 76 and the line at 71.
    roomsSeparatorY = area.getY() - 5;
    place (roomsRow);
    if (showDevices)
        place (devicesRow);
    if (showHelp)
    {
        area.removeFromTop (rowGap);
        // With the devices row shown, the rows above end at 136, the gap moves the help row to 144
        // and the line lands at 140. Without help this stays 0, which is why paint checks
        // showHelp.
        helpSeparatorY = area.getY() - 4;
        place (helpRow);
        if (showSupport)
            place (supportRow);
    }
    area.removeFromTop (rowGap);
    updatesSeparatorY = area.getY() - 4;
    place (updatesRow);
}

void Panel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int contentRight = w - inset;
    const int a = juce::jmin (avatarSize, juce::jmax (0, w - 2 * inset));
    // At the normal width this is just the inset. In a narrow panel the circle keeps its size and
    // shifts left by half the shortfall: at w = 50, a is 30 and the circle starts at 5, centred in
    // the panel.
    const float avatarX = (float) inset - (float) (avatarSize - a) / 2.0f;
    drawAvatar (g, signedIn ? initialFor (name, line) : juce::String ("?"), signedIn,
                { avatarX, (float) (insetY + (headerHeight - avatarSize) / 2), (float) avatarSize, (float) avatarSize });

    const int textX = inset + avatarSize + 10;
    const juce::Rectangle<int> upper (textX, insetY, juce::jmax (0, contentRight - textX), headerHeight / 2);
    // The title sits at the bottom of the upper half and the second line at the top of the lower
    // half, so the two meet at the header's middle.
    const auto lower = upper.withY (insetY + headerHeight / 2);
    g.setColour (themed (textBright));
    g.setFont (ZantuLook::font (15.0f, "Bold"));
    const auto title = ! signedIn ? tr ("Not signed in") : name.isNotEmpty() ? name
                                                                             : tr ("Signed in");
    g.drawText (title, upper, juce::Justification::bottomLeft, true);
    g.setColour (themed (textDim));
    g.setFont (ZantuLook::font (13.0f, "Regular"));
    g.drawText (signedIn ? line : tr ("Zantu Audio account"), lower, juce::Justification::topLeft, true);

    // At a width of 20 or less nothing remains between the insets, and the lines below would get a
    // zero or negative width.
    if (w - inset <= inset)
        return;
    g.setColour (themed (sectionBorder));
    for (int y : { roomsSeparatorY, updatesSeparatorY })
        g.fillRect (inset, y, w - 2 * inset, 1);
    if (showHelp)
        g.fillRect (inset, helpSeparatorY, w - 2 * inset, 1);
}

//==================================================================================================
Button::Button() : juce::Button ("Account")
{
    setTitle (tr ("Account"));
    setTooltip (tr ("Your account, Orvix Link, updates and settings."));
    // The host's callbacks are still empty at this point, so nothing is asked of it here; the
    // first poll comes one interval later.
    startTimer (pollMs);
}

Button::~Button() { stopTimer(); }

juce::String Button::currentText() const
{
    if (! host.signedIn())
        return tr ("Sign in");
    const auto name = host.name();
    if (name.isEmpty())
        return tr ("Account");
    // A name without a space is returned whole; "Ada Lovelace" gives "Ada".
    return name.upToFirstOccurrenceOf (" ", false, false);
}

void Button::timerCallback()
{
    const auto label = currentText();
    // The state is part of the signature so that entering a room is noticed although the label
    // stays the same. The "|" makes it non-empty, so the first run always differs from the initial
    // lastSignature and sets the description.
    const auto signature = label + "|" + juce::String (host.state());
    if (signature == lastSignature)
        return;
    // Stored before the listener is called, so a poll triggered from within it does not report the
    // same change again.
    lastSignature = signature;
    setDescription (label);
    if (onLabelChange != nullptr)
        onLabelChange();
    repaint();
}

// Each click builds a fresh panel, so it shows the host's current answers.
void Button::clicked() { GlassPopup::launch (std::make_unique<Panel> (host), getScreenBounds()); }

void Button::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int w = getWidth(), h = getHeight();
    // The half-pixel offsets put the 1 pixel outline on whole pixels, which keeps its straight
    // edges sharp.
    const juce::Rectangle<float> face (0.5f, 1.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 3));
    const auto fill = themed (down ? ::buttonDown : highlighted ? ::buttonHover
                                                                : ::buttonBg);
    g.setColour (fill);
    g.fillRoundedRectangle (face, 5.0f);
    g.setColour (themed (buttonBorder));
    g.drawRoundedRectangle (face, 5.0f, 1.0f);

    const auto label = currentText();
    const auto plain = ZantuLook::font (13.0f, "Regular"), bold = ZantuLook::font (13.0f, "Bold");
    // The arrow is served before the label although it is drawn at the far right, so a narrow
    // button first loses the brand, then the label. At w = 100 there are 88 to share: avatar,
    // arrow and their gaps take 44, and a label asking for 42 leaves 2, which the brand gap uses
    // up.
    WidthShare share { juce::jmax (0, w - 2 * margin) };
    const int a = share.take (avatarWidth);
    const int gap1 = share.take (avatarGap);
    const int arrow = share.take (arrowWidth);
    share.take (arrowGap);
    const int labelWidth = share.take (textWidth (plain, label) + 2);
    const int gap2 = share.take (brandGap);
    const int brandWidth = share.left;

    const bool signedIn = host.signedIn();
    drawAvatar (g, signedIn ? initialFor (host.name(), host.line()) : juce::String ("?"), signedIn,
                { (float) margin - (float) (avatarWidth - a) / 2.0f, (float) (h - avatarWidth) / 2.0f, (float) avatarWidth, (float) avatarWidth });

    const int labelX = margin + a + gap1;
    // The theme's texts on the theme's key: a steel key holds neither its dim nor its bright text.
    g.setColour (readableOn (themed (textDim), fill));
    g.setFont (plain);
    g.drawText (label, labelX, 0, labelWidth, h, juce::Justification::centredLeft, true);
    g.setColour (readableOn (themed (textBright), fill));
    g.setFont (bold);
    g.drawText (brandText, labelX + labelWidth + gap2, 0, brandWidth, h, juce::Justification::centredLeft, true);

    // Happens at a width of 38 or less, where the avatar and its gap use up everything between the
    // margins.
    if (arrow <= 0)
        return;
    const float centreX = (float) (w - margin) - (float) arrow / 2.0f;
    const float apexY = (float) (h - 5) / 2.0f;
    juce::Path triangle;
    // The apex has the smaller y, so the arrow points up; it is 8 wide and 5 high, centred in the
    // height.
    triangle.addTriangle (centreX, apexY, centreX + 4.0f, apexY + 5.0f, centreX - 4.0f, apexY + 5.0f);
    // The menu arrow reads on the key as its label does (3:1, as an icon asks).
    g.setColour (readableOn (themed (textDim), fill, captionTextContrast + 0.2));
    g.fillPath (triangle);
}
} // namespace AccountUi
