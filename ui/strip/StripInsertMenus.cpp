// The effect menu of an insert slot and the slot's editor window.
//
// A slot's item list is built the first time its chooser opens and rebuilt
// only when the selection differs from the one it was built for (so ticks
// follow it) or when the known plug-ins change. The built-in effects form a
// menu of their own, which the plug-in host places inside its part of the
// list. The editor window belongs to the strip; its callbacks reach the strip
// only through a SafePointer, and the close button deletes it one message
// loop turn later, never inside its own handler. Message thread.

#include "effects/registry/EffectRegistry.h"
#include "plugins/PluginHost.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/EffectWindow.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

namespace
{
constexpr int firstHostedCode = 0x40000000;
constexpr int searchDefault = 0x3FFFFF04;
constexpr int channelStripCode = 42;
constexpr int fxChainCode = 37;

/** The built-in effects of the insert menu, in menu order (type code, English name). */
constexpr std::pair<int, const char*> builtInEffects[] = {
    { 3, "EQ" },
    { 33, "EQ 32" },
    { 2, "Gate" },
    { 16, "Expander" },
    { 10, "Compander" },
    { 4, "Compressor" },
    { 47, "Opto Comp" },
    { 48, "FET Comp" },
    { 44, "Vizera Div-a" },
    { 28, "Multiband Compressor" },
    { 29, "Ducking" },
    { 30, "Voice Denoise" },
    { 11, "De-esser" },
    { 9, "Limiter" },
    { 49, "Utility" },
    { 60, "Sample Delay" },
    { 72, "Console EQ" },
    { 73, "Plate Reverb" },
    { 121, "Studio Preamp" },
    { 74, "Bass Contour" },
    { 81, "Digital Hall" },
    { 79, "Sibilance Control" },
    { 66, "Auto Wah" },
    { 67, "Bitcrusher" },
    { 106, "Halo" },
    { 80, "Dimension Chorus" },
    { 68, "Sub Booster" },
    { 69, "Megaphone" },
    { 51, "Hum Remover" },
    { 52, "Loudness Target" },
    { 54, "Feedback Killer" },
    { 55, "Voice Changer" },
    { 56, "Pitch Corrector" },
    { 53, "De-plosive + De-click" },
    { 57, "Passive EQ" },
    { 58, "Tape Machine" },
    { 59, "Tube Comp" },
    { 7, "Chorus" },
    { 21, "Phaser" },
    { 22, "Flanger" },
    { 23, "Distortion" },
    { 24, "Saturator" },
    { 25, "Analog Warmer" },
    { 17, "Harmonizer" },
    { 32, "Transposer" },
    { 6, "Delay" },
    { 18, "Auto Pan" },
    { 26, "Tremolo" },
    { 20, "Env Shaper" },
    { 5, "Reverb" },
    { 38, "Gate Reverb" },
    { 39, "Non-Lin Reverb" },
    { 40, "Vocal Reverb" },
    { 41, "Studio Vocal Reverb" },
    { 12, "Tempo Detector" },
    { 13, "Meter" },
    { 43, "VU Meter" },
    { 45, "Vinyl Noise" },
    { 46, "Tape Stop" },
    { 14, "Spectrum" },
    { 31, "Output Router" },
    { 27, "Test Tone" },
    { 114, "Vazad Ozovi" },
    { 115, "Meter Suite" },
    { 116, "DJ FX" },
};

/** The host's search rows of the built-in effects: the two multi-effects, then the list. */
std::vector<PluginSearch::Entry> builtInSearchRows()
{
    std::vector<PluginSearch::Entry> rows;
    rows.push_back ({ channelStripCode, tr ("Channel Strip"), {}, "Multi Effects", 1 });
    rows.push_back ({ fxChainCode, tr ("FX Chain"), {}, "Multi Effects", 1 });
    for (const auto& [code, name] : builtInEffects)
        rows.push_back ({ code, tr (name), {}, EffectUi::categoryOfDetailed (tr (name)), 1 });
    return rows;
}

/** The built-in menu with the current effect ticked, grouped by category when the host asks. */
juce::PopupMenu builtInMenuFor (int currentId, bool grouped)
{
    juce::PopupMenu menu;
    menu.addItem (searchDefault, tr ("Search Default"));
    menu.addSeparator();
    menu.addItem (channelStripCode, tr ("Channel Strip"), true, currentId == channelStripCode);
    menu.addItem (fxChainCode, tr ("FX Chain"), true, currentId == fxChainCode);
    menu.addSeparator();
    if (! grouped)
    {
        for (const auto& [code, name] : builtInEffects)
            menu.addItem (code, tr (name), true, code == currentId);
        return menu;
    }
    for (const auto& category : EffectUi::menuCategories())
    {
        juce::PopupMenu sub;
        bool holdsCurrent = false;
        for (const auto& [code, name] : builtInEffects)
            if (EffectUi::categoryOfDetailed (tr (name)) == category)
            {
                sub.addItem (code, tr (name), true, code == currentId);
                holdsCurrent = holdsCurrent || code == currentId;
            }
        if (sub.getNumItems() > 0)
            menu.addSubMenu (tr (category), sub, true, nullptr, holdsCurrent);
    }
    return menu;
}
} // namespace

//==================================================================================================
void ChannelStrip::refreshInsertSlotMenu (int slot)
{
    if (slot < 0 || slot >= 4)
        return;
    const auto k = (size_t) slot;
    auto& box = insertBoxes[k];
    const int id = box.getSelectedId();
    if (insertMenuBuilt[k] && insertMenuBuiltForId[k] == id)
        return;
    insertMenuBuilt[k] = true;
    insertMenuBuiltForId[k] = id;
    ++insertMenuBuilds[k];
    box.clear (juce::dontSendNotification);
    buildInsertMenu (box, slot, id);

    auto& host = PluginHost::instance();
    if (id >= firstHostedCode && host.effectCodes.count (id) == 0 && host.instrumentCodes.count (id) == 0)
    {
        auto name = channel().effects()[k] != nullptr ? channel().effects()[k]->name() : channel().inserts().absentPluginName[k];
        if (name.isEmpty())
            name = "plug-in";
        box.addItem (host.nameForCode (id).isNotEmpty() ? name : tr ("(missing) ") + name, id);
    }
    box.setSelectedId (id, juce::dontSendNotification);
}

void ChannelStrip::buildInsertMenu (juce::ComboBox& box, int slot, int currentId)
{
    box.addItem (tr ("- Empty -"), 1);
    auto& host = PluginHost::instance();
    if (slot == 0 && type() == Instrument)
    {
        host.addInsertMenuItems (*box.getRootMenu(), true, nullptr, currentId);
        return;
    }
    host.searchEntries = builtInSearchRows();
    const auto builtIn = builtInMenuFor (currentId, host.groupBuiltIn);
    host.addInsertMenuItems (*box.getRootMenu(), false, &builtIn, currentId);
}

//==================================================================================================
std::vector<KeyOption> ChannelStrip::keyOptionsForSlot (int n) const
{
    std::vector<KeyOption> options { { 0, "Internal", true } };
    auto available = [this, n] (int code)
    { return ! wouldCreateLoop (0, -1, 0, n, code); };
    if (auto* parent = getParentComponent())
        for (auto* child : parent->getChildren())
            if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && s != this && s->type() >= Audio && s->type() <= Aux)
            {
                const int code = channelCode (s->type(), s->index());
                options.push_back ({ code, s->name(), available (code) });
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

bool ChannelStrip::openInsertEditor (int n)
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

    juce::Component::SafePointer<ChannelStrip> self (this);
    // The editor's key-source chooser asks these; they outlive the window and find the strip gone.
    effect->keyOptions = [self, n]
    {
        auto* s = self.getComponent();
        return s != nullptr ? s->keyOptionsForSlot (n) : std::vector<KeyOption> { { 0, "Internal", true } };
    };
    effect->keyLabel = [self] (int code)
    {
        auto* s = self.getComponent();
        return s != nullptr ? keySourceName (*s, code) : juce::String();
    };

    EffectWindowSetup setup;
    setup.title = name() + " - " + effect->name();
    setup.onClose = [self, n]
    {
        juce::MessageManager::callAsync (
            [self, n]
            {
                if (auto* s = self.getComponent())
                    s->closeInsertEditor (n);
            });
    };
    setup.isBypassed = [self, n]
    {
        auto* s = self.getComponent();
        return s != nullptr && s->bypassButtons[(size_t) n].getToggleState();
    };
    setup.setBypassed = [self, n] (bool b)
    {
        if (auto* s = self.getComponent())
            s->setInsertBypass (n, b);
    };
    auto* top = getTopLevelComponent();
    const bool showing = top != nullptr && isShowing();
    if (showing)
        setup.mainWindowBounds = top->getScreenBounds();
    setup.onInsertMenu = [self, n] (juce::Component* button)
    {
        if (auto* s = self.getComponent())
            s->showInsertMenuFrom (n, button);
    };
    setup.onSizeChanged = [self, n] (int width, int height)
    {
        if (auto* s = self.getComponent())
            s->channel().model().setEditorSize (n, { width, height });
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
    if (until != 0 && editorClock() < until)
    {
        const auto p = editorPositions[k];
        w.setBounds (fitInto (w.getBounds().withPosition (p), userAreaAround (p)));
    }
    else if (showing)
    {
        const auto main = top->getScreenBounds();
        const auto inserts = insertViewport.getScreenBounds();
        placeWindowOnScreen (w, { main.getX(), inserts.getY(), main.getWidth(), inserts.getHeight() }, getScreenX() + getWidth() / 2);
    }
    return true;
}

void ChannelStrip::closeInsertEditor (int n)
{
    if (n < 0 || n >= 4)
        return;
    insertWindows[(size_t) n].reset();
    insertBoxes[(size_t) n].getProperties().set ("fxOpen", false);
    insertBoxes[(size_t) n].repaint();
}
