/*
 * Builds every effect face as a tree of juce::var objects and hands it out by layout name, as the
 * tree or as JSON text. A layout function fills a local Face: it assigns the window and, where
 * needed, the skins, adds controls to parts and painted items to decor, then wraps them with
 * document(). Parts and plates refer to skins by key string alone, so a key must be spelled the
 * same in f.skins and at each use. Positions are in the window's own units, while skin layers use
 * a separate 0 to 100 box. The table near the end ties names to functions, and each request builds
 * a new tree.
 */
#include "tools/resourcegen/FaceLayouts.h"

#include <cmath>
#include <functional>

namespace
{
using Props = std::initializer_list<std::pair<const char*, juce::var>>;

// Props is an initializer_list, whose array lives only until the end of the calling expression, so
// the pairs are copied into the object here and the list itself must never be stored.
juce::var object (Props props)
{
    auto* o = new juce::DynamicObject();
    // DynamicObject keeps its properties in the order they are first set, so the order of the
    // braces at the call is the order of keys in the JSON.
    for (const auto& [key, value] : props)
        o->setProperty (key, value);
    // The var takes over the reference-counted object; from here on copies of the var share it
    // rather than duplicate it.
    return juce::var (o);
}

// Adds or overwrites properties in place. The target must already hold a DynamicObject, and since
// copies of a var share their object, the change shows through every copy.
void set (juce::var& target, Props props)
{
    for (const auto& [key, value] : props)
        target.getDynamicObject()->setProperty (key, value);
}

// Rounds to two decimals, which keeps path strings short and free of floating-point tails: 50 - 29
// cos 30° = 24.8853 becomes 24.89.
juce::String number (double v) { return juce::String (std::round (v * 100.0) / 100.0); }

// ---- skins ------------------------------------------------------------------------------

/** The console knob: shadow, body, rim, a brushed cap of twelve wedges, the cap's edge and the
    pointer, the one layer that turns with the value. */
juce::var consoleKnobSkin()
{
    juce::Array<juce::var> layers;
    // Layers are listed from the bottom up. The shadow ellipse is centred on (50, 51), one unit
    // below the knob's centre, because 8 + 86 / 2 = 51.
    layers.add (object ({ { "shape", "ellipse" }, { "x", 7 }, { "y", 8 }, { "w", 86 }, { "h", 86 }, { "fill1", "ff101012" }, { "shadowColour", "b0000000" }, { "shadowBlur", 7 }, { "shadowDy", 4 } }));
    // Body and rim share one box, 8 to 92 on both axes, so both are centred on (50, 50), the point
    // the wedges and the pointer are built around.
    layers.add (object ({ { "shape", "ellipse" }, { "x", 8 }, { "y", 8 }, { "w", 84 }, { "h", 84 }, { "fillType", "radial" }, { "fill1", "ff5c5e64" }, { "fill2", "ff17181b" }, { "fillCx", 38 }, { "fillCy", 30 } }));
    layers.add (object ({ { "shape", "ring" }, { "x", 8 }, { "y", 8 }, { "w", 84 }, { "h", 84 }, { "thickness", 4 }, { "fillType", "linear" }, { "fill1", "ffb4b6bc" }, { "fill2", "ff3a3b40" }, { "fillAngle", 90 } }));
    constexpr int wedges = 12;
    // The radius is repeated as text in the arc command "A29 29" and as the 58-wide ring below;
    // all three must change together or the cap's edge breaks apart.
    constexpr double pi = 3.14159265358979323846, r = 29.0;
    for (int i = 0; i < wedges; ++i)
    {
        // Angles run clockwise from twelve o'clock: x uses the sine and y the negative cosine, as
        // y grows downward. Wedge 0 goes from (50, 21) to (64.5, 24.89), and wedge 11 ends at a
        // full turn, back at (50, 21).
        const auto a0 = 2.0 * pi * i / wedges, a1 = 2.0 * pi * (i + 1) / wedges;
        // Centre, line to the first rim point, arc to the second, close. The large-arc flag is 0
        // because a wedge spans only 30 degrees, and the sweep flag is 1 for clockwise.
        const auto path = "M50 50 L" + number (50.0 + r * std::sin (a0)) + " " + number (50.0 - r * std::cos (a0)) + " A29 29 0 0 1 "
                          + number (50.0 + r * std::sin (a1)) + " " + number (50.0 - r * std::cos (a1)) + " Z";
        // The two greys alternate, which needs an even wedge count; an odd one would put two equal
        // wedges side by side at the top.
        const auto shade = i % 2 == 0 ? "ffc9cbd0" : "ffa9abb1";
        layers.add (object ({ { "shape", "path" }, { "path", path }, { "fill1", shade } }));
    }
    // 21 + 58 / 2 = 50 and the radius is 29, so the ring lies exactly on the outer edge of the
    // wedges.
    layers.add (object ({ { "shape", "ring" }, { "x", 21 }, { "y", 21 }, { "w", 58 }, { "h", 58 }, { "thickness", 2 }, { "fill1", "ff6e7076" } }));
    // Drawn pointing straight up at x = 50, its unturned position; it runs from 12 to 34 and so
    // crosses the cap's edge at 21.
    layers.add (object ({ { "shape", "line" }, { "x1", 50 }, { "y1", 12 }, { "x2", 50 }, { "y2", 34 }, { "strokeWidth", 4 }, { "fillType", "solid" }, { "fill1", "fff4f1ea" }, { "rotate", true } }));
    // Marks all layers in one pass, so a layer added above needs no "when" of its own. A layer
    // that did set one would have it overwritten here.
    for (auto& layer : layers)
        set (layer, { { "when", "always" } });
    return object ({ { "type", "knob" }, { "layers", layers } });
}

/** A rounded key: dark when off, lit in the accent when on, the label on top. */
juce::var chipSkin (const char* accent, const char* litText)
{
    juce::Array<juce::var> layers;
    // The off and on bodies have the same box, radius and stroke and exclude each other through
    // "when", so switching changes the fill and never the outline.
    layers.add (object ({ { "shape", "roundRect" }, { "x", 0 }, { "y", 0 }, { "w", 100 }, { "h", 100 }, { "stretchX", true }, { "stretchY", true }, { "radius", 14 }, { "fillType", "linear" }, { "fill1", "ff3a3b40" }, { "fill2", "ff1c1d20" }, { "strokeWidth", 3 }, { "strokeColour", "ff0a0a0c" }, { "when", "off" } }));
    layers.add (object ({ { "shape", "roundRect" }, { "x", 0 }, { "y", 0 }, { "w", 100 }, { "h", 100 }, { "stretchX", true }, { "stretchY", true }, { "radius", 14 }, { "fill1", accent }, { "strokeWidth", 3 }, { "strokeColour", "ff0a0a0c" }, { "when", "on" } }));
    // White at alpha 0x30, about 19 percent, lightens whichever body is beneath it, so one layer
    // serves both states. It comes before the labels and therefore leaves the text colour alone.
    layers.add (object ({ { "shape", "roundRect" }, { "x", 0 }, { "y", 0 }, { "w", 100 }, { "h", 100 }, { "stretchX", true }, { "stretchY", true }, { "radius", 14 }, { "fill1", "30ffffff" }, { "when", "pressed" } }));
    // The label is split by state because its colour must suit the body: the lit text is white on
    // the red key but nearly black on the amber one. Both boxes are equal, so the text does not
    // move.
    layers.add (object ({ { "shape", "label" }, { "x", 4 }, { "y", 10 }, { "w", 92 }, { "h", 80 }, { "stretchX", true }, { "stretchY", true }, { "textSize", 46 }, { "bold", true }, { "textColour", "ffd8d4ca" }, { "when", "off" } }));
    layers.add (object ({ { "shape", "label" }, { "x", 4 }, { "y", 10 }, { "w", 92 }, { "h", 80 }, { "stretchX", true }, { "stretchY", true }, { "textSize", 46 }, { "bold", true }, { "textColour", litText }, { "when", "on" } }));
    return object ({ { "type", "button" }, { "layers", layers } });
}

/** A plate of brushed metal for name plates and badges. */
juce::var plateSkin (const char* top, const char* bottom, const char* edge)
{
    juce::Array<juce::var> layers;
    // The shape is fixed and the three colours come from the caller, so the steel, navy and dark
    // plates differ in colour only.
    layers.add (object ({ { "shape", "roundRect" }, { "x", 0 }, { "y", 0 }, { "w", 100 }, { "h", 100 }, { "stretchX", true }, { "stretchY", true }, { "radius", 10 }, { "fillType", "linear" }, { "fill1", top }, { "fill2", bottom }, { "strokeWidth", 2 }, { "strokeColour", edge } }));
    for (int i = 0; i < 4; ++i)
        layers.add (object ({ { "shape", "ellipse" }, { "x", i % 2 == 0 ? 6 : 86 }, { "y", i < 2 ? 38 : 38 }, { "w", 8 }, { "h", 8 }, { "anchorRight", i % 2 == 1 }, { "centreY", true }, { "fill1", "ff55565c" } }));
    return object ({ { "type", "plate" }, { "layers", layers } });
}

// ---- the document -------------------------------------------------------------------------

struct Face
{
    // Void until a layout assigns it, so each layout sets it before calling document().
    juce::var window;
    // Starts as an empty object rather than void, so a layout that defines no skins, such as
    // passiveEq, still writes an object under "skins".
    juce::var skins = object ({});
    // Both lists keep the order of the calls that fill them, and that order goes into the
    // document.
    juce::Array<juce::var> parts, decor;

    // Places a knob by its centre, unlike buttons and text, which take a top left corner. The
    // caption line follows from the size: cy 170 and size 64 give a labelY of 170 + 32 + 16 = 218.
    void knob (const char* param, double cx, double cy, double size, const juce::String& label, const char* skin = nullptr)
    {
        auto part = object ({ { "type", "knob" }, { "param", param }, { "cx", cx }, { "cy", cy }, { "size", size }, { "label", label }, { "labelY", cy + size / 2.0 + 16.0 }, { "kind", "smooth" } });
        // Without a skin the key is left out altogether instead of being written as an empty
        // value.
        if (skin != nullptr)
            set (part, { { "skin", skin } });
        parts.add (part);
    }

    // Adds a knob tied to one value of another parameter, which lets two knobs occupy the same
    // spot.
    void knobShownBy (const char* param, double cx, double cy, double size, const juce::String& label, const char* skin, const char* shownBy,
                      int shownAt)
    {
        knob (param, cx, cy, size, label, skin);
        // Patches the entry that knob() has just appended. This relies on knob() adding exactly
        // one part, at the end of the list.
        set (parts.getReference (parts.size() - 1), { { "showParam", shownBy }, { "showValue", shownAt } });
    }

    // A negative value means the button stands for the parameter as a whole. Several buttons that
    // select among choices share one param and each carry their own value from 0 up.
    void button (const char* param, int x, int y, int w, int h, const juce::String& text, const juce::String& title, int value = -1,
                 const char* skin = nullptr, const char* kind = "chip")
    {
        auto part = object ({ { "type", "button" }, { "param", param }, { "x", x }, { "y", y }, { "w", w }, { "h", h }, { "text", text }, { "title", title }, { "kind", kind } });
        // Zero has to pass this test, since it is a real choice: the "OFF" key of the chorus modes
        // is value 0.
        if (value >= 0)
            set (part, { { "value", value } });
        if (skin != nullptr)
            set (part, { { "skin", skin } });
        parts.add (part);
    }

    // Captions are stored as given, braces included, so "{LOW}" reaches the document unchanged.
    // The text is bold in every case, and kerning is written only when it is not zero.
    void text (const juce::String& caption, int x, int y, int w, int h, double size, const char* colour, const char* align = "centre",
               double kerning = 0.0)
    {
        auto entry = object ({ { "type", "text" }, { "text", caption }, { "x", x }, { "y", y }, { "w", w }, { "h", h }, { "size", size }, { "colour", colour }, { "bold", true }, { "align", align } });
        if (kerning != 0.0)
            set (entry, { { "kerning", kerning } });
        decor.add (entry);
    }

    // For decor that has no helper of its own, such as lines, rings and skin plates; the caller
    // must supply "type" itself.
    void add (Props props) { decor.add (object (props)); }

    // Only reads the Face. The vars inside share their objects with it, so the Face should be
    // complete before this is called.
    juce::var document (const char* effect, int typeId) const
    {
        return object ({ { "format", "zantumixui" }, { "version", 1 }, { "effect", effect }, { "typeId", typeId }, { "window", window }, { "skins", skins }, { "parts", parts }, { "decor", decor } });
    }
};

// Size, three colours and the bezel vary between faces; the other flags are the same for each of
// them and are therefore set in this one place.
juce::var window (int w, int h, const char* top, const char* bottom, const char* ink, bool blackBezel)
{
    return object ({ { "w", w }, { "h", h }, { "top", top }, { "bottom", bottom }, { "ink", ink }, { "dark", true }, { "premium", true }, { "slots", false }, { "blackBezel", blackBezel } });
}

juce::var passiveEq()
{
    Face f;
    f.window = window (1000, 490, "ff3b4a43", "ff2a362f", "ffece6d2", false);
    const char* panel = "ff8c8672";
    // Four rules mark the sections, 40-340, 360-660, 680-820 and 840-960, with gaps of 20 and
    // margins of 40 in a width of 1000. The captions below reuse each x and width, so they centre
    // over their rule.
    f.add ({ { "type", "rect" }, { "x", 40 }, { "y", 106 }, { "w", 300 }, { "h", 2 }, { "colour", panel } });
    f.add ({ { "type", "rect" }, { "x", 360 }, { "y", 106 }, { "w", 300 }, { "h", 2 }, { "colour", panel } });
    f.add ({ { "type", "rect" }, { "x", 680 }, { "y", 106 }, { "w", 140 }, { "h", 2 }, { "colour", panel } });
    f.add ({ { "type", "rect" }, { "x", 840 }, { "y", 106 }, { "w", 120 }, { "h", 2 }, { "colour", panel } });
    f.text ("PASSIVE EQ", 40, 22, 920, 30, 22.0, "ffece6d2", "centre", 0.3);
    f.text ("{LOW}", 40, 88, 300, 16, 11.0, "ffc3bdaa");
    f.text ("{HIGH BOOST}", 360, 88, 300, 16, 11.0, "ffc3bdaa");
    f.text ("{HIGH CUT}", 680, 88, 140, 16, 11.0, "ffc3bdaa");
    f.text ("{OUTPUT}", 840, 88, 120, 16, 11.0, "ffc3bdaa");
    f.text ("ZantuMix", 40, 458, 200, 16, 11.0, "ffaba79e", "left");

    // Knobs are centred on their section: the low pair at 115 and 265 lies evenly around 190, the
    // middle of 40 to 340, and the high pair at 435 and 585 around 510.
    f.knob ("Low Freq", 190, 170, 64, "CPS");
    f.knob ("Low Boost", 115, 330, 72, "BOOST");
    f.knob ("Low Atten", 265, 330, 72, "ATTEN");
    f.knob ("High Freq", 435, 170, 64, "KCS");
    f.knob ("High Boost", 585, 170, 64, "BOOST");
    f.knob ("Bandwidth", 510, 330, 72, "BANDWIDTH");
    f.knob ("Atten Freq", 750, 170, 64, "KCS");
    f.knob ("High Atten", 750, 330, 72, "ATTEN");
    f.knob ("Output", 900, 170, 64, "OUTPUT");
    // The -1 and nullptr stand for the defaults and are spelled out only to reach the last
    // argument. 860 + 80 / 2 = 900 puts the switch under the Output knob.
    f.button ("EQ In", 860, 310, 80, 30, "EQ IN", "EQ In", -1, nullptr, "toggle");
    return f.document ("Passive EQ", 57);
}

juce::var consoleEq()
{
    Face f;
    f.window = window (900, 412, "ffaa1818", "ff000000", "ffffffff", false);
    f.skins = object ({ { "knobZantuMixsmooth19", consoleKnobSkin() }, { "keyRed", chipSkin ("ffcc3829", "ffffffff") }, { "plateSteel", plateSkin ("ffd5d6da", "ff8d8f95", "ff2a2b2f") } });
    // Must equal the first key of f.skins above; every knob of this face finds its skin through
    // it.
    const char* knob = "knobZantuMixsmooth19";
    f.knob ("Input Gain", 80, 170, 62, "INPUT", knob);
    f.knob ("High Pass", 195, 170, 54, "HIGH PASS", knob);
    f.knob ("Low", 320, 170, 62, "LOW", knob);
    f.knob ("Low Freq", 320, 300, 48, "LOW FREQ", knob);
    f.knob ("Mid", 460, 170, 62, "MID", knob);
    f.knob ("Mid Freq", 460, 300, 48, "MID FREQ", knob);
    f.knob ("High", 600, 170, 62, "HIGH", knob);
    f.knob ("Drive", 725, 170, 54, "DRIVE", knob);
    f.knob ("Output", 830, 170, 62, "OUTPUT", knob);
    // 685 + 80 / 2 = 725, so the key sits directly under the Drive knob.
    f.button ("EQ In", 685, 282, 80, 32, "EQ IN", "EQ In", -1, "keyRed");

    // Each plate is added ahead of the caption that has the same box, so the text comes later in
    // the list than the metal it belongs on. Move the two together.
    f.add ({ { "type", "skinPlate" }, { "skin", "plateSteel" }, { "x", 300 }, { "y", 18 }, { "w", 300 }, { "h", 44 } });
    f.add ({ { "type", "skinPlate" }, { "skin", "plateSteel" }, { "x", 780 }, { "y", 366 }, { "w", 100 }, { "h", 28 } });
    f.text ("CONSOLE EQ", 300, 18, 300, 44, 20.0, "ff1a1a1c", "centre", 0.25);
    f.text ("ZantuMix", 780, 366, 100, 28, 11.0, "ff1a1a1c");
    // A caption spans the knobs it names: INPUT covers 40 to 240 over the knobs at 80 and 195,
    // while LOW SHELF covers 260 to 380, centred on the single column at 320.
    f.text ("{INPUT}", 40, 100, 200, 14, 10.0, "ffffd9d4");
    f.text ("{LOW SHELF}", 260, 100, 120, 14, 10.0, "ffffd9d4");
    f.text ("{MID}", 400, 100, 120, 14, 10.0, "ffffd9d4");
    f.text ("HIGH 12 kHz", 540, 100, 120, 14, 10.0, "ffffd9d4");
    f.text ("{OUTPUT}", 680, 100, 200, 14, 10.0, "ffffd9d4");
    return f.document ("Console EQ", 72);
}

juce::var plateReverb()
{
    Face f;
    f.window = window (1000, 310, "ff3a3d42", "ff25272b", "ffeceef2", false);
    // Two frames, 30-590 and 610-970, leave a gap of 20 and margins of 30. The knob rows below are
    // centred in them, on 310 and 790.
    f.add ({ { "type", "roundRect" }, { "x", 30 }, { "y", 70 }, { "w", 560 }, { "h", 210 }, { "radius", 8 }, { "stroke", "ff4a4e55" } });
    f.add ({ { "type", "roundRect" }, { "x", 610 }, { "y", 70 }, { "w", 360 }, { "h", 210 }, { "radius", 8 }, { "stroke", "ff4a4e55" } });
    f.add ({ { "type", "line" }, { "x1", 30 }, { "y1", 58 }, { "x2", 970 }, { "y2", 58 }, { "thickness", 1 }, { "colour", "ff5a5e66" } });
    // Bit 0 of i picks the side and i < 2 the row, giving corners (10, 10), (980, 10), (10, 290)
    // and (980, 290). With a size of 10, each dot stays 10 from the edges of the 1000 by 310
    // window.
    for (int i = 0; i < 4; ++i)
        f.add ({ { "type", "ellipse" }, { "x", i % 2 == 0 ? 10 : 980 }, { "y", i < 2 ? 10 : 290 }, { "w", 10 }, { "h", 10 }, { "colour", "ff5a5e66" } });
    f.text ("PLATE REVERB", 30, 18, 500, 30, 20.0, "ffeceef2", "left", 0.25);
    f.text ("{PLATE}", 30, 78, 560, 14, 10.0, "ffa9adb5");
    f.text ("{OUTPUT}", 610, 78, 360, 14, 10.0, "ffa9adb5");
    f.knob ("Decay", 130, 175, 76, "DECAY");
    f.knob ("Damping", 310, 175, 64, "DAMPING");
    f.knob ("Pre-Delay", 490, 175, 64, "PRE-DELAY");
    f.knob ("Low Cut", 700, 175, 56, "LOW CUT");
    f.knob ("Width", 790, 175, 56, "WIDTH");
    f.knob ("Mix", 880, 175, 64, "MIX");
    return f.document ("Plate Reverb", 73);
}

juce::var bassContour()
{
    Face f;
    f.window = window (1000, 330, "ff222224", "ff111112", "fff0d9a8", true);
    f.skins = object ({ { "keyAmber", chipSkin ("fff0b44a", "ff141414") } });
    // The meter goes straight into parts, as it has no helper and belongs with the controls rather
    // than the decor. It spans 400 to 600, centred in the window.
    f.parts.add (object ({ { "type", "meter" }, { "source", "gr0" }, { "x", 400 }, { "y", 84 }, { "w", 200 }, { "h", 126 } }));
    // The four knobs mirror each other around the meter's centre at 500: 90 with 910 and 250 with
    // 750.
    f.knob ("Level", 90, 150, 72, "LEVEL");
    f.knob ("Drive", 250, 150, 64, "DRIVE");
    f.knob ("Tune", 750, 150, 64, "TUNE");
    f.knob ("Mix", 910, 150, 72, "MIX");
    // Three keys of 60 with two gaps of 10 fill exactly the meter's width of 200.
    f.button ("AutoTrace", 400, 246, 60, 28, "AUTO", "AutoTrace", -1, "keyAmber");
    f.button ("Phase", 470, 246, 60, 28, "PHASE", "Phase", -1, "keyAmber");
    f.button ("Solo", 540, 246, 60, 28, "SOLO", "Solo", -1, "keyAmber");
    f.text ("BASS CONTOUR", 0, 16, 1000, 30, 20.0, "fff0d9a8", "centre", 0.3);
    f.text ("{INPUT}", 30, 64, 120, 14, 10.0, "ffa89a7a");
    f.text ("{SIDE-CHAIN}", 190, 64, 620, 14, 10.0, "ffa89a7a");
    f.text ("{REDUCTION}", 400, 214, 200, 14, 10.0, "ffa89a7a");
    f.text ("ZantuMix", 30, 300, 120, 16, 11.0, "ff8f887b", "left");
    return f.document ("Bass Contour", 74);
}

juce::var wideChorus()
{
    Face f;
    f.window = window (704, 280, "ff25272b", "ff101113", "ffe8e9ec", true);
    f.skins = object ({ { "keyBlue", chipSkin ("ff6fa8dc", "ff0d0e10") } });
    // The position in this array is the value written for "Mode", so the captions must stay in the
    // order of the parameter's choices.
    static const char* const modes[] = { "OFF", "1", "2", "3", "4", "1+4", "2+4", "3+4" };
    // The count must match the array. Keys are 46 wide at a pitch of 52, so the last one runs from
    // 404 to 450, inside the 40 to 452 of the caption above them.
    for (int i = 0; i < 8; ++i)
        f.button ("Mode", 40 + i * 52, 130, 46, 34, modes[i], juce::String ("Mode ") + modes[i], i, "keyBlue");
    f.knob ("Width", 520, 146, 60, "WIDTH");
    f.knob ("Mix", 620, 146, 60, "MIX");
    f.text ("WIDE CHORUS", 40, 24, 400, 30, 20.0, "ffe8e9ec", "left", 0.3);
    f.text ("{MODE}", 40, 104, 412, 14, 10.0, "ff9ea1a8");
    f.text ("{OUTPUT}", 480, 104, 190, 14, 10.0, "ff9ea1a8");
    f.text ("ZantuMix", 40, 248, 120, 16, 11.0, "ff86888e", "left");
    // The effect name written here is separate from the layout name WideChorus and from the title
    // on the face; changing one does not change the others.
    return f.document ("Dimension Chorus", 80);
}

juce::var digitalHall()
{
    Face f;
    f.window = window (700, 472, "ff2e507c", "ff0b1123", "ffe9edf6", true);
    f.skins = object ({ { "keyIce", chipSkin ("ffb9d6ff", "ff0b1123") }, { "plateNavy", plateSkin ("ff3c5f8e", "ff16264a", "ff0b1123") } });
    // As with the chorus modes, the index becomes the parameter value, so reordering these
    // captions would make the keys select different programs.
    static const char* const programs[] = { "HALL", "ROOM", "PLATE" };
    for (int i = 0; i < 3; ++i)
        f.button ("Program", 40 + i * 90, 100, 82, 30, programs[i], juce::String ("Program ") + programs[i], i, "keyIce");
    f.knob ("Reverb Time", 100, 230, 76, "REVERB TIME");
    f.knob ("Bass Time", 250, 230, 60, "BASS");
    f.knob ("Crossover", 370, 230, 60, "CROSSOVER");
    f.knob ("Treble Decay", 490, 230, 60, "TREBLE");
    f.knob ("Depth", 610, 230, 60, "DEPTH");
    // The lower knobs at 200 and 500 lie evenly around 350, the middle of the 700-wide window,
    // where the small name plate is centred too.
    f.knob ("Pre-Delay", 200, 386, 60, "PRE-DELAY");
    f.knob ("Mix", 500, 386, 60, "MIX");
    f.add ({ { "type", "skinPlate" }, { "skin", "plateNavy" }, { "x", 360 }, { "y", 24 }, { "w", 300 }, { "h", 40 } });
    f.add ({ { "type", "skinPlate" }, { "skin", "plateNavy" }, { "x", 300 }, { "y", 436 }, { "w", 100 }, { "h", 24 } });
    f.text ("DIGITAL HALL", 360, 24, 300, 40, 18.0, "ffe9edf6", "centre", 0.3);
    f.text ("ZantuMix", 300, 436, 100, 24, 11.0, "ffb9c4d8");
    f.text ("{PROGRAM}", 40, 80, 260, 14, 10.0, "ff9fb0cc", "left");
    f.text ("{REVERB}", 40, 160, 620, 14, 10.0, "ff9fb0cc", "left");
    f.text ("{MIX}", 40, 338, 620, 14, 10.0, "ff9fb0cc", "left");
    return f.document ("Digital Hall", 81);
}

juce::var halo()
{
    Face f;
    f.window = window (1040, 629, "ff1c1c1f", "ff111113", "ffe8e8ea", true);
    f.skins = object ({ { "keyRose", chipSkin ("ffe08aab", "ff141416") }, { "plateDark", plateSkin ("ff2a2a2f", "ff17171a", "ff3a3a40") } });
    const char* key = "keyRose";

    // The space on the left, the ring in the middle, tone and motion on the right; the plates are
    // the section headers (decor paints over the knob captions, so it keeps clear of them).
    f.add ({ { "type", "skinPlate" }, { "skin", "plateDark" }, { "x", 30 }, { "y", 72 }, { "w", 300 }, { "h", 20 } });
    f.add ({ { "type", "skinPlate" }, { "skin", "plateDark" }, { "x", 30 }, { "y", 342 }, { "w", 300 }, { "h", 20 } });
    f.add ({ { "type", "skinPlate" }, { "skin", "plateDark" }, { "x", 710 }, { "y", 72 }, { "w", 300 }, { "h", 20 } });
    f.add ({ { "type", "skinPlate" }, { "skin", "plateDark" }, { "x", 710 }, { "y", 252 }, { "w", 300 }, { "h", 20 } });
    f.add ({ { "type", "skinPlate" }, { "skin", "plateDark" }, { "x", 710 }, { "y", 442 }, { "w", 300 }, { "h", 20 } });
    f.add ({ { "type", "skinPlate" }, { "skin", "plateDark" }, { "x", 360 }, { "y", 502 }, { "w", 320 }, { "h", 20 } });
    // The ring spans 350 to 690 across, which leaves 20 to the left plates ending at 330 and 20 to
    // the right ones starting at 710. It refers to the same Size and Bloom parameters as the knobs
    // below.
    f.add ({ { "type", "haloRings" }, { "cx", 520 }, { "cy", 270 }, { "r", 170 }, { "colour", "ffe08aab" }, { "sizeParam", "Size" }, { "bloomParam", "Bloom" } });

    f.text ("HALO", 0, 16, 1040, 32, 24.0, "ffe8e8ea", "centre", 0.5);
    f.text ("{SPACE}", 40, 78, 280, 14, 10.0, "ff9a9aa2");
    f.text ("{SHIMMER}", 40, 348, 280, 14, 10.0, "ff9a9aa2");
    f.text ("{TONE}", 720, 78, 280, 14, 10.0, "ff9a9aa2");
    f.text ("{PAN}", 720, 258, 280, 14, 10.0, "ff9a9aa2");
    f.text ("{TREMOLO}", 720, 448, 280, 14, 10.0, "ff9a9aa2");
    f.text ("{OUTPUT}", 370, 508, 300, 14, 10.0, "ff9a9aa2");

    f.knob ("Size", 95, 150, 56, "SIZE");
    f.knob ("Decay", 180, 150, 56, "DECAY");
    f.knob ("Pre-Delay", 265, 150, 56, "PRE-DELAY");
    f.knob ("Bloom", 95, 250, 56, "BLOOM");
    f.knob ("Bloom Release", 180, 250, 56, "RELEASE");
    f.knob ("Fade", 265, 250, 56, "FADE");

    static const char* const shimmer[] = { "OFF", "OCT", "5TH", "OCT+5" };
    // Four keys at a pitch of 70 run from 42 to 316, within the section plate of 30 to 330.
    for (int i = 0; i < 4; ++i)
        f.button ("Shimmer", 42 + i * 70, 372, 64, 24, shimmer[i], juce::String ("Shimmer ") + shimmer[i], i, key);
    f.knob ("Shimmer Amount", 240, 462, 64, "AMOUNT");
    f.button ("Freeze", 40, 440, 90, 24, "FREEZE", "Freeze", -1, key);

    f.knob ("Low Cut", 780, 150, 52, "LOW CUT");
    f.knob ("High Cut", 860, 150, 52, "HIGH CUT");
    f.knob ("Tilt", 940, 150, 52, "TILT");

    f.button ("Pan", 720, 280, 60, 22, "PAN", "Pan", -1, key);
    // Two keys share one parameter, value 0 for free and 1 for tempo, whereas the Pan key beside
    // them carries no value.
    f.button ("Pan Sync", 800, 280, 60, 22, "FREE", "Pan Free", 0, key);
    f.button ("Pan Sync", 864, 280, 60, 22, "SYNC", "Pan Tempo", 1, key);
    // Rate and Note have the same position on purpose. Their showValue numbers must match the
    // values of the two sync keys above, so that for either setting just one of them applies.
    f.knobShownBy ("Pan Rate", 780, 360, 50, "RATE", nullptr, "Pan Sync", 0);
    f.knobShownBy ("Pan Note", 780, 360, 50, "NOTE", nullptr, "Pan Sync", 1);
    f.knob ("Pan Depth", 860, 360, 50, "DEPTH");
    f.knob ("Pan Wave", 940, 360, 50, "WAVE");

    f.button ("Tremolo", 720, 470, 60, 22, "TREM", "Tremolo", -1, key);
    f.button ("Tremolo Sync", 800, 470, 60, 22, "FREE", "Tremolo Free", 0, key);
    f.button ("Tremolo Sync", 864, 470, 60, 22, "SYNC", "Tremolo Tempo", 1, key);
    // The same arrangement as for pan, switched by "Tremolo Sync", so the two groups stay
    // independent.
    f.knobShownBy ("Tremolo Rate", 800, 540, 50, "RATE", nullptr, "Tremolo Sync", 0);
    f.knobShownBy ("Tremolo Note", 800, 540, 50, "NOTE", nullptr, "Tremolo Sync", 1);
    f.knob ("Tremolo Depth", 920, 540, 50, "DEPTH");

    // The row is centred on 520, in line with the ring and the output plate above it.
    f.knob ("Width", 430, 552, 44, "WIDTH");
    f.knob ("Mix", 520, 552, 44, "MIX");
    f.knob ("Out", 610, 552, 44, "OUT");
    f.text ("ZantuMix", 40, 600, 120, 16, 11.0, "ff87878e", "left");
    return f.document ("Halo", 106);
}

using Maker = std::function<juce::var()>;
// The order here is the order names() returns. A new layout joins names(), document() and text()
// through an entry in this table alone; the string is what callers look up, not the effect name
// inside the document.
const std::pair<const char*, Maker> layouts[] = { { "ConsoleEq", consoleEq }, { "PlateReverb", plateReverb }, { "BassContour", bassContour }, { "PassiveEq", passiveEq }, { "Halo", halo }, { "DigitalHall", digitalHall }, { "WideChorus", wideChorus } };
} // namespace

namespace FaceLayouts
{
juce::StringArray names()
{
    juce::StringArray list;
    for (const auto& entry : layouts)
        list.add (entry.first);
    return list;
}

juce::var document (const juce::String& name)
{
    // Exact, case-sensitive search. The function runs only on a match, so asking for one layout
    // does not build the others.
    for (const auto& [layoutName, make] : layouts)
        if (name == layoutName)
            return make();
    return {};
}

// The false asks JUCE for the indented form with one property per line, which keeps differences
// between two generated files readable; the newline ends the last line.
juce::String text (const juce::String& name) { return juce::JSON::toString (document (name), false) + "\n"; }
} // namespace FaceLayouts
