// Remote help in the main window, the supporter's side: the account panel's
// Remote support and the one supporter window, kept and reused. Message thread.

#include "mainwindow/MainComponent.h"

#include "ui/look/WindowFront.h"

void MainComponent::openRemoteSupport()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! ensureOrvixClient (false) || orvixClient == nullptr || orvixlink_help_is_supporter (orvixClient->handle()) == 0
        || blockedByRemoteHelp())
        return;
    showSupportWindow();
}

void MainComponent::showSupportWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (orvixClient == nullptr)
        return;
    if (panels[PanelNames::supportWindow] == nullptr)
    {
        OrvixLinkSupport::Actions& actions = *orvixClient;
        panels[PanelNames::supportWindow] = std::make_unique<OrvixLinkSupport::Window> (actions);
    }
    WindowFront::bringForward (*panels[PanelNames::supportWindow]);
}
