#pragma once

// MeterStripUi::Content: the body of the Meter Strip, the same in its own
// window and docked under the mixer. A row of channel meter columns (one per
// visible strip, in the mixer's left-to-right order) in a horizontally
// scrolling holder under the CHANNEL METERS fold bar, the split grabs of the
// lower area and a bottom bar of controls. Up to four Meter Suite panel cards
// (MeterStripPanels.h) sit in a column at the right, or, with the Large view
// (MeterStripLargeView.h) on, in rows beside the meters and the view. Its
// layout state is one line of text stored through the host
// (`meterStripSizes`), the pinned panels another (`meterStripPanels`).
//
// The columns show the strips' own display levels (ChannelStrip::meterLevelL
// and R, refreshed by the main timer), so a column always agrees with the
// strip's meter, including its meter source; a column only adds a held peak.
// The 30 Hz timer compares two floats per column and repaints a column's bar
// band only when its level moved; the column list is checked every 10th tick
// and the peak read-outs every 8th.
//
// Message thread only. Callbacks that close or move the body are posted by
// its owner; the body never reaches its owner except through them.

#include "ui/meters/MeterStripGrabs.h"
#include "ui/meters/MeterStripHost.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace MeterStripUi
{
class PanelBox;
class LargeView;

/** Panel kinds, the index into Content::panels. */
enum PanelKind
{
    loudnessPanel = 0,
    levelPanel = 1,
    spectrumPanel = 2,
    fieldPanel = 3,
    numPanelKinds = 4
};

/** The saved layout values, with their initial values; stored as one text (layoutText). */
struct LayoutFields
{
    float largeShare = 0.0f, spectrumShare = 0.45f;
    std::array<int, 5> panelSizes {};
    int cardWidth = 0;
    bool metersFolded = false;
    int levelWidth = 100;
    bool analyserFolded = false, spectrogramFolded = false;
    std::array<bool, 5> panelUp {};
    bool ledMode = false;
};

/** Applies a stored layout text: pieces split at ";", key before the first "=", later pieces win,
    unknown keys ignored, every value kept in its range. */
void readLayoutText (LayoutFields& fields, const juce::String& text);
/** The text form of the fields, in the fixed key order. */
juce::String layoutText (const LayoutFields& fields);

/** Meter column widths: the steps of the "+" and "−" buttons and keys, and the reset width. */
constexpr int minMeterWidth = 30, maxMeterWidth = 180, resetMeterWidth = 74;
int widerMeterWidth (int width);
int narrowerMeterWidth (int width);

class Content : public juce::Component, private juce::Timer, public LayoutFields
{
public:
    explicit Content (Host host);
    ~Content() override;

    // ---- owner callbacks (each may be empty) ----------------------------------------------
    std::function<void (bool)> onLargeChanged, onTopChanged, onDockRequest;
    std::function<void()> onWidthChanged;

    // ---- values of the layout pass ---------------------------------------------------------
    bool levelHasOwnWidth = true;
    int maxLevelWidth = 0, levelWidthNow = 0, maxCardWidth = 0, cardWidthNow = 290, lowerHeightNow = 0, lowerAvailable = 0;
    int suiteLayoutKey = -1;

    Host host;
    juce::TextButton onTopButton, panelsButton, pinButton;
    /** Set by the dock owner right after construction. */
    bool docked = false;
    /** The Meter Suite input picker and the strips of its entries (item id = position + 1). */
    juce::ComboBox sourceCombo;
    std::vector<juce::Component::SafePointer<ChannelStrip>> sourceStrips;
    /** The monitored strip the picker showed when it was last filled. */
    juce::Component::SafePointer<ChannelStrip> shownMonitorStrip;
    juce::Label sourceLabel;
    juce::TextButton largeButton;
    std::unique_ptr<LargeView> largeView;
    SplitGrab largeHeightGrab, specWidthGrab, levelWidthGrab, specHeightGrab;
    FoldBar foldBar;
    /** The pool of "Panel height" grabs of the stacked column; unused ones are hidden, never deleted. */
    std::vector<std::unique_ptr<SplitGrab>> panelGrabs;
    int dragStartSize = 0;
    std::array<int, 2> panelDragStart {};
    bool panelsShown = false;
    int suiteCountSeen = -1, minWidthSeen = -1;
    uint32_t slowTick = 0;
    juce::Component panelColumn, panelStack;
    std::array<std::unique_ptr<PanelBox>, numPanelKinds> panels;
    juce::Label widthHint;
    juce::TextButton narrowerButton, widerButton;

    class Column : public juce::Component
    {
    public:
        class TwoLines : public juce::Label
        {
        public:
            void paint (juce::Graphics&) override;
        };

        Column (Content& owner, ChannelStrip* strip, int index);

        juce::Component::SafePointer<ChannelStrip> strip;
        int index;
        juce::Label peakLabel;
        TwoLines nameLines;
        float leftLevel = -100.0f, rightLevel = -100.0f, heldPeak = -100.0f;
        int shownPeakTenths = -1000;

        void updateTexts();
        void showSourceMenu (bool fromMouse);
        /** The menu of a scope: this channel, or every metered channel. */
        juce::PopupMenu sourceMenu (bool allChannels) const;
        /** A chosen item (0 = dismissed) for the column's strip, or for every metered strip. */
        static void applySource (juce::Component::SafePointer<Column> column, bool allChannels, int result);
        /** One level bar, linear in dB from -60 (empty) to +6 (full). */
        static void drawBar (juce::Graphics& g, juce::Point<float> topLeft, juce::Point<float> size, float levelDb);
        /** The band the bars occupy, the most a level change repaints. */
        juce::Rectangle<int> barBand() const;
        /** The rows a level change from the old levels to the shown ones changes: each bar's
            moved end (with a pixel of margin), nothing for a bar that did not move. Each part is
            repainted on its own; the union is returned. */
        juce::Rectangle<int> repaintMovedEnds (float oldLeftDb, float oldRightDb);
        /** The area the last level change repainted. */
        juce::Rectangle<int> lastRepaintArea;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;

        /** Paints of this column since it was made (the repaint economy is measured by it). */
        int paintCount = 0;

    private:
        /** A bar's place: left x and width, and the top and bottom of its full height. */
        struct BarPlace
        {
            int x = 0, width = 0;
            float top = 0.0f, bottom = 0.0f;
        };
        std::array<BarPlace, 2> barPlaces() const;
        /** The y the lit part of a bar starts at for that level. */
        static float litTop (const BarPlace& place, float levelDb);
        /** Makes the two pictures again when the size or the bar colours changed. */
        void refreshPictures();

        Content& owner;
        // The column drawn unlit (well and gloss) and fully lit (well, both bars at full scale,
        // gloss), on the body's ground, once per size and theme: a paint copies rows of one or
        // the other, and the column is opaque.
        juce::Image unlit, lit;
        std::array<juce::uint32, 2> pictureColours {};
    };

    juce::Viewport viewport;
    juce::Component holder;
    int meterWidth = resetMeterWidth;
    juce::StringArray columnNames;
    juce::OwnedArray<Column> columns;
    uint32_t tick = 0; // timer calls; wraps harmlessly
    static constexpr uint32_t columnCheckTicks = 10;

    // ---- layout text and actions -----------------------------------------------------------
    void readLayoutString (const juce::String& text);
    void layoutString();
    void showPanelsMenu();
    /** The Panels menu: 100 Loudness, 101 Level / VU, 103 Stereo Field, 102 "Spectrum (small)". */
    juce::PopupMenu panelsMenu() const;
    /** A chosen Panels item (0 = dismissed, anything outside 100..103 is ignored). */
    static void panelsMenuResult (juce::Component::SafePointer<Content> content, int id);
    static juce::String panelKindName (int kind);
    /** Stacks the shown cards in the panel column (compact mode). */
    void layoutPanels();

    // ---- panels (MeterStripPanels.cpp) ---------------------------------------------------
    /** Creates the card of a kind 0..3 unless it exists. */
    void setPanel (int kind, bool pinned);
    /** Existing cards whose pin button is on. */
    int pinnedPanelCount() const;
    bool isPinned (int kind) const;
    /** The card of that kind is part of the current layout: pinned, and for the small spectrum
        only while the Large view is off. */
    bool isPanelShown (int kind) const;
    /** The panel column is open and shows at least one card. */
    bool panelsVisible() const;
    /** Stores "open," and the tokens of the pinned kinds (`meterStripPanels`). */
    void savePanels();
    juce::String panelText() const;
    void refreshSuitePicker();
    /** The suite the panels and the Large view show: the host's, else the first pinned to the
        sidebar, else the first listed; null when there is none. */
    MeterSuiteEffect* currentSuite() const;
    /** The narrowest body that fits the Large mode rows; 0 without the Large view or panels. */
    int largeViewMinWidth() const;

    // ---- Large view (MeterStripLargeView.cpp) ---------------------------------------------
    void setLarge (bool on, bool announce);
    bool hasLargeView() const { return largeView != nullptr; }

    // ---- columns ---------------------------------------------------------------------------
    std::vector<ChannelStrip*> meteredStrips() const;
    void rebuildColumns();
    void updateColumns();
    void setMeterWidth (int width);
    bool handleWidthKeys (int keyCode, juce::ModifierKeys modifiers);

    /** The bar term of the minimum width: 430 floating or 350 docked, +212 with the input picker. */
    int barMinWidth() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void timerCallback() override;

private:
    bool sizedOnce = false;
    void toggleFold();
    void toggleOnTop();
    void wireGrabs();
    juce::Rectangle<int> layoutLarge (int mainWidth, int slot, int available);
    SplitGrab& panelGrab (size_t index);
};
} // namespace MeterStripUi
