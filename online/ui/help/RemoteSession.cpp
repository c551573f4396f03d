/*
 * Plays a helper's remote input into the program's own windows and sends pictures of them back.
 * Each tick drains the queued input events, then the window requests, reports the mouse position
 * and, when a frame is due and the library can send, captures the windows. The list of window ids
 * built by one capture is what later input and requests are resolved against, and the pixels it
 * keeps are what the next capture is compared with. Mouse and wheel events share the press state,
 * so they must arrive in order.
 */
#include "online/ui/help/RemoteSession.h"

#include "document/RemoteHelpGate.h"
#include "online/OrvixLinkClient.h"
#include "ui/look/LookVariables.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <cstring>

// Both are defined in RemoteSessionX11.cpp and have no header, so a change of signature must be
// made in both places.
bool remoteSessionPointCovered (juce::ComponentPeer& peer, juce::Point<int> screenPoint);
void remoteSessionRaise (juce::ComponentPeer& peer);

namespace
{
/** Positions further outside the window than this (in window sizes) are pulled back. */
constexpr float minPosition = -1.0f, maxPosition = 2.0f;
/** A wheel turn of more than this (in JUCE's wheel units) is taken as this. */
constexpr float maxWheelDelta = 16.0f;
/** A release over an excluded view ends the press here, outside every component. */
const juce::Point<float> outsidePoint { -10.0f, -10.0f };

// Bits of an event's buttons field, which gives the buttons down after the event: a release of the
// last button arrives with 0.
constexpr int leftBit = 1, rightBit = 2, middleBit = 4;

bool isFinite (float v) { return std::isfinite (v); }

// Matches embedded X11 windows by type and other components by their "nativeView" property, so a
// new kind of native view has to set that property to get the notice.
bool hostsNativeView (const juce::Component& c)
{
    return dynamic_cast<const juce::XEmbedComponent*> (&c) != nullptr || (bool) c.getProperties().getWithDefault ("nativeView", false);
}

// Searches depth first, starting with the component itself, so a browser nested at any depth in a
// custom dialog is found.
bool holdsFileBrowser (const juce::Component& c)
{
    if (dynamic_cast<const juce::FileBrowserComponent*> (&c) != nullptr)
        return true;
    for (auto* child : c.getChildren())
        if (holdsFileBrowser (*child))
            return true;
    return false;
}

// Walks down from parent but draws in window's coordinates, because g belongs to the window. An
// invisible child ends its branch, and so does a native host, whose whole area is filled. The
// starting component itself is not tested, only its descendants.
void paintNotices (juce::Graphics& g, juce::Component& window, juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (! hostsNativeView (*child))
        {
            paintNotices (g, window, *child);
            continue;
        }
        const auto area = window.getLocalArea (&parent, child->getBounds());
        g.setColour (juce::Colour (topbarBg));
        g.fillRect (area);
        g.setColour (juce::Colour (textDim));
        g.setFont (juce::Font (14.0f));
        const auto inset = area.reduced (6);
        g.drawFittedText ("Plug-in or video view is not shared", inset.withSize (juce::jmax (0, inset.getWidth()), juce::jmax (0, inset.getHeight())), juce::Justification::centred, 3);
    }
}

// Null for a window that is not a DocumentWindow or has no content; isNoRemote accepts null and
// answers false.
juce::Component* contentOf (juce::Component& window)
{
    if (auto* dw = dynamic_cast<juce::DocumentWindow*> (&window))
        return dw->getContentComponent();
    return nullptr;
}

// The property may sit on the content component, which a walk up from the window would not meet,
// so both are asked.
bool windowIsNoRemote (juce::Component& window)
{
    return RemoteSession::isNoRemote (&window) || RemoteSession::isNoRemote (contentOf (window));
}
} // namespace

//==================================================================================================
bool RemoteSession::coveredByAnotherProgram (juce::ComponentPeer& peer, juce::Point<int> screenPoint) { return remoteSessionPointCovered (peer, screenPoint); }

bool RemoteSession::isNoRemote (const juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if ((bool) c->getProperties().getWithDefault ("noRemote", false))
            return true;
    return false;
}

bool RemoteSession::isFileChooserWindow (const juce::Component& window)
{
    return dynamic_cast<const juce::FileChooserDialogBox*> (&window) != nullptr || holdsFileBrowser (window);
}

void RemoteSession::paintUnsharedViews (juce::Graphics& g, juce::Component& window) { paintNotices (g, window, window); }

// The bits are tested one by one, so they combine: buttons 1 with modifiers 3 gives left button,
// shift and ctrl. Outside macOS JUCE's commandModifier equals ctrlModifier, so bits 2 and 8 then
// give the same flag.
juce::ModifierKeys RemoteSession::modifiersOf (const orvixlink_help_input_event& e)
{
    int flags = 0;
    if (e.buttons & leftBit)
        flags |= juce::ModifierKeys::leftButtonModifier;
    if (e.buttons & rightBit)
        flags |= juce::ModifierKeys::rightButtonModifier;
    if (e.buttons & middleBit)
        flags |= juce::ModifierKeys::middleButtonModifier;
    if (e.modifiers & 1)
        flags |= juce::ModifierKeys::shiftModifier;
    if (e.modifiers & 2)
        flags |= juce::ModifierKeys::ctrlModifier;
    if (e.modifiers & 4)
        flags |= juce::ModifierKeys::altModifier;
    if (e.modifiers & 8)
        flags |= juce::ModifierKeys::commandModifier;
    return juce::ModifierKeys (flags);
}

int RemoteSession::keyCodeOf (int keyIndex)
{
    // The position in the table is the key index: 1 is left, 15 is space, 16 is F1 and 27 is F12.
    // Reordering it changes the meaning of received events, and applyRemoteKey relies on space
    // staying at 15.
    static const int codes[] = { 0,
                                 juce::KeyPress::leftKey,
                                 juce::KeyPress::rightKey,
                                 juce::KeyPress::upKey,
                                 juce::KeyPress::downKey,
                                 juce::KeyPress::homeKey,
                                 juce::KeyPress::endKey,
                                 juce::KeyPress::pageUpKey,
                                 juce::KeyPress::pageDownKey,
                                 juce::KeyPress::insertKey,
                                 juce::KeyPress::deleteKey,
                                 juce::KeyPress::backspaceKey,
                                 juce::KeyPress::tabKey,
                                 juce::KeyPress::escapeKey,
                                 juce::KeyPress::returnKey,
                                 juce::KeyPress::spaceKey,
                                 juce::KeyPress::F1Key,
                                 juce::KeyPress::F2Key,
                                 juce::KeyPress::F3Key,
                                 juce::KeyPress::F4Key,
                                 juce::KeyPress::F5Key,
                                 juce::KeyPress::F6Key,
                                 juce::KeyPress::F7Key,
                                 juce::KeyPress::F8Key,
                                 juce::KeyPress::F9Key,
                                 juce::KeyPress::F10Key,
                                 juce::KeyPress::F11Key,
                                 juce::KeyPress::F12Key };
    return keyIndex >= 1 && keyIndex <= 27 ? codes[keyIndex] : 0;
}

// Called just before input or a window request is carried out, so handlers that run from it
// already find the gate's control flag and time set. Dropped events and plain hovering do not
// reach it.
void RemoteSession::markRemoteInput()
{
    auto& g = OrvixLinkHelp::gate();
    g.control = true;
    g.lastRemoteInputMs = OrvixLinkHelp::Gate::nowMs();
}

void RemoteSession::reset()
{
    // Without old surfaces the next capture finds nothing to compare with and sends each window
    // whole. The customer object is left alone.
    surfaces.clear();
    windows.clear();
    buttonsHeld = pressOnExcluded = false;
}

// Ids other than 0 are known only from the last frame that was sent. An unknown id gives null, and
// so does a window deleted since, because its SafePointer has cleared itself.
juce::Component* RemoteSession::windowOfId (int id, juce::Component& mainWindow) const
{
    if (id == 0)
        return &mainWindow;
    for (const auto& w : windows)
        if (w.id == id)
            return w.window.getComponent();
    return nullptr;
}

//==================================================================================================
bool RemoteSession::applyRemoteKey (const orvixlink_help_input_event& e, juce::ComponentPeer& peer)
{
    // The peer passes a key on to the focused component, which may be in another window than the
    // event's target, so the focus is checked and not the target.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (isNoRemote (focused) || isFileChooserWindow (*focused->getTopLevelComponent()))
            return false;
    // With nothing focused (the program in the background) a key goes to the modal component,
    // which may be a file chooser the helper does not see.
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        if (isNoRemote (modal) || isFileChooserWindow (*modal->getTopLevelComponent()))
            return false;

    constexpr int spaceIndex = 15;
    const auto character = (juce::juce_wchar) e.key;
    // Accepts Unicode code points only: 0, values above 0x10ffff and the surrogate range are
    // refused.
    const bool validCharacter = e.key > 0 && e.key <= 0x10ffff && ! (e.key >= 0xd800 && e.key <= 0xdfff);
    int keyCode = keyCodeOf (e.keyClass);
    // An ordinary character uses its upper-case form as key code: 'a' (97) gives key code 65 with
    // the text 'a'. Without a special key or a valid character there is nothing to press.
    if (keyCode == 0)
    {
        if (! validCharacter)
            return false;
        keyCode = (int) juce::CharacterFunctions::toUpperCase (character);
    }
    const auto mods = modifiersOf (e);
    // Space types a blank whatever e.key holds. With ctrl or command down the text is cleared, so
    // ctrl+s arrives as key code 'S' without text and acts as a shortcut instead of typing.
    juce::juce_wchar text = e.keyClass == spaceIndex ? (juce::juce_wchar) ' ' : (validCharacter ? character : 0);
    if (mods.isCtrlDown() || mods.isCommandDown())
        text = 0;

    markRemoteInput();
    // Handlers may read the global modifiers instead of the KeyPress, so these show the helper's
    // keys during the calls and are put back afterwards.
    const auto saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = mods;
    // Any of the three calls may close the window and delete its peer. Both the component and the
    // peer are therefore tested before each further call.
    const juce::WeakReference<juce::Component> alive (&peer.getComponent());
    peer.handleKeyUpOrDown (true);
    if (alive != nullptr && juce::ComponentPeer::isValidPeer (&peer))
        peer.handleKeyPress (juce::KeyPress (keyCode, mods.withoutMouseButtons(), text));
    if (alive != nullptr && juce::ComponentPeer::isValidPeer (&peer))
        peer.handleKeyUpOrDown (false);
    juce::ModifierKeys::currentModifiers = saved;
    return true;
}

void RemoteSession::applyRemoteInput (const orvixlink_help_input_event& e, juce::Component& target, juce::Point<float> p)
{
    auto* desktopComponent = target.getTopLevelComponent();
    auto* peer = desktopComponent != nullptr ? desktopComponent->getPeer() : nullptr;
    if (peer == nullptr || ! juce::ComponentPeer::isValidPeer (peer))
        return;
    if (e.kind == 5)
    {
        applyRemoteKey (e, *peer);
        return;
    }

    // Events go to the peer of the top-level component, so the point is converted from target to
    // that component first. Outside the window getComponentAt gives null, which counts as not
    // excluded.
    const auto local = desktopComponent->getLocalPoint (&target, p);
    const bool excluded = isNoRemote (desktopComponent->getComponentAt (local.roundToInt()));
    // Scales component units to the peer's: at a scale factor of 1.25, x 100 becomes 125.
    const auto peerPos = local * target.getDesktopScaleFactor();
    const auto time = juce::Time::currentTimeMillis();
    const auto mods = modifiersOf (e);

    // Only the first button of a press decides whether the gesture is excluded; a second button
    // pressed meanwhile keeps that decision.
    const bool freshPress = e.kind == 2 && ! buttonsHeld;
    if (freshPress)
        pressOnExcluded = excluded;
    // Brings the window forward only when the point is hidden, and only for a new press or a wheel
    // turn. Moves, drags and releases leave the window order as it is.
    if ((freshPress || e.kind == 4) && ! excluded)
    {
        const auto screen = desktopComponent->localPointToGlobal (local).roundToInt();
        if (! peer->contains (peerPos.roundToInt(), true) || coveredByAnotherProgram (*peer, screen))
        {
            juce::Process::makeForegroundProcess();
            peer->toFront (true);
            remoteSessionRaise (*peer);
        }
    }

    if (e.kind == 4)
    {
        // The finite test comes before the limits because a NaN passes through jlimit. A turn of
        // 40 is then delivered as 16.
        if (excluded || ! isFinite (e.wheelX) || ! isFinite (e.wheelY))
            return;
        markRemoteInput();
        juce::MouseWheelDetails wheel;
        wheel.deltaX = juce::jlimit (-maxWheelDelta, maxWheelDelta, e.wheelX);
        wheel.deltaY = juce::jlimit (-maxWheelDelta, maxWheelDelta, e.wheelY);
        wheel.isReversed = e.reversed != 0;
        wheel.isSmooth = e.smooth != 0;
        wheel.isInertial = false;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, peerPos, time, wheel);
        return;
    }
    if (e.kind < 1 || e.kind > 3)
        return;

    const bool any = (e.buttons & (leftBit | rightBit | middleBit)) != 0;
    auto deliver = [&] (juce::Point<float> at)
    { peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time); };

    // A press that began on an excluded view is swallowed until the last button is up. Dragging
    // from such a view onto an ordinary button and releasing there delivers nothing.
    if (pressOnExcluded)
    {
        buttonsHeld = any;
        if (! any)
            pressOnExcluded = false;
        return;
    }
    // Hovering over an excluded view is dropped, but a drag that began elsewhere goes on across
    // it.
    if (e.kind == 1 && excluded && ! buttonsHeld)
        return;
    // The press began on an allowed component, which must still get its release or it would stay
    // pressed. The outside point keeps the release from landing on the excluded view.
    if (e.kind == 3 && excluded)
    {
        buttonsHeld = any;
        markRemoteInput();
        deliver (outsidePoint);
        return;
    }
    // Hovering is delivered without marking remote input, so merely moving the pointer does not
    // set the gate's control flag.
    if (e.kind == 1 && ! buttonsHeld)
    {
        buttonsHeld = any;
        deliver (peerPos);
        return;
    }
    markRemoteInput();
    // Stored before delivery, so the press state is already up to date while the handlers run.
    buttonsHeld = any;
    deliver (peerPos);
}

//==================================================================================================
void RemoteSession::applyInput (orvixlink* handle, juce::Component& mainWindow, bool& inputApplied)
{
    orvixlink_help_input_event e {};
    while (orvixlink_help_next_input (handle, &e) == 1)
    {
        // Id 0 is the main window. A null target skips the event, but it is still acknowledged
        // below.
        juce::Component::SafePointer<juce::Component> target (windowOfId (e.window, mainWindow));
        const bool pointed = e.kind >= 1 && e.kind <= 4;
        // Key events carry no position, so only kinds 1 to 4 need finite coordinates.
        const bool usable = ! pointed || (isFinite (e.x) && isFinite (e.y));
        if (target != nullptr && usable)
        {
            // Positions are fractions of the window: 0.5 in a window 800 wide gives 400, and 2.5
            // is limited to 2, giving 1600.
            const float x = pointed ? juce::jlimit (minPosition, maxPosition, e.x) : 0.0f;
            const float y = pointed ? juce::jlimit (minPosition, maxPosition, e.y) : 0.0f;
            const juce::Point<float> p ((float) target->getWidth() * x, (float) target->getHeight() * y);
            // Worked out before the event is applied, because the event may delete the target.
            const auto screen = target->localPointToGlobal (p).roundToInt();
            applyRemoteInput (e, *target, p);
            if (e.kind != 5 && customer != nullptr)
                customer->showHelperPointer (screen, (e.buttons & (leftBit | rightBit | middleBit)) != 0);
        }
        // Each event taken from the queue is acknowledged, dropped ones too, and counts as
        // applied, so the tick may send a frame without the idle wait.
        orvixlink_help_input_applied (handle, e.sequence);
        inputApplied = true;
    }
}

void RemoteSession::applyWindowRequests (orvixlink* handle, juce::Component& mainWindow)
{
    orvixlink_help_window_request r {};
    while (orvixlink_help_next_window_request (handle, &r) == 1)
    {
        // The main window can be neither moved nor closed by a request.
        if (r.window == 0)
            continue;
        auto* window = dynamic_cast<juce::DocumentWindow*> (windowOfId (r.window, mainWindow));
        if (window == nullptr || windowIsNoRemote (*window))
            continue;
        markRemoteInput();
        if (r.action == 2)
        {
            // The request is relative to the main window, like the positions capture reports: with
            // the main window at (100, 50), a request of (20, -10) moves the window to (120, 40).
            window->setTopLeftPosition (mainWindow.getScreenPosition() + juce::Point<int> (r.x, r.y));
        }
        else if (r.action == 1)
        {
            if (auto* peer = window->getPeer())
                peer->handleUserClosingWindow();
            else
                window->userTriedToCloseWindow();
        }
    }
}

bool RemoteSession::capture (orvixlink* handle, juce::Component& mainWindow)
{
    const double startMs = juce::Time::getMillisecondCounterHiRes();

    // The main window is always layer 0; the others follow in the desktop's order.
    std::vector<juce::Component*> frame { &mainWindow };
    {
        std::vector<juce::Component*> extra;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);
            if (c == nullptr || c == &mainWindow || ! c->isShowing() || c->getWidth() <= 0 || c->getHeight() <= 0)
                continue;
            if (auto* peer = c->getPeer(); peer != nullptr && peer->isMinimised())
                continue;
            if (isFileChooserWindow (*c))
                continue;
            extra.push_back (c);
        }
        // Drops from the front of the list: of nine extra windows the first two go and the last
        // seven stay.
        if ((int) extra.size() > maxExtraWindows)
            extra.erase (extra.begin(), extra.end() - maxExtraWindows);
        frame.insert (frame.end(), extra.begin(), extra.end());
    }

    // The old value is restored after painting rather than set to false, so an outer capture keeps
    // its flag.
    const bool wasCapturing = OrvixLinkHelp::captureInProgress;
    OrvixLinkHelp::captureInProgress = true;

    std::vector<CapturedSurface> next;
    std::vector<WindowId> nextWindows;
    const auto mainPos = mainWindow.getScreenPosition();
    for (size_t layer = 0; layer < frame.size(); ++layer)
    {
        auto* window = frame[layer];
        CapturedSurface s;
        s.layer = (int32_t) layer;
        if (layer > 0)
        {
            int id = 0;
            // A window keeps its id from frame to frame, so that input and the comparison with the
            // old picture still match it.
            for (const auto& w : windows)
                if (w.window.getComponent() == window)
                    id = w.id;
            if (id == 0)
            {
                // A number is taken while its old window still exists or once this frame has given
                // it out. With 1 and 3 taken, a new window gets 2.
                auto taken = [&] (int n)
                {
                    for (const auto& w : windows)
                        if (w.id == n && w.window != nullptr)
                            return true;
                    for (const auto& w : nextWindows)
                        if (w.id == n)
                            return true;
                    return false;
                };
                id = 1;
                while (id < maxWindowId && taken (id))
                    ++id;
            }
            s.id = id;
        }
        const auto pos = window->getScreenPosition() - mainPos;
        s.x = pos.x;
        s.y = pos.y;
        // A window larger than the limit is cropped, not scaled: of 5000 columns the left 4096 are
        // captured.
        s.w = juce::jlimit (1, maxSurfaceSide, window->getWidth());
        s.h = juce::jlimit (1, maxSurfaceSide, window->getHeight());

        juce::Image image (juce::Image::ARGB, s.w, s.h, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            window->paintEntireComponent (g, true);
            // Has to follow the window's own painting, or the notices would be painted over.
            paintUnsharedViews (g, *window);
        }
        s.pixels.resize ((size_t) s.w * (size_t) s.h);
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            // Copied row by row because the image's lines may be padded, while s.pixels is packed.
            for (int row = 0; row < s.h; ++row)
                std::memcpy (s.pixels.data() + (size_t) row * (size_t) s.w, data.getLinePointer (row), (size_t) s.w * 4);
        }

        const CapturedSurface* previous = nullptr;
        // Only a surface of the same id and size can be compared; after a resize the whole picture
        // counts as changed.
        for (const auto& old : surfaces)
            if (old.id == s.id && old.w == s.w && old.h == s.h)
                previous = &old;
        if (previous == nullptr)
        {
            s.changed = true;
            s.dirtyW = s.w;
            s.dirtyH = s.h;
        }
        else
        {
            int first = -1, last = -1;
            // The changed area is one band of full rows: if only rows 10 and 14 differ, dirtyY is
            // 10 and dirtyH is 5. With no difference first stays -1 and the surface is unchanged.
            for (int row = 0; row < s.h; ++row)
            {
                const auto offset = (size_t) row * (size_t) s.w;
                if (std::memcmp (s.pixels.data() + offset, previous->pixels.data() + offset, (size_t) s.w * 4) != 0)
                {
                    if (first < 0)
                        first = row;
                    last = row;
                }
            }
            s.changed = first >= 0;
            if (s.changed)
            {
                s.dirtyY = first;
                s.dirtyW = s.w;
                s.dirtyH = last - first + 1;
            }
        }
        if (layer > 0)
            nextWindows.push_back ({ window, s.id });
        next.push_back (std::move (s));
    }
    OrvixLinkHelp::captureInProgress = wasCapturing;
    // Replaced only now, since previous points into the old surfaces and the id search reads the
    // old windows.
    surfaces = std::move (next);
    windows = std::move (nextWindows);

    // Sized in advance so that the pointers to hints stay valid. The descriptors also point into
    // surfaces, which must not change before the send call returns.
    std::vector<orvixlink_help_rect> hints (surfaces.size());
    std::vector<orvixlink_help_surface> descriptors (surfaces.size());
    for (size_t i = 0; i < surfaces.size(); ++i)
    {
        const auto& s = surfaces[i];
        auto& d = descriptors[i];
        d.id = s.id;
        d.order = s.layer;
        d.x = s.x;
        d.y = s.y;
        d.width = s.w;
        d.height = s.h;
        d.stride = 4 * s.w;
        // An unchanged surface is still listed with its place and size, but without pixels.
        if (s.changed)
        {
            d.pixels = reinterpret_cast<const unsigned char*> (s.pixels.data());
            hints[i] = { s.dirtyX, s.dirtyY, s.dirtyW, s.dirtyH };
            d.changed = &hints[i];
            d.changedCount = 1;
        }
        if (s.id >= 1)
        {
            // Surface 0 is the main window, which has no entry in windows, so surface i belongs to
            // windows[i - 1].
            auto* window = windows[i - 1].window.getComponent();
            auto* dw = dynamic_cast<juce::DocumentWindow*> (window);
            if (dw != nullptr && dw->isUsingNativeTitleBar())
                orvixlink_help_set_window (handle, s.id, dw->getName().toRawUTF8(), windowIsNoRemote (*dw) ? 0 : 3);
            else
                orvixlink_help_set_window (handle, s.id, nullptr, 0);
        }
    }

    const int captureMs = (int) juce::jmax (0.0, juce::Time::getMillisecondCounterHiRes() - startMs);
    if (orvixlink_help_send_frame (handle, descriptors.data(), (int) descriptors.size(), captureMs) != 0)
        return true;
    // The library did not take this frame, so it must not serve as the base for comparison; the
    // next capture sends full pictures and numbers the windows afresh.
    surfaces.clear();
    windows.clear();
    return false;
}

//==================================================================================================
void RemoteSession::tick (OrvixLinkClient& client, juce::Component& mainComponent)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* handle = client.handle();
    auto* mainWindow = mainComponent.getTopLevelComponent();
    if (handle == nullptr || mainWindow == nullptr)
        return;
    // Handlers run by input or requests may delete the main window, so this is tested after each
    // of the two steps.
    const juce::Component::SafePointer<juce::Component> mainAlive (mainWindow);

    bool inputApplied = false;
    // Input comes before the capture so that the frame can already show its effect.
    applyInput (handle, *mainWindow, inputApplied);
    if (mainAlive == nullptr)
        return;
    applyWindowRequests (handle, *mainWindow);
    if (mainAlive == nullptr)
        return;

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    const auto local = mainWindow->getLocalPoint (nullptr, mouse);
    const int w = mainWindow->getWidth(), h = mainWindow->getHeight();
    const bool inside = local.x >= 0 && local.x < w && local.y >= 0 && local.y < h;
    // The position is sent as a fraction of the window, and the width and height checks avoid a
    // division by zero. Outside the window the flag is 0 and the fractions may leave 0 to 1.
    orvixlink_help_set_pointer (handle, inside ? 1 : 0, (float) local.x / (float) (w < 2 ? 1 : w), (float) local.y / (float) (h < 2 ? 1 : h));

    const auto now = (int32_t) juce::Time::getMillisecondCounter();
    // The unsigned subtraction survives the wrap of the millisecond counter: from 2147483640 to
    // -2147483640 it gives 16. Applied input skips the 66 ms wait, but not the question whether
    // the library can send.
    if ((inputApplied || (int32_t) ((uint32_t) now - (uint32_t) client.lastFrameMs) >= idleFrameMs) && orvixlink_help_can_send (handle) != 0)
    {
        // The time moves on only when the frame was taken, so a refused one does not restart the
        // idle wait.
        if (capture (handle, *mainWindow))
            client.lastFrameMs = now;
    }
}
