// The editor window of an insert slot and the key sources it offers.
//
// The editor window belongs to the strip's insert section; its callbacks reach the strip only
// through a SafePointer, and the close button deletes it one message loop
// turn later, never inside its own handler. A window opened for a slot whose
// previous effect's editor closed moments ago takes that one's place.
// Message thread.

#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "plugins/PluginHost.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/EffectWindow.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/sections/InsertsSection.h"

#include <cmath>

std::function<juce::uint32()> InsertsSection::editorClock = []
{ return juce::Time::getMillisecondCounter(); };

std::vector<KeyOption> InsertsSection::keyOptionsForSlot (int n) const
{
    std::vector<KeyOption> options { { 0, "Internal", true } };
    auto available = [this, n] (int code)
    { return ! host.wouldCreateLoop (0, -1, 0, n, code); };
    // The sources are the mixer's other Audio, Instrument and Aux channels that carry audio: a
    // VCA or folder head is an Aux channel with no signal of its own.
    if (auto* mixer = host.thisStrip().place.mixer)
        for (const auto& c : mixer->all())
            if (c.get() != &channel() && c->identity().type >= ChannelStrip::Audio && c->identity().type <= ChannelStrip::Aux && ! c->links().vcaHead)
            {
                const int code = channelCode (c->identity().type, c->identity().index);
                options.push_back ({ code, c->identity().name, available (code) });
            }

    // The Sum bus the key source names now: the list reaches it (up to bus 256).
    int current = 0;
    if (n >= 0 && n < 4)
        if (auto* effect = channel().effects()[(size_t) n].get(); effect != nullptr && effect->keyParamIndex() >= 0)
        {
            const float v = effect->getParam (effect->keyParamIndex());
            if (std::isfinite (v) && v > 5000.0f && v < 1.0e6f)
                current = (int) std::lround (v) - 5000;
        }
    const int count = current >= 5 && current <= 256 ? current : 4;
    for (int k = 1; k <= count; ++k)
        options.push_back ({ 5000 + k, busDisplayName (k), available (5000 + k) });
    for (const int bus : routeIdList (current))
        options.push_back ({ 5000 + bus, busDisplayName (bus), available (5000 + bus) });
    return options;
}

namespace
{
/** Fits a window's bounds into a user area: no larger than it, and inside it. */
juce::Rectangle<int> fitInto (juce::Rectangle<int> b, juce::Rectangle<int> user)
{
    const int w = std::min (b.getWidth(), user.getWidth()), h = std::min (b.getHeight(), user.getHeight());
    const int x = juce::jlimit (user.getX(), user.getX() + std::max (0, user.getWidth() - w), b.getX());
    const int y = juce::jlimit (user.getY(), user.getY() + std::max (0, user.getHeight() - h), b.getY());
    return { x, y, w, h };
}

/** The user area of the display that holds a point, else of the one whose centre is nearest. */
juce::Rectangle<int> userAreaAround (juce::Point<int> p)
{
    const auto screens = EffectScreens::list();
    if (screens.empty())
        return { 0, 0, 1920, 1080 };
    for (const auto& screen : screens)
        if (screen.total.contains (p))
            return screen.user;
    size_t best = 0;
    double bestDistance = -1.0;
    for (size_t i = 0; i < screens.size(); ++i)
    {
        const double d = screens[i].total.getCentre().getDistanceFrom (p);
        if (bestDistance < 0.0 || d <= bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return screens[best].user;
}
} // namespace

bool InsertsSection::openInsertEditor (int n)
{
    if (n < 0 || n >= 4)
        return false;
    const auto k = (size_t) n;
    auto* effect = channel().effects()[k].get();
    if (effect == nullptr)
        return false;
    if (auto* open = insertWindows[k].get())
    {
        open->toFront (true);
        return true;
    }

    juce::Component::SafePointer<ChannelStrip> self (&host.thisStrip());
    // The editor's key-source chooser asks these; they outlive the window and find the strip gone.
    effect->keyOptions = [self, n]
    {
        auto* s = self.getComponent();
        return s != nullptr ? StripInternals::of (*s).insertsSection.keyOptionsForSlot (n) : std::vector<KeyOption> { { 0, "Internal", true } };
    };
    effect->keyLabel = [self] (int code)
    {
        auto* s = self.getComponent();
        return s != nullptr ? keySourceName (*s, code) : juce::String();
    };

    EffectWindowSetup setup;
    setup.title = channel().identity().name + " - " + effect->name();
    setup.onClose = [self, n]
    {
        juce::MessageManager::callAsync (
            [self, n]
            {
                if (auto* s = self.getComponent())
                    StripInternals::of (*s).insertsSection.closeInsertEditor (n);
            });
    };
    setup.isBypassed = [self, n]
    {
        auto* s = self.getComponent();
        return s != nullptr && s->channel().insertSlotBypassed (n);
    };
    setup.setBypassed = [self, n] (bool b)
    {
        if (auto* s = self.getComponent())
            StripInternals::of (*s).insertsSection.setInsertBypass (n, b);
    };
    auto& stripComponent = host.controlsParent();
    auto* top = stripComponent.getTopLevelComponent();
    const bool showing = top != nullptr && stripComponent.isShowing();
    if (showing)
        setup.mainWindowBounds = top->getScreenBounds();
    setup.onInsertMenu = [self, n] (juce::Component* button)
    {
        if (auto* s = self.getComponent())
            StripInternals::of (*s).insertMenus.showInsertMenuFrom (n, button);
    };
    setup.onSizeChanged = [self, n] (int width, int height)
    {
        if (auto* s = self.getComponent())
            s->channel().editExtras ([n, width, height] (ChannelModel::Extras& x)
                                     {
                                        if (n >= 0 && n < (int) x.editorSizes.size())
                                            x.editorSizes[(size_t) n] = { width, height }; });
    };

    auto window = openEffectWindow (*effect, setup);
    auto& w = *window;
    insertWindows[k] = std::move (window);
    insertBoxes[k].getProperties().set ("fxOpen", true);
    insertBoxes[k].repaint();

    // The remembered size, when it is at least 85 % of the natural one.
    if (const auto [rw, rh] = insertEditorSize ((int) k); rw > 0 && rh > 0)
    {
        int nw = w.defaultWidth, nh = w.defaultHeight;
        auto* frame = w.getFrame();
        if (frame != nullptr && frame->isBuiltInEditor() && frame->naturalWidth > 0 && frame->naturalHeight > 0)
        {
            nw = frame->naturalWidth + (w.getWidth() - frame->getWidth());
            nh = frame->naturalHeight + (w.getHeight() - frame->getHeight()) + BypassFrame::barHeight;
        }
        if (nw < 1 || nh < 1 || (rw >= nw * 85 / 100 && rh >= nh * 85 / 100))
        {
            const juce::ScopedValueSetter<bool> quiet (w.quietResize, true);
            const auto old = w.getBounds();
            auto bounds = juce::Rectangle<int> (old.getX() + old.getWidth() / 2 - rw / 2, old.getY() + old.getHeight() / 2 - rh / 2, rw, rh);
            if (w.constrainer != nullptr)
                w.constrainer->checkBounds (bounds, old, EffectScreens::forRectangle (old).user, false, false, true, true);
            w.setBounds (fitInto (bounds, EffectScreens::forRectangle (bounds).user));
        }
    }

    // Where the editor of the slot's previous effect was, when it closed moments ago; else at
    // the strip's inserts.
    const auto until = std::exchange (editorPositionUntil[k], 0u);
    if (until != 0 && InsertsSection::editorClock() < until)
    {
        const auto p = editorPositions[k];
        w.setBounds (fitInto (w.getBounds().withPosition (p), userAreaAround (p)));
    }
    else if (showing)
    {
        const auto main = top->getScreenBounds();
        const auto inserts = insertViewport.getScreenBounds();
        placeWindowOnScreen (w, { main.getX(), inserts.getY(), main.getWidth(), inserts.getHeight() }, stripComponent.getScreenX() + stripComponent.getWidth() / 2);
    }
    return true;
}

void InsertsSection::closeInsertEditor (int n)
{
    if (n < 0 || n >= 4)
        return;
    insertWindows[(size_t) n].reset();
    insertBoxes[(size_t) n].getProperties().set ("fxOpen", false);
    insertBoxes[(size_t) n].repaint();
}
