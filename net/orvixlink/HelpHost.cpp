#include "net/orvixlink/HelpHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace tamzo::orvixlink;

namespace
{
void copyText (char* field, size_t capacity, const std::string& text)
{
    const size_t n = std::min (text.size(), capacity - 1);
    std::memcpy (field, text.data(), n);
    field[n] = '\0';
}

constexpr int customerKind = 1, helperKind = 2;
} // namespace

HelpHost::HelpHost (uint32_t r, SendFn send, EventFn event, LogFn log)
    : roles (r), sendFn (std::move (send)), eventFn (std::move (event)), logFn (std::move (log))
{
    sender.setNotices ([this]
                       { eventFn (ORVIXLINK_HELP_INPUT, {}, 0); },
                       [this]
                       { eventFn (ORVIXLINK_HELP_WINDOW_REQUEST, {}, 0); },
                       [this] (const std::string& text)
                       { noteText (text); });
    receiver.setNotices ([this]
                         { eventFn (ORVIXLINK_HELP_VIEW, {}, 0); },
                         [this] (const std::string& text)
                         { noteText (text); });
    const std::lock_guard<std::mutex> guard (helpMutex);
    ensureCustomer();
}

HelpHost::~HelpHost()
{
    {
        Retired retired;
        const std::lock_guard<std::mutex> guard (helpMutex);
        dropCustomer (retired);
        dropHelper (retired);
    }
    sender.setNotices ({}, {}, {});
    receiver.setNotices ({}, {});
}

bool HelpHost::send (const std::string& text)
{
    if (sendForTesting)
        return sendForTesting (text);
    return sendFn && sendFn (text);
}

help::LinkFactory HelpHost::links()
{
    return [this] (const help::LinkRequest& wanted, help::Link::Callbacks callbacks)
    {
        return linksForTesting ? linksForTesting (wanted, std::move (callbacks)) : help::peerFactory() (wanted, std::move (callbacks));
    };
}

int32_t HelpHost::combinedState (int kind, int32_t state)
{
    static constexpr int32_t customerStates[] = { 1, 2, 3, 6, 7, 8, 9 };
    static constexpr int32_t helperStates[] = { 4, 5, 6, 7, 8, 9 };
    if (kind == customerKind && state >= 1 && state <= 7)
        return customerStates[state - 1];
    if (kind == helperKind && state >= 1 && state <= 6)
        return helperStates[state - 1];
    return 0;
}

help::Hooks HelpHost::sessionHooks (std::shared_ptr<std::atomic<const void*>> owner)
{
    help::Hooks hooks;
    hooks.log = [this] (const std::string& line)
    {
        if (logFn)
            logFn (line);
    };
    hooks.changed = [this, owner]
    { noticeChanged (owner->load()); };
    return hooks;
}

void HelpHost::ensureCustomer()
{
    if (! customerRole() || customer != nullptr || helper != nullptr)
        return;
    auto owner = std::make_shared<std::atomic<const void*>> (nullptr);
    customer = std::make_unique<help::CustomerSession> (*this, sender, sessionHooks (owner), help::Options {}, links());
    owner->store (customer.get());
    customerNow = customer.get();
    pausedPassedOn = false;
}

void HelpHost::dropCustomer (Retired& into)
{
    customerNow = nullptr;
    into.customer = std::move (customer);
}

void HelpHost::dropHelper (Retired& into)
{
    helperNow = nullptr;
    into.helper = std::move (helper);
}

void HelpHost::noteText (const std::string& text)
{
    {
        const std::lock_guard<std::mutex> guard (textMutex);
        lastText = text;
    }
    eventFn (ORVIXLINK_HELP_STATS, text, 0);
}

void HelpHost::noticeChanged (const void* from)
{
    // On the worker of the session from. Its destructor joins this worker, so that session
    // stays valid for the call; any other may be being deleted on another thread, so only
    // the session that sent the notice is read, and only while it is the current one (a
    // retired session's last notice leaves the report to the session that took over).
    reported = true;
    bool open = false;
    int32_t left = 0;
    auto* const currentCustomer = customerNow.load();
    auto* const currentHelper = helperNow.load();
    if (from == nullptr || (currentCustomer != nullptr ? from != currentCustomer : currentHelper != nullptr && from != currentHelper))
        return;
    if (auto* c = currentCustomer)
    {
        const help::CustomerStatus s = c->status();
        eventFn (ORVIXLINK_HELP_STATE, {}, combinedState (customerKind, s.state));
        open = s.ending;
        left = s.endingSecondsLeft;
    }
    else if (auto* h = currentHelper)
    {
        const help::HelperStatus s = h->status();
        eventFn (ORVIXLINK_HELP_STATE, {}, combinedState (helperKind, s.state));
        open = s.ending;
        left = s.endingSecondsLeft;
    }
    else
    {
        if (extendOpen.exchange (false))
            eventFn (ORVIXLINK_HELP_EXTEND, {}, 0);
        return;
    }
    if (extendOpen.exchange (open) == open)
        return;
    eventFn (ORVIXLINK_HELP_EXTEND, {}, open ? std::max (left, 1) : 0);
}

namespace
{
bool customerBusy (help::CustomerSession* c)
{
    if (c == nullptr)
        return false;
    const int32_t s = c->status().state;
    return s != 0 && s != 7;
}

bool helperBusy (help::HelperSession* h)
{
    if (h == nullptr)
        return false;
    const int32_t s = h->status().state;
    return s != 0 && s != 6;
}
} // namespace

int HelpHost::requestHelp()
{
    if (! customerRole())
        return 0;
    Retired retired;
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customerBusy (customer.get()) || helperBusy (helper.get()))
        return 0;
    dropHelper (retired);
    {
        const std::lock_guard<std::mutex> w (windowMutex);
        windows.clear();
    }
    ensureCustomer();
    customer->open();
    return 1;
}

int HelpHost::join (const std::string& code)
{
    if (! helperRole())
        return 0;
    Retired retired;
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customerBusy (customer.get()) || helperBusy (helper.get()))
        return 0;
    dropCustomer (retired);
    if (helper == nullptr)
    {
        auto owner = std::make_shared<std::atomic<const void*>> (nullptr);
        helper = std::make_unique<help::HelperSession> (*this, receiver, sessionHooks (owner), help::Options {}, links());
        owner->store (helper.get());
        helperNow = helper.get();
    }
    helper->join (code);
    return 1;
}

int HelpHost::mirrorStart (const std::string& device)
{
    if (! helperRole() || device.empty())
        return 0;
    Retired retired;
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customerBusy (customer.get()) || helperBusy (helper.get()))
        return 0;
    dropCustomer (retired);
    if (helper == nullptr)
    {
        auto owner = std::make_shared<std::atomic<const void*>> (nullptr);
        helper = std::make_unique<help::HelperSession> (*this, receiver, sessionHooks (owner), help::Options {}, links());
        owner->store (helper.get());
        helperNow = helper.get();
    }
    helper->mirrorStart (device);
    return 1;
}

int HelpHost::reset()
{
    Retired retired;
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customer != nullptr)
        customer->end();
    if (helper == nullptr)
        return 1;
    helper->end();
    helper->reset();
    dropHelper (retired);
    ensureCustomer();
    return 1;
}

int HelpHost::end()
{
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customer != nullptr)
        customer->end();
    if (helper != nullptr)
        helper->end();
    return 1;
}

int HelpHost::accept()
{
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customer == nullptr)
        return 0;
    customer->accept();
    return 1;
}

int HelpHost::decline()
{
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customer == nullptr)
        return 0;
    customer->decline();
    return 1;
}

int HelpHost::setPaused (bool paused)
{
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customer == nullptr)
        return 0;
    customer->setPaused (paused);
    pausedPassedOn = paused;
    return 1;
}

int HelpHost::extend()
{
    if (! customerRole())
        return 0;
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customer == nullptr || ! customer->status().ending)
        return 0;
    customer->extend();
    return 1;
}

int HelpHost::status (orvixlink_help_status_record* out)
{
    if (out == nullptr || out->size < 952)
        return 0;
    const uint32_t size = out->size;
    // Filled in a record of our own and copied by size: the caller's may be shorter than ours.
    orvixlink_help_status_record r;
    std::memset (&r, 0, sizeof (r));
    r.size = size;
    // The fields both roles' statuses have.
    const auto copyShared = [&r] (int32_t kind, const auto& s, const std::string& otherName)
    {
        r.kind = kind;
        r.state = combinedState (kind, s.state);
        r.endReason = s.reason;
        r.sinceStart = s.connectedSeconds;
        r.thirdTimerLeft = s.reconnectSecondsLeft;
        copyText (r.otherName, sizeof (r.otherName), otherName);
        copyText (r.reasonText, sizeof (r.reasonText), s.endedReason);
        copyText (r.extraText, sizeof (r.extraText), s.refusedReason);
        copyText (r.explanation, sizeof (r.explanation), s.detail);
        r.extraNumber = s.limitSeconds;
        r.extendOpen = s.ending ? 1 : 0;
        r.extendLeft = s.ending ? s.endingSecondsLeft : 0;
        r.extraFlag = s.mirror ? 1 : 0;
        copyText (r.extraText2, sizeof (r.extraText2), s.path);
    };
    int result = 0;
    {
        const std::lock_guard<std::mutex> guard (helpMutex);
        {
            const std::lock_guard<std::mutex> text (textMutex);
            copyText (r.lastText, sizeof (r.lastText), lastText);
        }
        const bool useCustomer = customer != nullptr && helper == nullptr;
        if (useCustomer)
        {
            const help::CustomerStatus s = customer->status();
            if (reported.load() || s.state != 0)
            {
                copyShared (customerKind, s, s.helperName);
                r.customerFlag = s.paused ? 1 : 0;
                r.firstTimerLeft = s.codeSecondsLeft;
                r.secondTimerLeft = s.answerSecondsLeft;
                copyText (r.code, sizeof (r.code), s.code);
                result = 1;
            }
        }
        else if (helper != nullptr)
        {
            const help::HelperStatus s = helper->status();
            copyShared (helperKind, s, s.peerName);
            r.helperSecondTimerLeft = s.answerSecondsLeft;
            result = 1;
        }
    }
    // The caller's bytes up to its size are zeroed; the fields at 952-963 are filled only from
    // size 964 on, those at 964-983 only from 984 on.
    std::memset (out, 0, std::min<size_t> (size, sizeof (r)));
    size_t bytes = 952;
    if (size >= 984)
        bytes = 984;
    else if (size >= 964)
        bytes = 964;
    std::memcpy (out, &r, bytes);
    return result;
}

int HelpHost::setWindow (int id, const char* title, int flags)
{
    if (id < 1 || id > 255 || ! customerRole())
        return 0;
    const std::lock_guard<std::mutex> guard (windowMutex);
    if (title == nullptr)
    {
        windows.erase (id);
        return 1;
    }
    SharedWindow w;
    w.id = (uint8_t) id;
    w.flagA = (flags & 1) != 0 ? 1 : 0;
    w.flagB = (flags & 2) != 0 ? 1 : 0;
    w.title = title;
    windows[id] = std::move (w);
    return 1;
}

int HelpHost::sendFrame (const orvixlink_help_surface* surfaces, int count, int paintMicros)
{
    if (! customerRole() || count < 0 || (count > 0 && surfaces == nullptr))
        return 0;
    std::vector<help::Surface> items;
    {
        const std::lock_guard<std::mutex> guard (windowMutex);
        for (int i = 0; i < count; ++i)
        {
            const orvixlink_help_surface& s = surfaces[i];
            if (s.id < 0 || s.id > 255)
                continue;
            help::Surface item;
            item.id = s.id;
            item.layer = std::clamp (s.order, 0, 255);
            item.x = s.x;
            item.y = s.y;
            item.width = s.width;
            item.height = s.height;
            item.pixels = s.pixels;
            item.stride = s.stride;
            if (s.changed != nullptr)
                for (int c = 0; c < std::min (s.changedCount, 4096); ++c)
                    item.hints.push_back ({ s.changed[c].x, s.changed[c].y, s.changed[c].width, s.changed[c].height });
            if (s.id != 0)
                if (const auto w = windows.find (s.id); w != windows.end())
                {
                    item.present = w->second.present != 0;
                    item.closable = w->second.flagA != 0;
                    item.movable = w->second.flagB != 0;
                    item.title = w->second.title;
                }
            items.push_back (std::move (item));
        }
    }
    return sender.sendFrame (items, std::max (0, paintMicros)) ? 1 : 0;
}

bool HelpHost::helperConnected()
{
    const std::lock_guard<std::mutex> guard (helpMutex);
    return helper != nullptr && helper->status().state == 4;
}

bool HelpHost::remoteControlOpen()
{
    const std::lock_guard<std::mutex> guard (helpMutex);
    if (customer == nullptr || pausedPassedOn.load())
        return false;
    const int32_t state = combinedState (customerKind, customer->status().state);
    return state == 7 || state == 8;
}

int HelpHost::nextInput (orvixlink_help_input_event* out)
{
    if (! customerRole() || out == nullptr)
        return 0;
    help::InputEvent e;
    if (! sender.nextInput (e))
        return 0;
    if (! remoteControlOpen())
    {
        // Input that came while control is closed is dropped, the rest of the queue with it.
        while (sender.nextInput (e))
        {
        }
        return 0;
    }
    std::memset (out, 0, sizeof (*out));
    out->sequence = (int32_t) e.number;
    out->kind = e.kind;
    out->window = e.window;
    out->x = e.x;
    out->y = e.y;
    out->buttons = e.buttons;
    out->modifiers = e.modifiers;
    out->wheelX = e.wheelX;
    out->wheelY = e.wheelY;
    out->smooth = e.smooth ? 1 : 0;
    out->reversed = e.reversed ? 1 : 0;
    out->keyClass = e.keyIndex;
    out->key = (int32_t) e.character;
    return 1;
}

int HelpHost::nextWindowRequest (orvixlink_help_window_request* out)
{
    if (! customerRole() || out == nullptr)
        return 0;
    help::WindowRequest r;
    if (! sender.nextWindowRequest (r))
        return 0;
    if (! remoteControlOpen())
    {
        while (sender.nextWindowRequest (r))
        {
        }
        return 0;
    }
    out->action = r.kind == 1 ? 1 : 2;
    out->window = r.window;
    out->x = r.x;
    out->y = r.y;
    return 1;
}

int HelpHost::view (orvixlink_help_view_record* out)
{
    if (out == nullptr)
        return 0;
    std::memset (out, 0, sizeof (*out));
    if (! helperRole())
        return 0;
    // A view still held (a missing view_done) is handed back first: taking the picture lock
    // twice on one thread would hang it.
    if (viewTaken.exchange (true))
        receiver.releaseView();
    const help::View& v = receiver.view();
    out->x = v.bounds.x;
    out->y = v.bounds.y;
    out->width = v.bounds.w;
    out->height = v.bounds.h;
    out->pointerVisible = v.pointerVisible ? 1 : 0;
    out->pointerX = v.pointerX;
    out->pointerY = v.pointerY;
    out->paused = v.reconnecting ? 1 : 0;
    // The receiver never keeps more than 8 windows; the record's back-to-front order is the view's.
    const int count = (int) std::min<size_t> (v.surfaces.size(), 8);
    for (int i = 0; i < count; ++i)
    {
        const help::ViewSurface& w = v.surfaces[(size_t) i];
        orvixlink_help_window_entry& e = out->windows[i];
        e.id = w.box.id;
        e.order = w.box.layer;
        e.x = w.box.x;
        e.y = w.box.y;
        e.width = w.box.w;
        e.height = w.box.h;
        e.pixels = w.pixels;
        e.stride = w.stride;
        e.updates = (int32_t) w.updates;
    }
    out->count = count;
    return count;
}

void HelpHost::viewDone()
{
    if (viewTaken.exchange (false))
        receiver.releaseView();
}

int HelpHost::windowInfo (int id, orvixlink_help_window_info_record* out)
{
    if (out == nullptr)
        return 0;
    std::memset (out, 0, sizeof (*out));
    if ((unsigned) id >= 256u || ! helperRole())
        return 0;
    uint8_t flags = 0;
    std::string title;
    if (! receiver.window (id, flags, title))
        return 0;
    out->present = (flags & help::WindowInfo::hasWindowInfo) != 0 ? 1 : 0;
    out->flagA = (flags & help::WindowInfo::mayClose) != 0 ? 1 : 0;
    out->flagB = (flags & help::WindowInfo::mayMove) != 0 ? 1 : 0;
    copyText (out->title, sizeof (out->title), title);
    return 1;
}

int HelpHost::sendInput (const orvixlink_help_input_event* event)
{
    if (event == nullptr || ! helperRole())
        return 0;
    if ((unsigned) (event->kind - 1) >= 5u || (unsigned) event->window > 255u || (unsigned) event->keyClass > 27u)
        return 0;
    if (! std::isfinite (event->x) || ! std::isfinite (event->y) || ! std::isfinite (event->wheelX)
        || ! std::isfinite (event->wheelY))
        return 0;
    help::InputEvent e;
    e.kind = (uint8_t) event->kind;
    e.window = (uint8_t) event->window;
    e.x = event->x;
    e.y = event->y;
    e.buttons = (uint8_t) event->buttons;
    e.modifiers = (uint8_t) event->modifiers;
    e.wheelX = event->wheelX;
    e.wheelY = event->wheelY;
    e.smooth = event->smooth != 0;
    e.reversed = event->reversed != 0;
    e.keyIndex = (uint16_t) event->keyClass;
    e.character = (uint32_t) event->key;
    return receiver.sendInput (e) ? 1 : 0;
}

int HelpHost::linkInfo (orvixlink_help_link_info_record* out)
{
    if (out == nullptr || out->size < 56)
        return 0;
    const uint32_t size = out->size;
    std::memset (out, 0, 56);
    out->size = size;
    orvixlink_help_status_record s;
    std::memset (&s, 0, sizeof (s));
    s.size = sizeof (s);
    status (&s);
    out->kind = s.kind;
    if (helperRole() && s.kind != customerKind)
        out->values[1] = (int32_t) receiver.quality();
    if (s.state != 7 && s.state != 8)
        return 0;
    if (s.kind == helperKind)
    {
        // connected, asked mode, frames shown, kbit/s, acknowledged; then from a link-state
        // message under 3 s old (else -1): level, held down, rung, quality, target rate; last:
        // its queueing delay.
        const help::ReceiverLinkInfo l = receiver.linkInfo();
        out->values[0] = s.state == 7 ? 1 : 0;
        out->values[1] = l.askedMode;
        out->values[2] = l.fps;
        out->values[3] = l.kbps;
        out->values[4] = l.acknowledged ? 1 : 0;
        out->values[5] = l.fresh ? l.last.level : -1;
        out->values[6] = l.fresh ? ((l.last.flags & help::LinkState::heldDown) != 0 ? 1 : 0) : -1;
        out->values[7] = l.fresh ? l.last.rung : -1;
        out->values[8] = l.fresh ? l.last.quality : -1;
        out->values[9] = l.fresh ? l.last.targetFps : -1;
        out->last = l.fresh ? (double) l.last.delayMs : -1.0;
    }
    else
    {
        // mode, helper chose, frames per second, kbit/s, level, quality, 4:4:4, half size,
        // held down, target rate; last: the smoothed queueing delay.
        const help::SenderLinkInfo l = sender.linkInfo();
        out->values[0] = l.mode;
        out->values[1] = l.helperChose ? 1 : 0;
        out->values[2] = l.fps;
        out->values[3] = l.sentKbps;
        out->values[4] = l.level;
        out->values[5] = l.quality;
        out->values[6] = l.chroma444 ? 1 : 0;
        out->values[7] = l.scale == 2 ? 1 : 0;
        out->values[8] = l.belowBest ? 1 : 0;
        out->values[9] = l.targetFps;
        out->last = l.smoothedDelayMs;
    }
    return 1;
}
