/*
 * Runs one window with two interchangeable contents: a panel drawn at a variable scale, and a
 * listing laid out at the window's own size. Scale changes come from setScale(), which sizes the
 * window, or from a dragged edge, which Constrainer turns into proportional bounds; resized() then
 * reports the drawn scale to the owner. listMode switches this scaling off in resized() and
 * Constrainer, and applyingScale marks sizes that setScale() itself sets. The window's members own
 * both contents and lend them to JUCE, so a content is detached before it is destroyed.
 */
#include "pads/ui/PadWindow.h"

#include "platform/A11y.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float hostMinScale = 0.25f, hostMaxScale = 4.0f;
constexpr float constructionTolerance = 0.01f;

float clampScale (float s)
{
    // NaN and infinities become 1; limiting by comparison alone would let NaN through.
    return std::isfinite (s) ? juce::jlimit (PadWindow::minScale, PadWindow::maxScale, s) : 1.0f;
}
} // namespace

std::vector<PadWindow*>& padWindowRegistry()
{
    static std::vector<PadWindow*> windows;
    return windows;
}

//==================================================================================================
ScalingHost::ScalingHost (std::unique_ptr<juce::Component> child) : content (std::move (child))
{
    if (content != nullptr)
        addAndMakeVisible (*content);
}

void ScalingHost::resized()
{
    if (content == nullptr || baseWidth <= 0 || baseHeight <= 0)
        return;
    // The smaller ratio lets the whole child fit: a 400 x 200 child in a 600 x 400 host gets 1.5,
    // not 2. The child keeps its base size and only its transform changes, so its own layout does
    // not depend on the scale.
    const float s = juce::jlimit (hostMinScale, hostMaxScale,
                                  std::min ((float) getWidth() / (float) baseWidth, (float) getHeight() / (float) baseHeight));
    content->setTransform (juce::AffineTransform::scale (s));
    content->setBounds (0, 0, baseWidth, baseHeight);
}

//==================================================================================================
void PadWindow::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                          const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right)
{
    if (window == nullptr || window->host == nullptr || window->getContentComponent() == nullptr)
        return;
    if (window->listMode)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, top, left, bottom, right);
        return;
    }
    const auto& host = *window->host;
    if (host.baseWidth <= 0 || host.baseHeight <= 0)
        return;
    auto* content = window->getContentComponent();
    const int cw = std::max (0, previous.getWidth() - content->getWidth());
    const int ch = std::max (0, previous.getHeight() - content->getHeight());
    // A side edge or corner goes by width, and so does a resize with no edge given; only a plain
    // top or bottom drag goes by height. With a 400 x 300 base and no extra borders, dragging the
    // right edge to 600 gives scale 1.5 and a height of 450.
    const bool byWidth = left || right || ! (top || bottom);
    const float s = clampScale (byWidth ? (float) (bounds.getWidth() - cw) / (float) host.baseWidth
                                        : (float) (bounds.getHeight() - ch) / (float) host.baseHeight);
    const int w = juce::roundToInt ((float) host.baseWidth * s) + cw;
    const int h = juce::roundToInt ((float) host.baseHeight * s) + ch;
    // The edge opposite the dragged one stays put, so a drag on the left or top moves the origin
    // by the change in size.
    const int x = left ? previous.getRight() - w : previous.getX();
    const int y = top ? previous.getBottom() - h : previous.getY();
    bounds = { x, y, w, h };
}

//==================================================================================================
PadWindow::PadWindow (SamplePads& k, std::function<void()> pin, std::function<void (float)> scaleChanged, float startScale)
    : juce::DocumentWindow (tr ("Sample Pads"), juce::Colour (bodyBg), juce::DocumentWindow::closeButton),
      kit (k),
      pinToMixer (std::move (pin)),
      onScaleChanged (std::move (scaleChanged)),
      listDisplays ([]
                    { return juce::Desktop::getInstance().getDisplays().displays; })
{
    auto newPanel = std::make_unique<PadPanel> (kit);
    newPanel->onPinToMixer = pinToMixer;
    auto* p = newPanel.get();
    host = std::make_unique<ScalingHost> (std::move (newPanel));
    host->baseWidth = p->getWidth();
    host->baseHeight = p->getHeight();
    host->setSize (host->baseWidth, host->baseHeight);

    p->onResetWindow = [this]
    { setScale (1.0f); };
    p->onPanelResized = [this]
    {
        if (host == nullptr || host->content == nullptr)
            return;
        // Only the base height follows the panel. The requested scale is applied to it now and
        // once more from the message queue, where the SafePointer covers a window deleted in the
        // meantime.
        host->baseHeight = host->content->getHeight();
        setScale (scale);
        juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PadWindow> (this)]
                                         {
                                             if (weak != nullptr && weak->host != nullptr)
                                                 weak->setScale (weak->scale); });
    };
    p->onShowListing = [this]
    { setListMode (true); };

    constrainer.window = this;
    setUsingNativeTitleBar (true);
    setContentNonOwned (host.get(), true);
    setConstrainer (&constrainer);
    setResizable (true, false);
    setAlwaysOnTop (true);

    padWindowRegistry().push_back (this);

    // A start scale within 0.01 of 1 needs no resize. NaN fails the first comparison, so the
    // second test sends it to setScale(), which turns it into 1.
    if (std::abs (startScale - 1.0f) > constructionTolerance || ! std::isfinite (startScale))
        setScale (startScale);
}

PadWindow::~PadWindow()
{
    // Members are destroyed before the JUCE base class, which still points at the constrainer and
    // the content, so both are detached first.
    constrainer.window = nullptr;
    setConstrainer (nullptr);
    clearContentComponent();
    auto& registry = padWindowRegistry();
    registry.erase (std::remove (registry.begin(), registry.end(), this), registry.end());
}

PadPanel* PadWindow::panel() const
{
    // This also finds the panel in listing mode, as host keeps it alive while the listing is
    // shown.
    return host != nullptr ? dynamic_cast<PadPanel*> (host->content.get()) : nullptr;
}

float PadWindow::fittedScale (float s, juce::Rectangle<int> user, juce::BorderSize<int> frame, int chrome, int baseWidth, int baseHeight)
{
    if (baseWidth <= 0 || baseHeight <= 0)
        return s;
    // For s = 2, an 800 x 600 base, a 1920 x 1080 area and a frame of 30 above and 10 below, with
    // no chrome, the limits are 2.4 and 1.73, so 1.73 is used. minScale overrides both, even if
    // the window then does not fit.
    const float byWidth = (float) (user.getWidth() - frame.getLeftAndRight()) / (float) baseWidth;
    const float byHeight = (float) (user.getHeight() - frame.getTopAndBottom() - chrome) / (float) baseHeight;
    return std::max (minScale, std::min ({ s, byWidth, byHeight }));
}

int PadWindow::fittedY (juce::Rectangle<int> window, juce::Rectangle<int> user, juce::BorderSize<int> frame)
{
    if (window.getBottom() + frame.getBottom() <= user.getBottom())
        return window.getY();
    // With an area from y 0 to 1080, borders of 30 and 10 and a window 500 high at y 600, the
    // result is 570. For a window 1100 high the top limit wins and gives 30.
    return std::max (user.getY() + frame.getTop(), user.getBottom() - window.getHeight() - frame.getBottom());
}

int PadWindow::displayIndexFor (juce::Rectangle<int> area, const juce::Array<juce::Displays::Display>& displays)
{
    int best = -1;
    long long bestArea = 0;
    for (int i = 0; i < displays.size(); ++i)
    {
        const auto overlap = displays.getReference (i).totalArea.getIntersection (area);
        const long long size = (long long) overlap.getWidth() * overlap.getHeight();
        // bestArea starts at 0 and ties are accepted, so the size > 0 test is what keeps a display
        // without overlap from being chosen.
        if (size > 0 && size >= bestArea)
        {
            best = i;
            bestArea = size;
        }
    }
    return best;
}

void PadWindow::setScale (float s)
{
    if (host == nullptr || getContentComponent() == nullptr)
        return;
    // scale keeps the clamped request even where the display allows less: asked for 2 and fitted
    // to 1.73, the window is drawn at 1.73 but scale stays 2, so applying it again on a larger
    // display can reach 2.
    scale = clampScale (s);
    const int chrome = getHeight() - getContentComponent()->getHeight();
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto border = peer->getFrameSizeIfPresent())
            frame = *border;

    float used = scale;
    juce::Rectangle<int> user;
    bool fitted = false;
    if (isOnDesktop() && listDisplays)
    {
        const auto all = listDisplays();
        if (const int index = displayIndexFor (getScreenBounds(), all); index >= 0)
        {
            user = all.getReference (index).userArea;
            used = fittedScale (scale, user, frame, chrome, host->baseWidth, host->baseHeight);
            fitted = true;
        }
    }

    // setBounds() can call resized() at once; the flag stops it from replacing the requested scale
    // with the fitted one. The old value is put back rather than false, so a nested call leaves
    // the outer call's flag set.
    const bool was = applyingScale;
    applyingScale = true;
    setBounds (getX(), getY(), juce::roundToInt ((float) host->baseWidth * used), juce::roundToInt ((float) host->baseHeight * used) + chrome);
    if (fitted && isOnDesktop())
    {
        const int y = fittedY (getBounds(), user, frame);
        if (y != getY())
            setTopLeftPosition (getX(), y);
    }
    applyingScale = was;
}

void PadWindow::resized()
{
    juce::DocumentWindow::resized();
    if (host == nullptr || listMode)
        return;
    const bool usable = host->baseWidth > 0 && host->baseHeight > 0;
    if (! applyingScale)
        scale = usable ? std::min ((float) host->getWidth() / (float) host->baseWidth, (float) host->getHeight() / (float) host->baseHeight) : 1.0f;
    if (onScaleChanged)
        onScaleChanged (host->baseWidth > 0 ? (float) host->getWidth() / (float) host->baseWidth : 1.0f);
}

void PadWindow::setListMode (bool on)
{
    if (listMode == on)
        return;
    // The mode changes before any content is swapped, so a resized() set off by the steps below
    // already follows the new mode.
    listMode = on;
    const auto corner = getPosition();
    if (on)
    {
        gridBounds = getBounds();
        juce::Component::SafePointer<PadWindow> safe (this);
        // Leaving the mode destroys the listing, so its callbacks post the switch instead of
        // deleting their caller while it runs.
        listing = std::make_unique<PadDock> (
            kit,
            [this, safe]
            {
                if (pinToMixer)
                    pinToMixer();
                juce::MessageManager::callAsync ([safe]
                                                 {
                                                     if (safe != nullptr)
                                                         safe->setListMode (false); });
            },
            [safe]
            {
                juce::MessageManager::callAsync ([safe]
                                                 {
                                                     if (safe != nullptr)
                                                         safe->setListMode (false); });
            },
            [safe]
            {
                if (safe != nullptr)
                    safe->setVisible (false);
            });
        if (auto* p = panel())
            listing->takeFiles = p->takeFiles;
        listing->setInWindow (true);
        clearContentComponent();
        setContentNonOwned (listing.get(), false);
        constrainer.setMinimumSize (listingMinWidth, listingMinHeight);
        constrainer.setMaximumSize (std::max (constrainer.getMaximumWidth(), listingMinWidth),
                                    std::max (constrainer.getMaximumHeight(), listingMinHeight));
        // The listing comes back at its last size but at least 260 x 360; one dragged down to 240
        // x 280 thus reopens larger.
        setSize (std::max (listingReturnWidth, listingWidth), std::max (listingReturnHeight, listingHeight));
        A11y::announce (tr ("Sample Pads: listing"), A11y::defaultPriority);
    }
    else
    {
        if (listing != nullptr)
        {
            listingWidth = getWidth();
            listingHeight = getHeight();
        }
        // The window holds a bare pointer to the listing, so it must let go before reset().
        clearContentComponent();
        listing.reset();
        setContentNonOwned (host.get(), false);
        setSize (gridBounds.getWidth(), gridBounds.getHeight());
        A11y::announce (tr ("Sample Pads: grid"), A11y::defaultPriority);
    }
    setTopLeftPosition (corner);
}

bool PadWindow::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    const int code = key.getKeyCode();
    if (code == 'W' || code == 'w')
    {
        closeButtonPressed();
        return true;
    }
    if ((code == 'Z' || code == 'z') && WindowHost::isInstalled())
    {
        WindowHost::current().mixerUndoHook (mods.isShiftDown());
        return true;
    }
    return false;
}

void PadWindow::closeButtonPressed()
{
    setVisible (false);
}

juce::Point<int> PadWindow::placedClearOf (juce::Rectangle<int> bounds, juce::BorderSize<int> frame, juce::Rectangle<int> clear)
{
    if (clear.isEmpty() || ! frame.addedTo (bounds).intersects (clear))
        return bounds.getPosition();
    // Only y changes. With the clear area ending at 60 and a top border of 30, an overlapping
    // window goes to y 90, its border starting at 60.
    return { bounds.getX(), clear.getBottom() + frame.getTop() };
}

void PadWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    if (! isOnDesktop())
        return;
    if (! isVisible())
    {
        hiddenBounds = getBounds();
        return;
    }
    auto bounds = hiddenBounds.isEmpty() ? getBounds() : hiddenBounds;
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto border = peer->getFrameSizeIfPresent())
            frame = *border;
    if (keepClearOf)
        bounds.setPosition (placedClearOf (bounds, frame, keepClearOf()));
    if (bounds != getBounds())
        setBounds (bounds);
}
