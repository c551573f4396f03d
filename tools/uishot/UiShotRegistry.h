#pragma once

// The shot registry of uishot. Each UI library's shots live in one file of
// this folder (LookShots.cpp, ...) and register themselves with one static
// uishot::Registration per shot:
//
//     static const uishot::Registration buttons ({ "look.buttons", { 560, 300 },
//         uishot::Placement::fill, [] { return std::make_unique<MyBoard>(); } });
//
// A shot builds its component in a realistic state; the tool sizes it (fill)
// or keeps its size and centres it on the window background (window), then
// draws it into a PNG. Texts go through tr, as the program does.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace uishot
{
enum class Placement
{
    fill, // the component is given the picture's size
    window // the component keeps its own size, centred on bodyBg
};

struct Shot
{
    juce::String name;
    juce::Point<int> defaultSize;
    Placement placement = Placement::fill;
    std::function<std::unique_ptr<juce::Component>()> make;
};

/** Thrown while a shot is made when it cannot draw what it names (its menu or window did not
    open, it made no component): the tools report the shot's name with the reason and fail,
    rather than write a picture without it or draw nothing. */
struct ShotFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** Adds a shot; a second shot of the same name replaces the first. */
void registerShot (Shot shot);

/** Every shot, sorted by name. */
std::vector<Shot> allShots();

/** The shot of that name, or null. */
const Shot* findShot (const juce::String& name);

/** Builds the shot's component and draws it into a picture of that size; a
    window shot without a size asked for (growToFit) grows the picture so it is
    never cut. Posted set-up runs for 30 ms first. A scale above 1 draws it as the UI zoom of
    that factor shows it: the picture is that many times larger, the layout unchanged. Throws
    ShotFailure when the shot cannot draw what it names. */
juce::Image renderShot (const Shot& shot, juce::Point<int> size, bool growToFit, float scale = 1.0f);

/** Makes the graphics context a picture is drawn through, for the picture it draws into. */
using ContextMaker = std::function<std::unique_ptr<juce::LowLevelGraphicsContext> (juce::Image&)>;

/** Told, once the picture is drawn and before the shot's component is deleted, the component
    and the transform from its coordinates to the picture's pixels. */
using PaintedComponent = std::function<void (juce::Component&, const juce::AffineTransform& toPicture)>;

/** As above, the whole picture drawn through one context of makeContext's (contrastdump and
    fitdump record what is drawn): a window shot is painted in place rather than through a
    snapshot of its own, so every text it draws passes through that context. afterPainting, if
    given, is told the component drawn (so a recorder can ask what was drawn where). */
juce::Image renderShot (const Shot& shot, juce::Point<int> size, bool growToFit, float scale, const ContextMaker& makeContext,
                        const PaintedComponent& afterPainting = {});

/** The fixed moment the shots' moving pictures are drawn at (ms). */
double shotClockMs();

/** Sets up a process that draws shots, once the framework runs: the dedicated effect editors,
    installed as the program installs them at start-up, and the clock of the moving pictures
    (the modulation displays' LFO, the indeterminate progress bar's sweep) held at
    shotClockMs, so that a shot draws the same pixels in every tool that draws it and in every
    run. uishot, contrastdump and fitdump all start through it. */
void prepareShotProcess();

/** Draws the shots that follow in that language (0 English, 1 Indonesian) as the program shows
    it: tr's language and the framework's own texts (the plug-in list's columns, the file
    chooser), installed by the program's own function. Message thread, once the framework runs. */
void useLanguage (int language);

/** Serves plug-in scan requests when started with the scanner's command line
    (the plug-in shots scan through a child started as this program); LV2 state
    files go to a temporary folder of that name. False for any other command line. */
bool serveScansIfAsked (const juce::String& commandLine, const char* stateFolderName);

/** What the shots of one process share and some of them change without putting it back: the
    look variables and the chosen theme's name, the strips' program-wide view settings (width,
    sections and their sizes, faders as knobs, pan as slider, the mixer's slot rows), the device's
    channel counts and names with the user's I/O names, the default Master output, and the
    settings folder, data folder and audio device a main window shot points the process at. A tool that draws many
    shots in one run takes it before the first and puts it back before each, so that every shot
    starts as it does drawn alone (uishot NAME). */
class SharedState
{
public:
    static SharedState capture();
    void restore() const;

private:
    struct Opaque;
    std::shared_ptr<const Opaque> state;
};

/** A new folder of the user's alone (0700) in the temporary folder, named prefix and a suffix
    the system makes unique (mkdtemp): two processes drawing shots at once never share a home,
    as two that each took the first free name could. An invalid file when none could be made. */
juce::File makeShotHome (const juce::String& prefix);

/** Registers a shot when constructed (use one static object per shot). */
struct Registration
{
    explicit Registration (Shot shot) { registerShot (std::move (shot)); }
};

/** A board for shots of several controls: the window background with the
    children laid out in cells (row by row), each with a caption above it. */
class Board : public juce::Component
{
public:
    explicit Board (int columns, int cellHeight = 44, int gap = 12);

    /** Adds a child under a caption; the board owns it. */
    template <typename ComponentType>
    ComponentType& add (const juce::String& caption, std::unique_ptr<ComponentType> child)
    {
        auto& ref = *child;
        addAndMakeVisible (ref);
        cells.push_back ({ caption, std::move (child) });
        return ref;
    }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Cell
    {
        juce::String caption;
        std::unique_ptr<juce::Component> component;
    };
    std::vector<Cell> cells;
    int columns;
    int cellHeight;
    int gap;
    static constexpr int captionHeight = 14;
};

/** A component that paints with a function (for looks drawn straight through the look and feel). */
class Painted : public juce::Component
{
public:
    explicit Painted (std::function<void (juce::Graphics&, Painted&)> painter) : paintFn (std::move (painter)) {}
    void paint (juce::Graphics& g) override { paintFn (g, *this); }

private:
    std::function<void (juce::Graphics&, Painted&)> paintFn;
};
} // namespace uishot
