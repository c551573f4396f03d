// resourcegen: writes the program's 54 embedded resource files.
//
//   resourcegen OUTPUT_FOLDER
//
// The files in common/resources are this tool's output and are committed; run it
// again (into common/resources) after changing it. Everything is drawn or
// synthesised here: the splash logo and icon sheet (PNG), the start-up sound
// (WAV, 2 channels, 44.1 kHz, 24 bits), the effect face layouts (JSON, drawn in
// FaceLayouts.cpp), two
// short manuals (PDF), the factory effect presets (JSON with the effect's type
// code and one value per parameter, taken from the effect's own defaults and
// ranges), the factory channel presets (property lists of the strip's settings
// object, fader, pan and inserts only) and the default project (a property list
// whose scenes set the faders of the default channel set). Output is
// deterministic.

#include "document/plist/Plist.h"
#include "effects/registry/EffectRegistry.h"
#include "mixer/ChannelSettings.h"
#include "tools/common/ToolStart.h"
#include "tools/resourcegen/FaceLayouts.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
// Set once in main() before anything is written; save() and the two property list writers resolve
// their file names against it.
juce::File outFolder;

// Every file made from bytes or text goes through here. A failure is reported on stderr with the
// full path and returned, so callers need only pass the result on.
bool save (const juce::String& name, const void* data, size_t size)
{
    auto f = outFolder.getChildFile (name);
    // FileOutputStream opens an existing file at its end, so without the delete a second run would
    // append to the old content instead of replacing it.
    f.deleteFile();
    juce::FileOutputStream out (f);
    if (! out.openedOk() || ! out.write (data, size))
    {
        std::cerr << "cannot write " << f.getFullPathName() << "\n";
        return false;
    }
    return true;
}

bool saveText (const juce::String& name, const juce::String& text)
{
    // Held in a named variable so the bytes stay alive during the write. The size counts UTF-8
    // bytes, not characters, and leaves out the terminating zero.
    const auto utf8 = text.toStdString();
    return save (name, utf8.data(), utf8.size());
}

bool savePng (const juce::String& name, const juce::Image& image)
{
    // Encodes in memory first, so a failed encoding returns before save() has deleted the file
    // already there.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    if (! format.writeImageToStream (image, png))
        return false;
    return save (name, png.getData(), png.getDataSize());
}

juce::var object() { return juce::var (new juce::DynamicObject()); }

//==============================================================================
juce::Image drawLogo()
{
    // The last argument clears the image to transparent, so whatever is not painted stays
    // see-through.
    juce::Image image (juce::Image::ARGB, 500, 500, true);
    juce::Graphics g (image);
    // The centre is above the image's middle at 250 to make room for the name: the ring's outer
    // edge ends at 205 + 170 + 11 = 386, and the text box starts at 398.
    const juce::Point<float> centre (250.0f, 205.0f);

    // A ring in two blues around three faders.
    juce::ColourGradient ring (juce::Colour (0xff8fb4e8), centre.x, 20.0f, juce::Colour (0xff2a5fb0), centre.x, 390.0f, false);
    g.setGradientFill (ring);
    g.drawEllipse (centre.x - 170.0f, centre.y - 170.0f, 340.0f, 340.0f, 22.0f);
    g.setColour (juce::Colour (0x3340a0ff));
    // With a radius of 150 the tinted disc stops 9 pixels short of the ring, whose 22 pixel line
    // reaches inward to 170 - 11 = 159.
    g.fillEllipse (centre.x - 150.0f, centre.y - 150.0f, 300.0f, 300.0f);

    // Cap centres of the three faders. They must stay within the tracks, which run from y = 95 to
    // 315, allowing 18 for half a cap.
    const float knobY[] = { 250.0f, 160.0f, 205.0f };
    for (int i = 0; i < 3; ++i)
    {
        // Gives x = 170, 250 and 330, so the middle fader stands on the ring's axis.
        const float x = centre.x - 80.0f + 80.0f * (float) i;
        g.setColour (juce::Colour (0xff1a1a1e));
        g.fillRoundedRectangle (x - 7.0f, 95.0f, 14.0f, 220.0f, 7.0f);
        juce::ColourGradient cap (juce::Colour (0xffe6e9f0), x, knobY[i] - 22.0f, juce::Colour (0xff9aa0ad), x, knobY[i] + 22.0f, false);
        g.setGradientFill (cap);
        g.fillRoundedRectangle (x - 30.0f, knobY[i] - 18.0f, 60.0f, 36.0f, 8.0f);
        g.setColour (juce::Colour (0xff2a5fb0));
        g.fillRect (x - 24.0f, knobY[i] - 1.5f, 48.0f, 3.0f);
    }

    g.setColour (juce::Colour (0xffe6e9f0));
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 64.0f, juce::Font::bold));
    g.drawText ("ZANTU MIX", juce::Rectangle<int> (0, 398, 500, 70), juce::Justification::centred);
    return image;
}

juce::Image drawIconSheet()
{
    // 20 x 14 cells of 48 pixels: simple glyphs in the program's colours.
    juce::Image image (juce::Image::ARGB, 960, 672, true);
    juce::Graphics g (image);
    const juce::Colour colours[] = { juce::Colour (0xff8fb4e8), juce::Colour (0xffe6e9f0), juce::Colour (0xff2a9df4),
                                     juce::Colour (0xffcfd3db), juce::Colour (0xff1f6fd0) };
    for (int row = 0; row < 14; ++row)
        for (int col = 0; col < 20; ++col)
        {
            // Shape repeats every 4 cells and colour every 5, so the pair repeats every 20. That
            // is one row, so all rows show the same sequence and each column holds a single glyph.
            const int i = row * 20 + col;
            // Taking 8 off every side leaves a 32 pixel glyph with 16 pixels between neighbours.
            auto cell = juce::Rectangle<float> ((float) col * 48.0f, (float) row * 48.0f, 48.0f, 48.0f).reduced (8.0f);
            g.setColour (colours[i % 5]);
            switch (i % 4)
            {
                case 0:
                    g.fillEllipse (cell);
                    break;
                case 1:
                    g.fillRoundedRectangle (cell, 6.0f);
                    break;
                case 2:
                {
                    juce::Path p;
                    p.addTriangle (cell.getCentreX(), cell.getY(), cell.getRight(), cell.getBottom(), cell.getX(), cell.getBottom());
                    g.fillPath (p);
                    break;
                }
                default:
                    // The line is centred on the outline and so reaches 2 pixels past the cell,
                    // which the 8 pixel margin absorbs.
                    g.drawEllipse (cell, 4.0f);
                    break;
            }
        }
    return image;
}

//==============================================================================
// 124,637 frames: 2.826 s, so the file is 747,866 bytes with its 44-byte header.
constexpr int soundFrames = 124637;

// Writes the 44-byte header and then the interleaved samples. All sizes come from soundFrames in
// advance, so the loop must emit exactly that many frames of 6 bytes for the header to be true.
std::vector<uint8_t> synthesiseStartupWav()
{
    constexpr double rate = 44100.0;
    constexpr int channels = 2, bytesPerSample = 3;
    // 124637 * 2 * 3 = 747822 bytes. The number is even, so the data chunk needs no padding byte.
    const uint32_t dataBytes = (uint32_t) soundFrames * channels * bytesPerSample;

    std::vector<uint8_t> wav;
    // WAV numbers are little-endian; shifting out the lowest byte first gives that order on any
    // machine.
    auto put32 = [&] (uint32_t v)
    { for (int i = 0; i < 4; ++i) wav.push_back ((uint8_t) (v >> (8 * i))); };
    auto put16 = [&] (uint16_t v)
    { wav.push_back ((uint8_t) v); wav.push_back ((uint8_t) (v >> 8)); };
    // Copies exactly four characters without the terminator, so a chunk name must have at least
    // four; "fmt " needs its trailing space.
    auto tag = [&] (const char* t)
    { wav.insert (wav.end(), t, t + 4); };

    tag ("RIFF");
    // The RIFF size excludes the first 8 bytes of the file: the 36 header bytes that follow plus
    // the data, 747858 here.
    put32 (36 + dataBytes);
    tag ("WAVE");
    tag ("fmt ");
    // A 16-byte format chunk with format code 1, plain PCM. After it come the channels, the rate,
    // 264600 bytes per second, 6 bytes per frame and 24 bits per sample, in that fixed order.
    put32 (16);
    put16 (1);
    put16 (channels);
    put32 ((uint32_t) rate);
    put32 ((uint32_t) rate * channels * bytesPerSample);
    put16 (channels * bytesPerSample);
    put16 (8 * bytesPerSample);
    tag ("data");
    put32 (dataBytes);

    // A rising major chord of bell-like partials, each entering a little later,
    // spread across the stereo image, decaying and faded out before the end.
    struct Partial
    {
        // pan runs from 0 for left to 1 for right. decayS is the time in seconds in which the
        // level falls to 1/e, about 37 percent.
        double hz, startS, level, pan, decayS;
    };
    const Partial partials[] = { { 261.63, 0.00, 0.22, 0.35, 1.6 }, { 329.63, 0.12, 0.18, 0.65, 1.4 }, { 392.00, 0.24, 0.17, 0.30, 1.3 }, { 523.25, 0.36, 0.16, 0.70, 1.2 }, { 659.25, 0.48, 0.10, 0.45, 1.0 }, { 1046.50, 0.48, 0.05, 0.55, 0.6 } };
    const double total = soundFrames / rate;
    for (int n = 0; n < soundFrames; ++n)
    {
        const double t = n / rate;
        double left = 0.0, right = 0.0;
        for (auto& p : partials)
        {
            // Before its start a partial adds nothing. Skipping it also keeps u from going
            // negative, where the exponential would grow instead of decay.
            if (t < p.startS)
                continue;
            const double u = t - p.startS;
            // A linear rise over 8 ms avoids the click of an abrupt start, and the decay is
            // already running underneath it. For the first partial 1.6 s after its start the
            // factor is e^-1, about 0.37.
            const double env = std::min (1.0, u / 0.008) * std::exp (-u / p.decayS);
            const double s = p.level * env * (std::sin (2.0 * M_PI * p.hz * u) + 0.25 * std::sin (2.0 * M_PI * 2.0 * p.hz * u));
            // Equal-power panning: the squares of the two gains add up to 1. A pan of 0.35 gives
            // about 0.85 left and 0.52 right.
            left += s * std::cos (p.pan * M_PI / 2.0);
            right += s * std::sin (p.pan * M_PI / 2.0);
        }
        // Stays at 1 until 0.3 s before the end and then falls in a straight line, reaching 0.5
        // with 0.15 s left, so the tails that still ring do not stop with a click.
        const double fade = std::min (1.0, (total - t) / 0.3);
        for (double v : { left * fade, right * fade })
        {
            // The peaks of all partials could add up to 0.88 * 1.25 = 1.1, so the sum is clamped
            // before scaling; a larger value would wrap round in 24 bits. 8388607 is 2^23 - 1.
            const auto q = (int32_t) std::lround (std::clamp (v, -1.0, 1.0) * 8388607.0);
            // The low three bytes of the two's complement number, lowest first, are the 24-bit
            // sample; -1 becomes ff ff ff.
            wav.push_back ((uint8_t) q);
            wav.push_back ((uint8_t) (q >> 8));
            wav.push_back ((uint8_t) (q >> 16));
        }
    }
    return wav;
}

//==============================================================================
juce::String pdfEscape (const juce::String& s)
{
    // Backslashes must be doubled first. Done last, the step would also double those just added
    // before the parentheses and undo their escape.
    return s.replace ("\\", "\\\\").replace ("(", "\\(").replace (")", "\\)");
}

// A one-page PDF of plain text lines in Helvetica, with a correct cross-reference table.
std::string makePdf (const juce::String& title, const juce::StringArray& lines)
{
    // PDF coordinates start at the bottom left, so 780 lies near the top of the 842 point page.
    juce::String content = "BT /F1 20 Tf 56 780 Td (" + pdfEscape (title) + ") Tj ET\n";
    int y = 740;
    for (auto& line : lines)
    {
        // Each line is its own BT ... ET block. BT resets the text position, so Td here is an
        // absolute place on the page and not an offset from the line before.
        content << "BT /F1 11 Tf 56 " << y << " Td (" << pdfEscape (line) << ") Tj ET\n";
        // Lines are neither wrapped nor carried to a second page. The seven lines of a manual take
        // y from 740 down to 632.
        y -= 18;
    }

    // An object's number is its position here plus one, and references such as "4 0 R", as well as
    // /Root and /Info in the trailer, depend on that order. /Length counts characters, which
    // equals bytes only while the text is plain ASCII, as both manuals are.
    const juce::StringArray objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + juce::String (content.length()) + " >>\nstream\n" + content + "endstream",
        "<< /Title (" + pdfEscape (title) + ") /Producer (resourcegen) >>",
    };

    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (int i = 0; i < objects.size(); ++i)
    {
        // Taken before the object is appended, so it is the byte position of its "N 0 obj" line,
        // which the cross-reference table must give.
        offsets.push_back (pdf.size());
        pdf += std::to_string (i + 1) + " 0 obj\n" + objects[i].toStdString() + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The count includes entry 0, the head of the free list, so six objects give 7 here and in
    // /Size.
    pdf += "xref\n0 " + std::to_string (objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto o : offsets)
    {
        char entry[32];
        // A cross-reference entry must be exactly 20 bytes, because readers find entries by
        // multiplication. The space before the newline belongs to that length.
        std::snprintf (entry, sizeof (entry), "%010zu 00000 n \n", o);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string (objects.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n"
           + std::to_string (xref) + "\n%%EOF\n";
    return pdf;
}

//==============================================================================
const InsertEffectType* effectNamed (const juce::String& name)
{
    // An entry whose create is null is passed over, so an effect that is listed but cannot be
    // built counts as not found.
    for (auto& t : insertEffectTypes())
        if (name == t.name && t.create != nullptr)
            return &t;
    return nullptr;
}

// One value per parameter: the effect's default, moved by a fixed amount per
// preset (so presets of one effect differ), kept inside the range and on the step.
juce::var presetValues (InsertEffect& effect, const juce::String& presetName)
{
    juce::Array<juce::var> values;
    // The hash depends only on the characters of the name, so a preset gets the same values on
    // every run. It is made unsigned so that the shifts below bring in zeros.
    const auto seed = (uint32_t) presetName.hashCode();
    for (int i = 0; i < effect.numParams(); ++i)
    {
        const auto* info = effect.paramInfo (i);
        double v = info->def;
        // Only continuous parameters are moved. Whole-number steps, lists of choices and
        // parameters that depend on another one keep their default, so a preset never flips a
        // switch.
        if (info->step < 1.0f && info->choices == nullptr && info->enableIfParam < 0)
        {
            // Reads three bits of the hash at a place that depends on the parameter. Bits 101 are
            // 5, so the shift is (5 - 3) / 40 = 0.05, which adds 5 on a range of 0 to 100.
            const double shift = (double) ((int) ((seed >> (i % 24)) & 7u) - 3) / 40.0; // -7.5 % .. +10 % of the range
            v += shift * (info->max - info->min);
        }
        // A default near either end may have been pushed out of the range by the shift, so the
        // limits are applied after it.
        v = std::clamp (v, (double) info->min, (double) info->max);
        if (info->step >= 1.0f)
            v = std::round (v);
        // Three decimals remove the tail left by widening a float: 0.1f, which is 0.100000001 as a
        // double, is stored as 0.1.
        values.add (std::round (v * 1000.0) / 1000.0);
    }
    return values;
}

// The file name is the only input: it yields both the effect to build and the preset name that
// seeds the values. Renaming a preset therefore changes its numbers.
bool writeFxPreset (const juce::String& fileName)
{
    // Only the first "FX_" is cut off, so "FX_FX Chain__Music.zantufxpreset" leaves "FX
    // Chain__Music", which splits into the effect "FX Chain" and the preset "Music".
    const auto body = fileName.fromFirstOccurrenceOf ("FX_", false, false).upToLastOccurrenceOf (".", false, false);
    const auto effectName = body.upToFirstOccurrenceOf ("__", false, false);
    const auto presetName = body.fromFirstOccurrenceOf ("__", false, false);
    const auto* type = effectNamed (effectName);
    if (type == nullptr)
    {
        std::cerr << "no built effect named " << effectName << "\n";
        return false;
    }
    std::unique_ptr<InsertEffect> effect;
    type->create (effect);
    // create hands its result back through the pointer, so a build that produced nothing shows up
    // only as null.
    if (effect == nullptr)
        return false;

    auto preset = object();
    preset.getDynamicObject()->setProperty ("type", type->code);
    preset.getDynamicObject()->setProperty ("values", presetValues (*effect, presetName));
    // The true writes the whole preset on one line, unlike the indented face layouts.
    return saveText (fileName, juce::JSON::toString (preset, true));
}

// A factory effect preset an insert takes its values from: "FX_<effect>__<preset>.zantufxpreset".
struct FactoryInsert
{
    // Must match the registry name exactly, as effectNamed() compares it as it stands.
    const char* effect;
    const char* preset = ""; // empty: the effect's own defaults
};

// The settings keys a factory preset holds: the fader and pan part and the insert part. The file
// is marked "partial", so loading it keeps the strip's input, output, filters and sends.
const char* const channelPresetKeys[] = { "version", "noteOrder", "fader", "faderMin", "panValue", "panWidth", "panMode", "insertId",
                                          "insertBypassed", "insertParams", "insertNp", "fmt", "insertPluginName",
                                          "insertPresetName", "insertPluginState" };

// Fills one insert slot: type code, parameter count and values all go to the same index and have
// to agree. Values are appended, so the slot's list must be empty on entry.
bool fillInsert (ChannelSettings& s, int slot, const FactoryInsert& insert)
{
    const auto* type = effectNamed (insert.effect);
    std::unique_ptr<InsertEffect> effect;
    if (type != nullptr)
        type->create (effect);
    // Catches both an unknown name and a create that gave nothing, since the pointer stays null in
    // either case.
    if (effect == nullptr)
    {
        std::cerr << "no built effect named " << insert.effect << "\n";
        return false;
    }
    const auto k = (size_t) slot;
    s.insertId[k] = type->code;
    s.insertNp[k] = effect->numParams();
    const juce::String presetName (insert.preset);
    if (presetName.isNotEmpty())
    {
        s.insertPresetName[k] = presetName;
        // The same function and name as for the FX_ file, so the strip holds the very numbers of
        // the effect preset it names.
        const auto values = presetValues (*effect, presetName);
        for (auto& v : *values.getArray())
            s.insertParams[k].push_back ((double) v);
    }
    else
    {
        // A newly created effect still has its defaults, so reading the parameters back yields
        // them. They are rounded to three decimals like the preset values.
        for (int i = 0; i < effect->numParams(); ++i)
            s.insertParams[k].push_back (std::round ((double) effect->getParam (i) * 1000.0) / 1000.0);
    }
    return true;
}

bool writeChannelPreset (const juce::String& fileName, double faderDb, double pan, const std::vector<FactoryInsert>& inserts)
{
    ChannelSettings s;
    s.fader = faderDb;
    s.panValue = pan;
    // The position in the list is the slot number, so the order of the inserts is their order in
    // the strip. If one fails, the function returns before the file is written.
    for (size_t i = 0; i < inserts.size(); ++i)
        if (! fillInsert (s, (int) i, inserts[i]))
            return false;

    // Writes the complete settings first and then copies the listed keys, which leaves their
    // format to ChannelSettings alone.
    const auto full = ChannelSettings::write (s);
    auto preset = object();
    auto* o = preset.getDynamicObject();
    for (auto* key : channelPresetKeys)
        o->setProperty (key, full[key]);
    o->setProperty ("partial", true);
    return writePlistFile (outFolder.getChildFile (fileName), preset);
}

// The default channel set of a new mixer, in order: type code and index.
constexpr std::pair<int, int> defaultChannels[] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } };

// A scene over the default channel set: every strip by type and index, its fader and pan from
// faderOf, the buttons off. The entries are partial, so a recall keeps each strip's name, colour,
// routing and inserts.
juce::var defaultSetScene (const juce::String& name, const std::function<double (int type, int index)>& faderOf)
{
    juce::Array<juce::var> strips;
    for (auto [type, index] : defaultChannels)
    {
        // Each strip starts from new settings and only the fader is set; the pan keys copied below
        // therefore carry the defaults of ChannelSettings.
        ChannelSettings s;
        s.fader = faderOf (type, index);
        const auto full = ChannelSettings::write (s);
        auto settings = object();
        // A shorter list than channelPresetKeys: the insert keys are left out, so a scene says
        // nothing about inserts.
        for (auto* key : { "version", "noteOrder", "fader", "faderMin", "panValue", "panWidth", "panMode" })
            settings.getDynamicObject()->setProperty (key, full[key]);
        settings.getDynamicObject()->setProperty ("partial", true);

        auto entry = object();
        auto* e = entry.getDynamicObject();
        e->setProperty ("type", type);
        e->setProperty ("index", index);
        e->setProperty ("mute", false);
        e->setProperty ("solo", false);
        e->setProperty ("safe", false);
        e->setProperty ("arm", false);
        e->setProperty ("settings", settings);
        // The mark is set twice, on the settings object above and here on the strip entry, as
        // these are separate objects.
        e->setProperty ("partial", true);
        strips.add (entry);
    }
    auto state = object();
    state.getDynamicObject()->setProperty ("strips", strips);
    state.getDynamicObject()->setProperty ("trackGroups", juce::Array<juce::var>());
    state.getDynamicObject()->setProperty ("tempo", 120.0);

    auto scene = object();
    scene.getDynamicObject()->setProperty ("name", name);
    scene.getDynamicObject()->setProperty ("state", state);
    return scene;
}

bool writeDefaultProject()
{
    // Audio 1 and 2 are the voices, Audio 3 the music, Audio 4 a spare input.
    constexpr int audio = 0;
    juce::Array<juce::var> scenes;
    scenes.add (defaultSetScene ("Scene 1", [] (int, int)
                                 { return 0.0; }));
    // The voices stay at 0 dB while the music drops to -18 and the spare input to -6. Strips of
    // any other type get 0.
    scenes.add (defaultSetScene ("Talk", [] (int type, int index)
                                 { return type != audio ? 0.0 : index <= 2 ? 0.0
                                                            : index == 3   ? -18.0
                                                                           : -6.0; }));
    // The reverse balance: music at 0 dB, the two voices pulled down to -12, the spare input again
    // at -6.
    scenes.add (defaultSetScene ("Music", [] (int type, int index)
                                 { return type != audio ? 0.0 : index <= 2 ? -12.0
                                                            : index == 3   ? 0.0
                                                                           : -6.0; }));
    auto project = object();
    project.getDynamicObject()->setProperty ("formatVersion", 1);
    project.getDynamicObject()->setProperty ("scenes", scenes);
    // An index into scenes, so 0 selects "Scene 1", in which all faders are at 0 dB. Keep that
    // scene first or change this number with it.
    project.getDynamicObject()->setProperty ("activeScene", 0);
    project.getDynamicObject()->setProperty ("samplePads", object());
    return writePlistFile (outFolder.getChildFile ("My Preset.zantulite"), project);
}
} // namespace

int main (int argc, char** argv)
{
    constexpr const char* usage = "usage: resourcegen OUTPUT_FOLDER   writes the factory presets and resources into the folder\n";
    // Asked before the argument count is checked, so a request for help prints to stdout and
    // succeeds instead of ending as a usage error.
    if (toolstart::asksForHelp (argc, argv))
    {
        std::cout << usage;
        return 0;
    }
    // A leading dash is refused so that a mistyped option does not become the name of an output
    // folder.
    if (argc != 2 || juce::String (argv[1]).startsWith ("-"))
    {
        std::cerr << usage;
        return 1;
    }
    // Starts JUCE before the first image or font is used and shuts it down when main() returns, so
    // it must outlive all the drawing below.
    juce::ScopedJuceInitialiser_GUI gui;
    // A relative argument is resolved against the current directory; an absolute path is taken as
    // it is.
    outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! outFolder.createDirectory())
        return 1;

    // Each step runs only if all before it succeeded. After a failure nothing more is written, but
    // the files already finished stay in the folder.
    bool ok = savePng ("logo.png", drawLogo()) && savePng ("icons_sheet.png", drawIconSheet());
    const auto wav = synthesiseStartupWav();
    ok = ok && save ("startup.wav", wav.data(), wav.size());

    for (const auto& layout : FaceLayouts::names())
        ok = ok && saveText (layout + ".zantumixui", FaceLayouts::text (layout));

    const auto en = makePdf ("Zantu Mix Duvu - User Manual",
                             { "Zantu Mix Duvu is a live mixing console for streams and shows.",
                               "Channels: each strip has a fader, pan, meters, inserts and sends.",
                               "Scenes: save the whole mix as a scene and recall it with one click.",
                               "Effects: open an insert to edit it; presets are kept per effect.",
                               "Audio setup: choose the device and its channels in the Setup menu.",
                               "Factory reset: Setup > Reset lets you choose what returns to defaults;",
                               "everything is moved into a dated backup folder beside your Music folder." });
    const auto id = makePdf ("Zantu Mix Duvu - Panduan Pengguna",
                             { "Zantu Mix Duvu adalah konsol mixing langsung untuk siaran dan pertunjukan.",
                               "Kanal: setiap strip memiliki fader, pan, meter, insert, dan send.",
                               "Adegan: simpan seluruh mix sebagai adegan dan panggil kembali dengan satu klik.",
                               "Efek: buka insert untuk mengeditnya; preset disimpan per efek.",
                               "Pengaturan audio: pilih perangkat dan kanalnya di menu Setup.",
                               "Reset pabrik: Setup > Reset memilih apa yang kembali ke bawaan;",
                               "semuanya dipindahkan ke folder cadangan bertanggal di samping folder Musik Anda." });
    ok = ok && save ("Zantu-Mix-Manual-en.pdf", en.data(), en.size()) && save ("Zantu-Mix-Manual-id.pdf", id.data(), id.size());

    // writeFxPreset() takes these names apart, so each has to keep the form
    // FX_<effect>__<preset>.<extension>, with the effect spelled as in the registry.
    const char* fxPresets[] = { "FX_Channel Strip__Radio Voice.zantufxpreset", "FX_Chorus__Chorus.zantufxpreset", "FX_Compander__Vocal.zantufxpreset",
                                "FX_Compressor__Chat.zantufxpreset", "FX_Compressor__Sample Pad.zantufxpreset", "FX_Compressor__TTS.zantufxpreset",
                                "FX_Delay__Delay.zantufxpreset", "FX_Ducking__Music.zantufxpreset", "FX_Ducking__Text To Speech.zantufxpreset",
                                "FX_EQ__Chorus.zantufxpreset", "FX_EQ__Group Master.zantufxpreset", "FX_EQ__Music.zantufxpreset",
                                "FX_EQ__Vocal.zantufxpreset", "FX_FX Chain__Master Bus.zantufxpreset", "FX_FX Chain__Music.zantufxpreset",
                                "FX_FX Chain__Radio Voice.zantufxpreset", "FX_Harmonizer__Harmonizer.zantufxpreset", "FX_Limiter__Group Master.zantufxpreset",
                                "FX_Limiter__TTS.zantufxpreset", "FX_Limiter__Vocal.zantufxpreset", "FX_Reverb__Reverb.zantufxpreset",
                                "FX_Reverb__Sample Pad.zantufxpreset", "FX_Reverb__Vocal Reverb.zantufxpreset", "FX_Tempo Detector__Music.zantufxpreset",
                                "FX_Vocal Reverb__Vocal Verb.zantufxpreset", "FX_Voice Denoise__Vocal.zantufxpreset" };
    for (auto* name : fxPresets)
        ok = ok && writeFxPreset (name);

    // Voice and music channels (Audio strips), effect returns (Aux), buses (Group) and the Master;
    // every one is installed into the shared "Presets" folder.
    struct ChannelPreset
    {
        // The inserts are given in slot order, and the name is used as the file name unchanged,
        // extension included.
        const char* fileName;
        double faderDb, pan;
        std::vector<FactoryInsert> inserts;
    };
    // An insert with only an effect name uses that effect's defaults, as "EQ" does in
    // "Chat.plist"; with a second name it takes that preset's values. "Vocal.plist" mixes both
    // over four slots.
    const ChannelPreset channelPresets[] = {
        { "14 - Delay.plist", -8.0, 0.0, { { "EQ" }, { "Delay", "Delay" } } },
        { "Chat.plist", -3.0, 0.0, { { "Compressor", "Chat" }, { "EQ" } } },
        { "Chorus.plist", -6.0, 0.0, { { "EQ", "Chorus" }, { "Chorus", "Chorus" } } },
        { "Delay.plist", -6.0, 0.0, { { "Delay", "Delay" } } },
        { "Guest.plist", 0.0, 15.0, { { "Gate" }, { "Compressor" }, { "EQ" } } },
        { "Harmonizer.plist", -6.0, 0.0, { { "Harmonizer", "Harmonizer" } } },
        { "Master.plist", 0.0, 0.0, { { "EQ" }, { "Limiter" } } },
        { "Music.plist", -12.0, 0.0, { { "EQ", "Music" }, { "Ducking", "Music" } } },
        { "Reverb.plist", -6.0, 0.0, { { "Reverb", "Reverb" } } },
        { "Sample Pad.plist", -4.0, 0.0, { { "Compressor", "Sample Pad" }, { "Reverb", "Sample Pad" } } },
        { "Stream Group.plist", 0.0, 0.0, { { "EQ", "Group Master" }, { "Compressor" }, { "Limiter", "Group Master" } } },
        { "Stream-2.plist", -3.0, 0.0, { { "EQ" }, { "Compressor" } } },
        { "TTS.plist", -4.0, 0.0, { { "Compressor", "TTS" }, { "Limiter", "TTS" } } },
        { "Vocal Reverb.plist", -6.0, 0.0, { { "Vocal Reverb", "Vocal Verb" } } },
        { "Vocal.plist", 0.0, 0.0, { { "Voice Denoise", "Vocal" }, { "EQ", "Vocal" }, { "Compressor" }, { "Limiter", "Vocal" } } },
    };
    for (auto& p : channelPresets)
        ok = ok && writeChannelPreset (p.fileName, p.faderDb, p.pan, p.inserts);

    ok = ok && writeDefaultProject();
    // Any failure ends in exit code 1, so a calling script can tell an incomplete folder from a
    // finished one.
    if (! ok)
        return 1;
    // Reached only when everything was written: 3 images and sound, 7 layouts, 2 manuals, 26
    // effect presets, 15 channel presets and the project make the 54 files. Adding an entry to one
    // of the lists changes that total.
    std::cout << "wrote the resources into " << outFolder.getFullPathName() << "\n";
    return 0;
}
