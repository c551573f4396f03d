/*
 * Opens a video on a background thread and shows its frames as the playback's clock makes them
 * due. loadAsync starts the thread, which only opens the decoder and posts it back; the message
 * thread then starts playback and the timer, and pollFrame copies a due frame into the image
 * paint() draws. loadNumber ties an answer to its request, so one that arrives after a newer load
 * or a close is dropped.
 */
#include "media/ui/VideoView.h"

#include <cstring>

namespace RecorderUi
{
using platform::media::VideoDecoder;

VideoView::VideoView (platform::media::VideoPlayback::Clock clock) : playback (std::move (clock))
{
    // Holds because paint() first fills the whole area with black.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

VideoView::~VideoView()
{
    stopTimer();
    joinLoader();
    playback.close();
}

// Blocks until the decoder has opened or failed. A std::thread that is still joinable ends the
// program when it is destroyed or assigned to, so this comes before both.
void VideoView::joinLoader()
{
    if (loader.joinable())
        loader.join();
}

void VideoView::loadAsync (const juce::URL& url, Completion done)
{
    closeVideo();
    const int number = ++loadNumber;
    const auto file = url.getLocalFile();
    loader = std::thread (
        [safe = juce::Component::SafePointer<VideoView> (this), number, file, url, done = std::move (done)]() mutable
        {
            juce::String error;
            // Shared so that the posted answer can hand the decoder over, or free it when the
            // answer is dropped.
            auto decoder = std::make_shared<std::unique_ptr<VideoDecoder>> (VideoDecoder::open (file, error));
            juce::MessageManager::callAsync (
                [safe, number, url, error, decoder, done = std::move (done)]
                {
                    auto* view = safe.getComponent();
                    // A dropped answer does not call done; its decoder is freed with the last copy
                    // of the shared pointer.
                    if (view == nullptr || view->loadNumber != number)
                        return;
                    view->joinLoader();
                    if (*decoder == nullptr)
                    {
                        view->setMessage (error);
                        if (done != nullptr)
                            done (url, juce::Result::fail (error));
                        return;
                    }
                    view->playback.start (std::move (*decoder));
                    view->startTimerHz (frameTimerHz);
                    // Tries for the first picture at once instead of waiting for the first timer
                    // tick.
                    view->pollFrame();
                    if (done != nullptr)
                        done (url, juce::Result::ok());
                });
        });
}

void VideoView::closeVideo()
{
    // Raised before the join, so an answer that the loader has already posted finds a different
    // number and does nothing.
    ++loadNumber;
    stopTimer();
    joinLoader();
    playback.close();
    frame = juce::Image();
    frameTime = -1.0;
    message.clear();
    repaint();
}

bool VideoView::pollFrame()
{
    if (! playback.takeDueFrame (decoded))
        return false;
    if (decoded.width <= 0 || decoded.height <= 0)
        return false;
    // The image is reused while the size stays the same and is replaced only when the video's
    // dimensions change.
    if (! frame.isValid() || frame.getWidth() != decoded.width || frame.getHeight() != decoded.height)
        frame = juce::Image (juce::Image::ARGB, decoded.width, decoded.height, false);
    {
        juce::Image::BitmapData out (frame, juce::Image::BitmapData::writeOnly);
        // Four bytes a pixel, so a row 1920 wide is 7680 bytes. Rows are copied singly because the
        // image's lines may be spaced further apart than the tightly packed decoded ones.
        const size_t rowBytes = (size_t) decoded.width * 4;
        for (int y = 0; y < decoded.height; ++y)
            std::memcpy (out.getLinePointer (y), decoded.pixels.data() + rowBytes * (size_t) y, rowBytes);
    }
    frameTime = decoded.pts;
    repaint();
    // The frame is due now: painted at once rather than with the window's next batch of
    // repaints, which would put the picture up to one of those periods behind the sound.
    if (auto* peer = getPeer(); peer != nullptr && isShowing())
        peer->performAnyPendingRepaintsNow();
    return true;
}

void VideoView::showFrame (const juce::Image& image)
{
    frame = image;
    frameTime = 0.0;
    repaint();
}

void VideoView::setMessage (const juce::String& text)
{
    message = text;
    repaint();
}

void VideoView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    // Scaled to fit with its proportions kept: 1920 by 1080 in a 400 by 400 view becomes 400 by
    // 225, with black above and below.
    if (frame.isValid() && ! getLocalBounds().isEmpty())
        g.drawImage (frame, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
    if (message.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (15.0f));
        g.drawFittedText (message, getLocalBounds().reduced (12), juce::Justification::centred, 3);
    }
}
} // namespace RecorderUi
