// Shots of the supporter's "Remote support" window: the code page, waiting for the
// customer, connected with two shared windows and the customer's pointer,
// reconnecting, and an ended page.

#include "online/ui/help/OrvixLinkSupportWindow.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"

namespace
{
using uishot::Placement;

/** Support actions with a fixed status and picture, for the shots. */
struct ShotSupport final : OrvixLinkSupport::Actions
{
    OrvixLinkHelp::Status status;
    OrvixLinkSupport::View view;
    std::vector<std::vector<uint32_t>> pixels;

    OrvixLinkHelp::Status supportStatus() override { return status; }
    void join (const juce::String&) override {}
    void end() override {}
    void reset() override {}
    void withView (const std::function<void (const OrvixLinkSupport::View&)>& callback) override
    {
        if (! view.windows.empty())
            callback (view);
    }
    void sendInput (const OrvixLinkSupport::InputEvent&) override {}
    OrvixLinkSupport::Stats stats() override { return { 28, 64.0 }; }
    bool windowControl() override { return true; }
    OrvixLinkSupport::LinkInfo linkInfo() override
    {
        OrvixLinkSupport::LinkInfo info;
        info.valid = true;
        info.numbers = { 1, 0, 1, 28, 3400, 70 };
        info.level = 80;
        info.limited = 0;
        return info;
    }
    void setQuality (int) override {}
    void closeWindow (int) override {}
    void moveWindow (int, int, int) override {}

    /** Adds a window whose picture is drawn by `draw` into a width x height image. */
    void addWindow (int id, int order, juce::Rectangle<int> area, const juce::String& title, bool frame,
                    const std::function<void (juce::Graphics&, juce::Rectangle<int>)>& draw)
    {
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics g (image);
            draw (g, image.getBounds());
        }
        std::vector<uint32_t> rows ((size_t) (area.getWidth() * area.getHeight()));
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (rows.data() + (size_t) (y * area.getWidth()), data.getLinePointer (y), (size_t) area.getWidth() * 4);
        pixels.push_back (std::move (rows));

        OrvixLinkSupport::View::Window w;
        w.id = id;
        w.order = order;
        w.x = area.getX();
        w.y = area.getY();
        w.width = area.getWidth();
        w.height = area.getHeight();
        w.stride = area.getWidth() * 4;
        w.generation = 1;
        w.known = frame;
        w.closable = frame;
        w.movable = frame;
        w.title = title;
        view.windows.push_back (w);
        for (size_t i = 0; i < view.windows.size(); ++i)
            view.windows[i].pixels = reinterpret_cast<const unsigned char*> (pixels[i].data());
    }
};

/** The content with the actions it reads, kept together for the shot's life. */
struct SupportShot : juce::Component
{
    explicit SupportShot (std::unique_ptr<ShotSupport> a) : actions (std::move (a)), content (*actions)
    {
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
    }
    void resized() override { content.setBounds (getLocalBounds()); }

    std::unique_ptr<ShotSupport> actions;
    OrvixLinkSupport::Content content;
};

OrvixLinkHelp::Status statusOf (int state, int reason = 0, int secondsLeft = 0)
{
    OrvixLinkHelp::Status s;
    s.state = state;
    s.reason = reason;
    s.helperName = "Rina Hartono";
    s.reconnectSecondsLeft = secondsLeft;
    s.requestSecondsLeft = secondsLeft;
    return s;
}

void drawMixer (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.fillAll (juce::Colour (stripAreaBg));
    g.setColour (juce::Colour (statusBg));
    g.fillRect (area.removeFromTop (40));
    for (int i = 0; i < 8; ++i)
    {
        const auto strip = juce::Rectangle<int> (12 + i * 86, 52, 78, area.getHeight() - 24);
        g.setColour (juce::Colour (sectionBg));
        g.fillRoundedRectangle (strip.toFloat(), 4.0f);
        g.setColour (juce::Colour (faderTrack));
        g.fillRect (strip.getCentreX() - 2, strip.getY() + 120, 4, strip.getHeight() - 150);
        g.setColour (juce::Colour (faderCap));
        g.fillRect (strip.getCentreX() - 14, strip.getY() + 150 + i * 17, 28, 14);
        g.setColour (juce::Colour (meterGreen));
        g.fillRect (strip.getRight() - 10, strip.getBottom() - 40 - i * 20, 4, 30 + i * 20);
        g.setColour (juce::Colour (textNormal));
        g.setFont (12.0f);
        g.drawText ("Ch " + juce::String (i + 1), strip.withHeight (24), juce::Justification::centred);
    }
}

void drawEffect (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.fillAll (juce::Colour (sectionBg));
    g.setColour (juce::Colour (accEq));
    juce::Path curve;
    curve.startNewSubPath (10.0f, (float) area.getCentreY());
    for (int x = 10; x < area.getWidth() - 10; x += 4)
        curve.lineTo ((float) x, (float) area.getCentreY() - 40.0f * std::sin ((float) x / 40.0f));
    g.strokePath (curve, juce::PathStrokeType (2.0f));
}

std::unique_ptr<juce::Component> shot (std::unique_ptr<ShotSupport> actions)
{
    return std::make_unique<SupportShot> (std::move (actions));
}

std::unique_ptr<juce::Component> codeShot()
{
    auto a = std::make_unique<ShotSupport>();
    auto s = shot (std::move (a));
    static_cast<SupportShot&> (*s).content.codeEntry().setText ("4829", true);
    return s;
}

std::unique_ptr<juce::Component> waitingShot()
{
    auto a = std::make_unique<ShotSupport>();
    a->status = statusOf (5, 0, 47);
    return shot (std::move (a));
}

std::unique_ptr<ShotSupport> connectedActions (int state)
{
    auto a = std::make_unique<ShotSupport>();
    a->status = statusOf (state, 0, 24);
    a->view.frame = { 0, 0, 760, 548 };
    a->addWindow (0, 0, { 0, 28, 720, 480 }, "Zantu Mix", true, drawMixer);
    a->addWindow (7, 1, { 400, 268, 360, 280 }, "EQ - Vocals", true, drawEffect);
    a->view.pointerVisible = true;
    a->view.pointerX = 0.3f;
    a->view.pointerY = 0.4f;
    a->view.paused = state == 8;
    return a;
}

std::unique_ptr<juce::Component> connectedShot() { return shot (connectedActions (7)); }
std::unique_ptr<juce::Component> reconnectingShot() { return shot (connectedActions (8)); }

std::unique_ptr<juce::Component> endedShot()
{
    auto a = std::make_unique<ShotSupport>();
    a->status = statusOf (9, 3);
    return shot (std::move (a));
}

const uishot::Registration code ({ "support.code", { 1000, 640 }, Placement::fill, codeShot });
const uishot::Registration waiting ({ "support.waiting", { 1000, 640 }, Placement::fill, waitingShot });
const uishot::Registration connected ({ "support.connected", { 1000, 640 }, Placement::fill, connectedShot });
const uishot::Registration reconnecting ({ "support.reconnecting", { 1000, 640 }, Placement::fill, reconnectingShot });
const uishot::Registration ended ({ "support.ended", { 1000, 640 }, Placement::fill, endedShot });
} // namespace
