/*
 * Opens, places, resizes and closes the windows of effect editors. openEffectWindow builds the
 * editor, window and content, then adds a constrainer, an opening size, the remembered size and
 * place, and last the owner's callbacks and the fit into the work area. Each window enters itself
 * in the openEffectWindows list, which placeWindowOnScreen reads to step new windows off old ones.
 * Two flags steer resizing: quietResize keeps a window from reporting its size, and
 * programmaticFrameResize switches the scaled constrainer off.
 */
#include "ui/controls/EffectWindow.h"

#include "plugins/HostedPluginEffect.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"

#include <algorithm>
#include <cmath>

bool programmaticFrameResize = false;
bool pluginWindowsOnTop = true;

std::vector<EffectWindow*>& openEffectWindows()
{
    // Holds plain pointers and owns nothing: EffectWindow's constructor adds the window and its
    // destructor takes it out.
    static std::vector<EffectWindow*> windows;
    return windows;
}

namespace
{
constexpr int anchorGap = 8;
// The reach is one less than the step, so a window moved by 28 px no longer counts as covering the
// one it was moved off.
constexpr int cascadeStep = 28;
constexpr int cascadeReach = 27;
constexpr int cascadeRounds = 24;
constexpr double minScale = 0.6, maxScale = 2.4, openScaleLimit = 1.28;
constexpr int openHeightMargin = 40;

int roundHalfAway (double v)
{
    return (int) std::lround (v);
}

// What a window needs beyond its content. Subtracting it turns window sizes into content sizes,
// adding it turns them back.
juce::Point<int> chromeOf (const juce::Component& window, const juce::Component& content)
{
    return { window.getWidth() - content.getWidth(), window.getHeight() - content.getHeight() };
}
} // namespace

//==============================================================================
namespace EffectScreens
{
std::vector<ScreenArea> list() { return WindowHost::current().provider(); }

ScreenArea forRectangle (juce::Rectangle<int> r)
{
    const auto screens = list();
    if (screens.empty())
        return { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 } };
    size_t best = 0;
    juce::int64 bestArea = -1;
    for (size_t i = 0; i < screens.size(); ++i)
    {
        const auto overlap = screens[i].total.getIntersection (r);
        const auto area = (juce::int64) overlap.getWidth() * overlap.getHeight();
        if (area >= bestArea)
        {
            bestArea = area;
            best = i;
        }
    }
    return screens[best];
}

juce::BorderSize<int> frameBorders (const juce::Component& topLevel)
{
    return WindowFrame::bordersOf (topLevel);
}
} // namespace EffectScreens

//==============================================================================
EffectWindow::EffectWindow (const juce::String& title, std::function<void()> closeCallback)
    : juce::DocumentWindow (title, juce::Colour (bodyBg), juce::DocumentWindow::closeButton), onClose (std::move (closeCallback))
{
    setUsingNativeTitleBar (true);
    openEffectWindows().push_back (this);
}

EffectWindow::~EffectWindow()
{
    // The order matters: the window leaves the list before it is half destroyed, the base class
    // drops its raw constrainer pointer before the object is deleted, and the callbacks are
    // emptied before the content goes, so its teardown cannot call the owner.
    auto& windows = openEffectWindows();
    windows.erase (std::remove (windows.begin(), windows.end(), this), windows.end());
    setConstrainer (nullptr);
    constrainer.reset();
    onSizeChanged = nullptr;
    onInsertMenu = nullptr;
    onClose = nullptr;
    clearContentComponent();
}

void EffectWindow::setOwnedConstrainer (std::unique_ptr<juce::ComponentBoundsConstrainer> c)
{
    // Installed before the assignment below deletes the old constrainer, so the base class never
    // points at a deleted one; the raw pointer must also be read before the move empties c.
    setConstrainer (c.get());
    constrainer = std::move (c);
}

BypassFrame* EffectWindow::getFrame() const
{
    return dynamic_cast<BypassFrame*> (getContentComponent());
}

bool EffectWindow::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape closes the window as its close button does: without a window manager there is
    // no close button.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isAnyModifierKeyDown())
    {
        closeButtonPressed();
        return true;
    }
    if (Mods::command (mods) && ! Mods::option (mods))
    {
        const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
        if (code == 'Z')
        {
            if (auto* frame = getFrame())
                frame->stepUndo (Mods::shift (mods));
            // Handled even when a bare editor has no frame, so this key is not forwarded to the
            // main window.
            return true;
        }
        if (code == 'W')
        {
            // onClose must not delete the window on the spot, since this method is still running
            // on it.
            closeButtonPressed();
            return true;
        }
    }
    return WindowHost::current().windowKeyForwarder (key);
}

void EffectWindow::resized()
{
    juce::DocumentWindow::resized();
    if (! quietResize && onSizeChanged && getWidth() > 0 && getHeight() > 0)
        onSizeChanged (getWidth(), getHeight());
}

void EffectWindow::fitIntoWorkAreaWhenFramed()
{
    frameWatch.start ([this]
                      { return this; },
                      [this]
                      { fitIntoWorkArea(); });
}

void EffectWindow::fitIntoWorkArea()
{
    // The native frame lies outside getBounds, so its borders come off the user area first: 1080
    // px of height with a 30 px title bar leave 1050 for the window.
    const auto borders = EffectScreens::frameBorders (*this);
    const auto area = borders.subtractedFrom (EffectScreens::forRectangle (getScreenBounds()).user);
    const auto bounds = getBounds();
    if (area.isEmpty() || area.contains (bounds))
        return;
    int w = bounds.getWidth(), h = bounds.getHeight();
    auto* frame = getFrame();
    if (frame != nullptr && frame->isBuiltInEditor() && frame->naturalWidth > 0 && frame->naturalHeight > 0
        && (w > area.getWidth() || h > area.getHeight()))
    {
        const auto chrome = chromeOf (*this, *frame);
        const int w0 = frame->naturalWidth, h0 = frame->naturalHeight, bar = BypassFrame::barHeight;
        // The current width is one of the limits, so fitting never widens the window. For an 800 x
        // 400 editor with no chrome and a 30 px bar, a 1000 x 530 window in a 900 x 600 area has
        // the limits 1.25, 1.125 and 1.425; s = 1.125 gives 900 x 480.
        const double s = std::min ({ (double) (w - chrome.x) / w0, (double) (area.getWidth() - chrome.x) / w0,
                                     (double) (area.getHeight() - chrome.y - bar) / h0 });
        w = chrome.x + roundHalfAway (w0 * s);
        h = chrome.y + roundHalfAway (h0 * s) + bar;
    }
    // Covers windows that are not scaled above, and a pixel gained by rounding. The area is not
    // empty here, so the bounds are in the order std::clamp demands.
    w = std::clamp (w, 0, area.getWidth());
    h = std::clamp (h, 0, area.getHeight());
    const int x = juce::jlimit (area.getX(), area.getX() + std::max (0, area.getWidth() - w), bounds.getX());
    const int y = juce::jlimit (area.getY(), area.getY() + std::max (0, area.getHeight() - h), bounds.getY());
    const bool wasDefault = bounds.getWidth() == defaultWidth && bounds.getHeight() == defaultHeight;
    // Both flags are restored, not cleared, so a call made during another quiet step leaves that
    // step's setting alone. While they are set, the fitted size is not reported and the scaled
    // constrainer does not alter it.
    const bool oldQuiet = quietResize, oldProgrammatic = programmaticFrameResize;
    quietResize = true;
    programmaticFrameResize = true;
    setBounds (x, y, w, h);
    programmaticFrameResize = oldProgrammatic;
    quietResize = oldQuiet;
    // The size it opened at did not fit: the fitted one is what Reset returns to.
    if (wasDefault)
    {
        defaultWidth = w;
        defaultHeight = h;
    }
}

void EffectWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

//==============================================================================
void placeWindowOnScreen (juce::Component& window, juce::Rectangle<int> anchor, int centreX)
{
    // Without an anchor the window's own bounds choose the display and its present y is the
    // starting point.
    const bool noAnchor = anchor.getWidth() <= 0 || anchor.getHeight() <= 0;
    if (noAnchor)
        anchor = window.getScreenBounds();
    const auto user = EffectScreens::forRectangle (anchor).user;

    // Capped for the arithmetic only; the last setBounds uses the window's full size.
    const int w = std::min (window.getWidth(), user.getWidth());
    const int h = std::min (window.getHeight(), user.getHeight());
    int x = centreX - w / 2;
    int y = window.getY();
    if (! noAnchor)
    {
        // Below is preferred, then above, then the side with more room. With a user area from 0 to
        // 600, an anchor from 250 to 300 and a height of 400, neither fits: 292 px below beat 242
        // above, y becomes 308 and the limit further down pulls it to 200.
        const int below = anchor.getBottom() + anchorGap;
        const int above = anchor.getY() - anchorGap - h;
        const int roomBelow = user.getBottom() - below;
        const int roomAbove = anchor.getY() - anchorGap - user.getY();
        if (below + h <= user.getBottom())
            y = below;
        else if (above >= user.getY())
            y = above;
        else
            y = roomBelow >= roomAbove ? below : above;
    }
    const int maxX = user.getX() + std::max (user.getWidth() - w, 0);
    const int maxY = user.getY() + std::max (user.getHeight() - h, 0);
    x = juce::jlimit (user.getX(), maxX, x);
    y = juce::jlimit (user.getY(), maxY, y);

    // Only the distance between top left corners counts, not overlap. A step off one window may
    // land on another, so each round searches the list again; after the last round the place is
    // taken as it is.
    for (int round = 0; round < cascadeRounds; ++round)
    {
        bool covered = false;
        for (auto* other : openEffectWindows())
        {
            if (other == &window || ! other->isVisible())
                continue;
            if (std::abs (other->getX() - x) <= cascadeReach && std::abs (other->getY() - y) <= cascadeReach)
            {
                covered = true;
                break;
            }
        }
        if (! covered)
            break;
        x += cascadeStep;
        y += cascadeStep;
        if (x + w > user.getRight() || y + h > user.getBottom())
        {
            // Past the right or bottom edge the cascade starts again from the left, shifted by the
            // round: on a 1920 px wide area span is 960, and round 5 gives an offset of 140, or
            // less if the window would not fit there.
            const int span = std::max (cascadeStep, user.getWidth() / 2);
            x = user.getX() + std::min (std::max (user.getWidth() - w, 0), (cascadeStep * round) % span);
            y = juce::jlimit (user.getY(), maxY, y);
        }
    }
    window.setBounds (x, y, window.getWidth(), window.getHeight());
}

//==============================================================================
ScaledFrameConstrainer::ScaledFrameConstrainer (EffectWindow& w) : window (w) {}

void ScaledFrameConstrainer::checkBounds (juce::Rectangle<int>& b, const juce::Rectangle<int>& previous,
                                          const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right)
{
    if (programmaticFrameResize)
        return;
    auto* frame = window.getFrame();
    // Without a positive natural size there is nothing to scale by: the plain limits apply.
    if (frame == nullptr || ! frame->isBuiltInEditor() || frame->naturalWidth <= 0 || frame->naturalHeight <= 0)
    {
        juce::ComponentBoundsConstrainer::checkBounds (b, previous, limits, top, left, bottom, right);
        return;
    }

    const auto chrome = chromeOf (window, *frame);
    const int w0 = frame->naturalWidth, h0 = frame->naturalHeight, bar = BypassFrame::barHeight;
    // Set anew on each check, from the present chrome and natural size. The scale limits apply to
    // the editor alone; chrome and bar are added unscaled.
    setSizeLimits (chrome.x + (int) (minScale * w0), chrome.y + (int) (minScale * h0) + bar, chrome.x + (int) (maxScale * w0),
                   chrome.y + (int) (maxScale * h0) + bar);
    juce::ComponentBoundsConstrainer::checkBounds (b, previous, limits, top, left, bottom, right);

    // One scale serves both sides. A drag of only the top or bottom edge takes it from the height,
    // everything else, corners included, from the width. For an 800 x 400 editor with no chrome
    // and a 30 px bar, a width of 1000 gives t = 1.25 and a window of 1000 x 530.
    const bool fromHeight = (top || bottom) && ! (left || right);
    const double t = fromHeight ? (double) (b.getHeight() - chrome.y - bar) / h0 : (double) (b.getWidth() - chrome.x) / w0;
    const int wn = chrome.x + roundHalfAway (w0 * t);
    const int hn = chrome.y + roundHalfAway (h0 * t) + bar;

    if (! fromHeight)
    {
        // A height that is nearly right, or larger by no more than the native borders, is left
        // alone: with hn = 530 and borders of 30 in all, 528 to 562 passes.
        const auto borders = EffectScreens::frameBorders (*window.getTopLevelComponent());
        if (std::abs (b.getWidth() - wn) <= 2 && b.getHeight() >= hn - 2
            && b.getHeight() <= hn + borders.getTop() + borders.getBottom() + 2)
            return;
    }
    // Keeps the right edge in place and must come before setWidth, as it reads the old width: x =
    // 100 with 900 px corrected to 800 gives x = 200. The top edge works the same way.
    if (left)
        b.setX (b.getX() + b.getWidth() - wn);
    b.setWidth (std::max (wn, 0));
    if (top)
        b.setY (b.getY() + b.getHeight() - hn);
    b.setHeight (std::max (hn, 0));
}

PluginFrameConstrainer::PluginFrameConstrainer (juce::Component& pluginEditor, EffectWindow& w) : editor (&pluginEditor), window (w) {}

void PluginFrameConstrainer::checkBounds (juce::Rectangle<int>& b, const juce::Rectangle<int>& previous,
                                          const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right)
{
    // Null once the plug-in's editor is deleted; the plain limits then apply, as for an editor
    // without a constrainer.
    auto* pluginEditor = dynamic_cast<juce::AudioProcessorEditor*> (editor.getComponent());
    auto* own = pluginEditor != nullptr ? pluginEditor->getConstrainer() : nullptr;
    if (own == nullptr)
    {
        juce::ComponentBoundsConstrainer::checkBounds (b, previous, limits, top, left, bottom, right);
        return;
    }
    const auto chrome = chromeOf (window, *editor);
    // The plug-in's constrainer thinks in editor sizes, so the chrome comes off first. Sizes below
    // 2 become 1, so it is never asked about an empty or negative one.
    auto asEditor = [chrome] (juce::Rectangle<int> r)
    {
        const int w = r.getWidth() - chrome.x, h = r.getHeight() - chrome.y;
        r.setSize (w < 2 ? 1 : w, h < 2 ? 1 : h);
        return r;
    };
    auto e = asEditor (b);
    const auto p = asEditor (previous);
    own->checkBounds (e, p, limits, top, left, bottom, right);
    // Only the size of the answer is used. With 20 x 60 of chrome, a window dragged to 920 x 760
    // asks about 900 x 700, and an answer of 900 x 675 makes it 920 x 735.
    const int wn = std::max (chrome.x + e.getWidth(), 0), hn = std::max (chrome.y + e.getHeight(), 0);
    if (left)
        b.setX (b.getX() + b.getWidth() - wn);
    if (top)
        b.setY (b.getY() + b.getHeight() - hn);
    b.setSize (wn, hn);
}

//==============================================================================
std::unique_ptr<EffectWindow> openEffectWindow (InsertEffect& effect, const EffectWindowSetup& setup)
{
    auto editor = createEffectEditor (effect);
    if (editor == nullptr)
        editor = makeFallbackEditor (effect);
    auto* hosted = dynamic_cast<HostedPluginEffect*> (&effect);

    auto window = std::make_unique<EffectWindow> (setup.title, setup.onClose);
    const bool framed = setup.isBypassed != nullptr && setup.setBypassed != nullptr;
    BypassFrame* frame = nullptr;
    if (framed)
    {
        // The window takes ownership of the raw pointer; frame stays valid here because the window
        // keeps its content.
        frame = new BypassFrame (std::move (editor), &effect, setup.isBypassed, setup.setBypassed);
        window->setContentOwned (frame, true);
    }
    else
        window->setContentOwned (editor.release(), true);

    // The size stays fixed unless one of the cases below installs a constrainer.
    window->setResizable (false, false);
    window->setAlwaysOnTop (pluginWindowsOnTop);

    if (frame != nullptr && frame->isBuiltInEditor())
    {
        window->setOwnedConstrainer (std::make_unique<ScaledFrameConstrainer> (*window));
        window->setResizable (true, true);
    }
    else if (hosted != nullptr && hosted->instance != nullptr)
    {
        if (auto* pluginEditor = hosted->instance->getActiveEditor(); pluginEditor != nullptr && pluginEditor->isResizable())
        {
            window->setOwnedConstrainer (std::make_unique<PluginFrameConstrainer> (*pluginEditor, *window));
            window->setResizable (true, false);
        }
    }

    auto mainArea = setup.mainWindowBounds;
    if (mainArea.isEmpty())
    {
        const auto screens = EffectScreens::list();
        mainArea = screens.empty() ? juce::Rectangle<int> (0, 0, 1920, 1080) : screens.front().user;
    }
    const auto user = EffectScreens::forRectangle (mainArea).user;

    if (frame != nullptr && frame->isBuiltInEditor() && frame->naturalWidth > 0 && frame->naturalHeight > 0)
    {
        const auto chrome = chromeOf (*window, *frame);
        const int w0 = frame->naturalWidth, h0 = frame->naturalHeight;
        // The smallest of three limits. On a 1920 x 1080 area with no chrome and a 30 px bar, an
        // 800 x 500 editor could grow to 2.02 by height, so 1.28 decides and the window is 1024 x
        // 670.
        double s = std::min ({ (double) (user.getWidth() - chrome.x) / w0, openScaleLimit,
                               (double) (user.getHeight() - chrome.y - BypassFrame::barHeight - openHeightMargin) / h0 });
        // The lower limit wins over the screen; what then does not fit is cut from the window's
        // size further down.
        s = std::max (s, minScale);
        int width = chrome.x + roundHalfAway (w0 * s);
        // Below its natural size an editor is shown at natural size in a scrolling frame (the
        // height decided that): the window is then as wide as the editor and its vertical bar,
        // as far as the screen allows, so an editor that fits across never scrolls sideways.
        if (s < 1.0)
            width = std::min (chrome.x + w0 + window->getLookAndFeel().getDefaultScrollbarWidth(), user.getWidth());
        programmaticFrameResize = true;
        window->setSize (width, chrome.y + roundHalfAway (h0 * s) + BypassFrame::barHeight);
        programmaticFrameResize = false;
    }

    const int w = std::min (window->getWidth(), user.getWidth()), h = std::min (window->getHeight(), user.getHeight());
    const int x = juce::jlimit (user.getX(), user.getX() + std::max (0, user.getWidth() - w), mainArea.getCentreX() - w / 2);
    const int y = juce::jlimit (user.getY(), user.getY() + std::max (0, user.getHeight() - h), mainArea.getCentreY() - h / 2);
    window->setBounds (x, y, w, h);
    window->setVisible (true);
    window->toFront (true);

    // Taken before the remembered size is applied, so the default is the size worked out for this
    // screen.
    window->defaultWidth = window->getWidth();
    window->defaultHeight = window->getHeight();
    window->quietResize = false;

    if (setup.rememberedSize.x > 0 && setup.rememberedSize.y > 0)
    {
        window->quietResize = true;
        auto bounds = window->getBounds().withSize (setup.rememberedSize.x, setup.rememberedSize.y);
        // Checked as if the bottom right corner had been dragged: for a built-in editor the width
        // decides and the height follows, even if the stored pair has another aspect.
        if (window->constrainer != nullptr)
            window->constrainer->checkBounds (bounds, window->getBounds(), user, false, false, true, true);
        window->setBounds (bounds);
        window->quietResize = false;
    }
    if (setup.hasRememberedPosition)
        window->setTopLeftPosition (setup.rememberedPosition);
    else if (setup.placeAtAnchor)
        placeWindowOnScreen (*window, setup.anchor, setup.centreX);

    // Set only now, so the sizes used while opening never reach the owner.
    window->onInsertMenu = setup.onInsertMenu;
    window->onSizeChanged = setup.onSizeChanged;
    // Fits at once with the borders known so far; the watch repeats it later, which changes
    // nothing if the window already fits.
    window->fitIntoWorkArea();
    window->fitIntoWorkAreaWhenFramed();
    return window;
}
