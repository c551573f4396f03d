// Labels, tooltips, progress bars and table headers of ZantuMixLookAndFeel.

#include "ui/look/ZantuMixLookAndFeel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ProgressSweepClock.h"

#include <cmath>

namespace
{
constexpr int tooltipGapAboveMouse = 14;
constexpr juce::uint32 progressOutline = 0xFF55555C;
constexpr double sweepsPerMs = 0.0006;

double systemSweepClockMs() { return juce::Time::getMillisecondCounterHiRes(); }
ProgressSweepClock sweepClock = systemSweepClockMs;
} // namespace

ProgressSweepClock setProgressSweepClock (ProgressSweepClock clock)
{
    const auto previous = sweepClock;
    sweepClock = clock != nullptr ? clock : systemSweepClockMs;
    return previous;
}

juce::Colour ZantuLook::readableOnCombo (const juce::ComboBox& box, juce::Colour colour, double minRatio)
{
    const auto [top, bottom] = comboTextGrounds (box);
    const juce::Colour grounds[] = { top, top.interpolatedWith (bottom, 0.5f), bottom };
    return readableOnAll (colour, grounds, minRatio);
}

void ZantuMixLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (label.isBeingEdited())
        return;

    const auto factor = ZantuLook::isEnabledWithParents (label) ? 1.0f : 0.5f;
    // The text of a switched-off slot chooser is drawn over its veil, dimmed but still read
    // (it names the effect or send that is off).
    const auto* box = dynamic_cast<const juce::ComboBox*> (label.getParentComponent());
    auto colour = box != nullptr && ZantuLook::isSlotOff (*box) ? juce::Colour (ZantuLook::slotOffText)
                                                                : label.findColour (juce::Label::textColourId);
    // A chooser's text is moved until it reads on what lies under it: the chooser's fill (light
    // text on a steel box), with an open effect's or a selected slot's tint, or the veil.
    if (box != nullptr)
    {
        if (ZantuLook::isSlotOff (*box))
            colour = ZantuLook::comboTextGrounds (*box).first.overlaidWith (colour);
        // A little above the rule: a short text ("...", a one-letter name) on a steel box shows
        // lighter than its colour at 4.45:1.
        colour = ZantuLook::readableOnCombo (*box, colour, bodyTextContrast + 0.3);
    }
    g.setColour (colour.withAlpha (colour.getFloatAlpha() * factor));
    const auto font = getLabelFont (label);
    g.setFont (font);

    // A chooser's text too long for its box is cut at a word end, as button texts are.
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    // A compact chooser too narrow for a letter and "..." draws its arrow alone: a sliver of a
    // letter tells nothing, and the tooltip names the text.
    if (box != nullptr && ZantuLook::flag (*box, "compact") && (float) area.getWidth() < ZantuLook::leastChooserTextRoom())
        return;
    const auto text = box != nullptr ? ZantuLook::fitAtWordEnd (label.getText(), font, (float) area.getWidth()) : label.getText();
    // A label that names no scale of its own is narrowed no further than the look's; a
    // chooser's text keeps the framework's, which fitAtWordEnd reckons with.
    const auto ownScale = label.getMinimumHorizontalScale();
    g.drawFittedText (text, area, label.getJustificationType(), 1, ownScale > 0.0f || box != nullptr ? ownScale : ZantuLook::leastLabelScale);

    // An outline only where the label asks for one (transparent by default).
    const auto outline = label.findColour (juce::Label::outlineColourId);
    if (! outline.isTransparent())
    {
        g.setColour (outline.withAlpha (outline.getFloatAlpha() * factor));
        g.drawRect (label.getLocalBounds());
    }
}

juce::Font ZantuMixLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto height = label.getFont().getHeight();
    // A compact chooser's text too wide for its box at the box's size is set a size or two
    // smaller before it is squeezed past the look's least scale or cut.
    if (const auto* box = dynamic_cast<const juce::ComboBox*> (label.getParentComponent()); box != nullptr && ZantuLook::flag (*box, "compact"))
    {
        const auto room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
        for (auto size = height; size > ZantuLook::leastChooserFont; size -= 1.0f)
            if (const auto font = ZantuLook::font (size, "Semibold"); font.getStringWidthFloat (label.getText()) * ZantuLook::leastLabelScale <= room)
                return font;
        return ZantuLook::font (std::min (height, ZantuLook::leastChooserFont), "Semibold");
    }
    return ZantuLook::font (height, "Semibold");
}

void ZantuMixLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* list,
                                                      juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                                      juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    juce::LookAndFeel_V4::layoutFileBrowserComponent (browser, list, preview, currentPathBox, filenameBox, goUpButton);
    if (filenameBox == nullptr || currentPathBox == nullptr)
        return;
    for (auto* child : browser.getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);
        if (label == nullptr || label->getAttachedComponent() != filenameBox)
            continue;
        // The width the label takes beside the field, as the label measures itself; it starts
        // where the path box above starts.
        const auto needed = juce::roundToInt (getLabelFont (*label).getStringWidthFloat (label->getText()) + 0.5f)
                            + getLabelBorderSize (*label).getLeftAndRight();
        const auto left = currentPathBox->getX() + needed;
        if (filenameBox->getX() < left)
            filenameBox->setBounds (filenameBox->getBounds().withLeft (std::min (left, filenameBox->getRight())));
    }
}

float ZantuLook::leastChooserTextRoom()
{
    return font (leastChooserFont, "Semibold").getStringWidthFloat ("A...") * leastLabelScale;
}

bool ZantuLook::chooserTextCut (juce::Label& label)
{
    const auto room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
    const auto text = label.getText();
    return text.isNotEmpty() && label.getLookAndFeel().getLabelFont (label).getStringWidthFloat (text) * leastLabelScale > room;
}

namespace
{
/** A chooser's text label that, while its text is cut or squeezed past the look's least scale,
    names the whole text in its tooltip above the box's own (unless that already starts with
    it). The box's tooltip is the one read: the framework copies a label's tooltip into the
    label it makes on a change of look, which would otherwise keep a text no longer shown. */
class ChooserText : public juce::Label
{
public:
    juce::String getTooltip() override
    {
        auto* box = dynamic_cast<juce::ComboBox*> (getParentComponent());
        if (box == nullptr)
            return juce::Label::getTooltip();
        // The box's own string: its getTooltip asks this label.
        const auto tip = box->SettableTooltipClient::getTooltip();
        const auto text = getText();
        if (! ZantuLook::chooserTextCut (*this) || tip == text || tip.startsWith (text + "\n"))
            return tip;
        return tip.isEmpty() ? text : text + "\n" + tip;
    }
};
} // namespace

juce::Label* ZantuMixLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    return new ChooserText();
}

juce::Rectangle<int> ZantuMixLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // The framework's size for the text, measured without any area limit.
    const auto size = LookAndFeel_V2::getTooltipBounds (tipText, {}, { 0, 0, 1 << 20, 1 << 20 });
    const auto tw = size.getWidth();
    const auto th = size.getHeight();

    const auto clampInto = [] (int v, int start, int length, int extent)
    {
        if (v < start)
            return start;
        return std::max (start, std::min (v, start + length - extent));
    };
    const auto x = clampInto (screenPos.x - tw / 2, parentArea.getX(), parentArea.getWidth(), tw);
    const auto y = clampInto (screenPos.y - th - tooltipGapAboveMouse, parentArea.getY(), parentArea.getHeight(), th);
    return { x, y, std::min (tw, parentArea.getWidth()), std::min (th, parentArea.getHeight()) };
}

void ZantuMixLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int w, int h, double progress, const juce::String& textToShow)
{
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) std::max (w - 1, 0), (float) std::max (h - 1, 0));
    const auto radius = std::min (0.5f * (float) std::max (h - 1, 0), 4.0f);

    g.setColour (juce::Colour (sectionBg));
    g.fillRoundedRectangle (area, radius);

    const auto barColour = juce::Colour (accentBlue).withAlpha ((juce::uint8) 0xD9);
    const auto barRadius = std::max (radius - 2.0f, 1.0f);
    const auto bh = (float) std::max (h - 5, 0);
    juce::Rectangle<float> bar;
    if (progress >= 0.0 && progress <= 1.0)
    {
        bar = { 2.5f, 2.5f, std::max ((float) (w - 5) * (float) progress, bh), bh };
    }
    else
    {
        // Not a fraction (indeterminate, or not a number): a quarter-width bar sweeps left to right.
        const auto iw = (float) std::max (w - 5, 0);
        double whole = 0.0;
        const auto s = (float) std::modf (sweepClock() * sweepsPerMs, &whole);
        bar = { 2.5f + 0.75f * iw * s, 2.5f, 0.25f * iw, bh };
    }
    // A bar under its text is drawn in a shade the text reads on: the accent's own may leave
    // neither black nor white readable (white on a mid steel blue), and the letters' thin edges
    // show less than their ink, so the text aims well above the rule.
    const juce::Colour track (sectionBg);
    auto barFill = track.overlaidWith (barColour);
    const juce::Colour barGrounds[] { barFill, barFill.interpolatedWith (track, 0.5f) };
    const auto onBarText = readableOnAll (juce::Colour (textBright), barGrounds, bodyTextContrast);
    if (textToShow.isNotEmpty())
    {
        const auto away = colourContrast (juce::Colours::black, onBarText) >= colourContrast (juce::Colours::white, onBarText) ? juce::Colours::black
                                                                                                                               : juce::Colours::white;
        for (int step = 0; step < 40 && colourContrast (onBarText, barFill) < bodyTextContrast + 1.0; ++step)
            barFill = barFill.interpolatedWith (away, 0.025f);
    }
    g.setColour (barFill);
    g.fillRoundedRectangle (bar, barRadius);

    g.setColour (juce::Colour (progressOutline));
    g.drawRoundedRectangle (area, radius, 1.0f);

    if (textToShow.isNotEmpty())
    {
        // The text crosses the bar's edge: each part is drawn in a colour that reads on what lies
        // under it (no one colour reads on both a light accent and a dark track).
        g.setFont (ZantuLook::font (std::min (0.7f * (float) h, 13.0f), "Semibold"));
        const juce::Rectangle<int> textArea (0, 0, std::max (w - 1, 0), std::max (h - 1, 0));
        const auto onBar = bar.getSmallestIntegerContainer();
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (onBar);
            // At a zoom the clip takes in the pixels the bar's edge only partly covers, where the
            // track shows through: the colour reads there too.
            g.setColour (onBarText);
            g.drawText (textToShow, textArea, juce::Justification::centred, true);
        }
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (onBar);
        g.setColour (readableOn (juce::Colour (textBright), track, bodyTextContrast + 1.0));
        g.drawText (textToShow, textArea, juce::Justification::centred, true);
    }
}

void ZantuMixLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto w = header.getWidth();
    const auto h = header.getHeight();
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, 0, w, h);
    if (h <= 0)
        return;

    g.setColour (juce::Colour (separator));
    g.fillRect (0, h - 1, w, 1);

    int x = 0;
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        x += header.getColumnWidth (header.getColumnIdOfIndex (i, true));
        g.fillRect (x - 1, 3, 1, h - 6);
    }
}
