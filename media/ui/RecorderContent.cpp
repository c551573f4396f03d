#include "media/ui/RecorderContent.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"

namespace RecorderUi
{
namespace
{
constexpr int videoWidth = 640, videoHeight = 360;
constexpr int pinKeyWidth = 120, pinKeyHeight = 26, margin = 8;
} // namespace

Content::Content() : PanelStandIn ("Media", defaultWidth, defaultHeight)
{
    pinKey.setButtonText (tr ("Pin to the sidebar"));
    pinKey.setClickingTogglesState (true);
    pinKey.onClick = [this]
    {
        if (onPinChanged != nullptr)
            onPinChanged (pinKey.getToggleState());
    };
    addAndMakeVisible (pinKey);
    resized();
}

Content::~Content() = default;

void Content::showVideo (bool show)
{
    if (! show)
    {
        videoWindow.reset();
        return;
    }
    if (videoWindow != nullptr || ! isCurrentSongLoaded() || ! currentSong.hasFileExtension ("mp4;mov;m4v"))
        return;
    videoWindow = std::make_unique<PopOutWindow> (tr ("Video"), std::make_unique<PanelStandIn> ("Video", videoWidth, videoHeight));
    videoWindow->onClose = [safe = juce::Component::SafePointer<Content> (this)]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr && safe->videoWindow != nullptr && ! safe->videoWindow->isVisible() && ! safe->videoPinned)
                                                 safe->videoWindow.reset(); });
    };
    videoWindow->centreWithSize (videoWindow->getWidth(), videoWindow->getHeight());
    videoPinned = videoPinnedPreference;
    videoWindow->setVisible (! videoPinned);
}

void Content::setVideoPinned (bool pinned, bool remember)
{
    videoPinned = pinned;
    if (videoWindow != nullptr)
        videoWindow->setVisible (! pinned);
    if (! remember)
        return;
    videoPinnedPreference = pinned;
    A11y::announce (pinned ? tr ("Video pinned to the sidebar") : tr ("Video is a window again"));
}

void Content::resized()
{
    pinKey.setBounds (getWidth() - pinKeyWidth - margin, margin, pinKeyWidth, pinKeyHeight);
}
} // namespace RecorderUi
