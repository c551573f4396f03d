#include "online/ui/help/OrvixLinkHelpCustomer.h"

#include "document/RemoteHelpGate.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"

namespace OrvixLinkHelp
{
namespace
{
const char* const blockedText = "Not available while Remote Help is on. End the session first.";

int nowMs() { return (int) juce::Time::getMillisecondCounter(); }
} // namespace

Customer::Customer (Actions& a, juce::Component& h) : actions (a), host (h), chip (a)
{
    chip.setVisible (false);
    pointer.setVisible (false);
    host.addChildComponent (chip);
    host.addChildComponent (pointer);

    auto& g = gate();
    g.fileDialogHook = [this]
    {
        fileDialogRequest = true;
        refresh();
    };
    g.blockedHook = [this]
    { showBlockedNotice(); };
}

Customer::~Customer()
{
    stopTimer();
    auto& g = gate();
    g.on = false;
    g.control = false;
    g.fileDialogAllowedUntilMs = 0;
    g.fileDialogHook = nullptr;
    g.blockedHook = nullptr;
    sheet.reset();
}

void Customer::showBlockedNotice()
{
    A11y::announce (blockedText, A11y::defaultPriority);
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                                             .withTitle ("Remote Help")
                                             .withMessage (blockedText)
                                             .withButton ("OK")
                                             .withAssociatedComponent (&host),
                                         nullptr);
}

void Customer::timerCallback()
{
    if (pointer.isVisible() && nowMs() - pointer.lastMoveMs > pointerHideMs)
        pointer.setVisible (false);
    if (closeSheetPending)
    {
        closeSheetPending = false;
        sheet.reset();
    }
    if (isLive (actions.helpStatus().state) && tickHook)
        tickHook();

    const auto n = ticks++;
    if (n % 3 == 2)
        refresh();
    else if (actions.helpStatus().state != lastStatus.state)
        refresh();
}

void Customer::refresh()
{
    const auto s = actions.helpStatus();
    const bool live = isLive (s.state);

    auto& g = gate();
    if (live)
    {
        if (! g.on)
        {
            g.on = true;
            g.control = false;
            g.fileDialogAllowedUntilMs = 0;
        }
    }
    else
    {
        g.on = false;
        g.control = false;
        g.fileDialogAllowedUntilMs = 0;
    }

    if (s.state == 9 && lastStatus.state != 9)
        userOpened = true;
    if (! live)
    {
        fileDialogRequest = false;
        if (isLive (lastStatus.state) && resetHook)
            resetHook();
    }
    else if (isLive (lastStatus.state) && (s.state == 8) != (lastStatus.state == 8) && resetHook)
    {
        // A lost connection empties the library's copy of the pictures, and a button held
        // before the drop is not held any more: the capture starts again whole.
        resetHook();
    }

    updateChip (s);
    updateSheet (s);
    lastStatus = s;

    if (s.state == 0 && ! userOpened && ! keepPolling)
        stopTimer();
}

void Customer::updateChip (const Status& s)
{
    if (s.state == 7 || s.state == 8)
    {
        const int oldWidth = chipWidth (chip);
        const bool wasVisible = chip.isVisible();
        chip.status = s;
        chip.compact = host.getWidth() < compactBelowWidth;

        const auto endText = s.mirror ? "Stop" : "End";
        chip.endButton.setButtonText (endText);
        chip.endButton.setTitle (endText);
        chip.endButton.setTooltip (s.mirror ? "Stop the control from the other device now." : "End the Remote Help session now.");
        const auto pauseText = s.paused ? "Allow control" : "Pause control";
        chip.pauseButton.setButtonText (pauseText);
        chip.pauseButton.setTitle (pauseText);
        chip.pauseButton.setToggleState (s.paused, juce::dontSendNotification);
        chip.pauseButton.setVisible (s.state != 8);

        chip.setTitle (statusLine (chip));
        chip.resized();
        chip.repaint();
        if (! wasVisible || chipWidth (chip) != oldWidth)
        {
            chip.setVisible (true);
            if (relayoutHook)
                relayoutHook();
        }
        return;
    }
    if (chip.isVisible())
    {
        chip.setVisible (false);
        if (relayoutHook)
            relayoutHook();
    }
    pointer.setVisible (false);
}

void Customer::updateSheet (const Status& s)
{
    const bool live = isLive (s.state);
    const bool fileDialog = live && fileDialogRequest;
    const bool wanted = fileDialog || (! userOpened && (s.state == 3 || s.state == 6))
                        || (userOpened && (s.state == 1 || s.state == 2 || s.state == 3 || s.state == 6 || s.state == 9));
    if (! wanted)
    {
        sheet.reset();
        return;
    }
    if (sheet == nullptr)
    {
        sheet = std::make_unique<Sheet> (actions);
        sheet->onClose = [this]
        {
            if (fileDialogRequest)
                fileDialogRequest = false;
            else
                userOpened = false;
            closeSheetPending = true;
        };
        sheet->setVisible (true);
        host.addChildComponent (*sheet);
        sheet->setBounds (host.getLocalBounds());
        sheet->update (s, fileDialog);
        sheet->toFront (true);
        sheet->grabKeyboardFocus();
        if (s.state == 3)
            if (auto* top = host.getTopLevelComponent())
                top->toFront (true);
        return;
    }
    sheet->setBounds (host.getLocalBounds());
    sheet->update (s, fileDialog);
    sheet->toFront (false);
}

void Customer::showHelperPointer (juce::Point<int> screenPoint, bool pressed)
{
    const auto local = host.getLocalPoint (nullptr, screenPoint);
    pointer.pressed = pressed;
    pointer.label = lastStatus.helperName;
    pointer.lastMoveMs = nowMs();
    pointer.setBounds (local.x, local.y, 170, 40);
    pointer.setVisible (true);
    pointer.toFront (false);
    pointer.repaint();
}
} // namespace OrvixLinkHelp
