// The skin painter, probed at pixels: state layers, opacity as one unit,
// clips and cuts (also far along a long plate), text shrinking, the untouched
// graphics state, and the image cache.

#include "tests/ui/editors/FaceTestKit.h"
#include "ui/strip/StripParts.h"

using namespace facetest;

namespace
{
const char* const circle = "M 30 50 A 20 20 0 1 0 70 50 A 20 20 0 1 0 30 50 Z";

juce::MemoryBlock imageFile (juce::ImageFileFormat&& format, int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::String base64Of (const juce::MemoryBlock& file) { return juce::Base64::toBase64 (file.getData(), file.getSize()); }

juce::String pngText (int w, int h, juce::Colour colour) { return base64Of (imageFile (juce::PNGImageFormat(), w, h, colour)); }

/** A PNG file with its pixel data damaged (the chunk checks then fail inside the library). */
juce::String damagedPngText()
{
    auto file = imageFile (juce::PNGImageFormat(), 8, 8, juce::Colours::red);
    for (size_t i = 41; i < file.getSize() - 12; i += 3)
        file[i] = (char) (file[i] ^ 0x5a);
    return base64Of (file);
}

juce::String truncatedPngText()
{
    const auto file = imageFile (juce::PNGImageFormat(), 8, 8, juce::Colours::red);
    return juce::Base64::toBase64 (file.getData(), file.getSize() - 20);
}

/** Rows of ink (alpha above a quarter) between the first and the last row that has any. */
int inkHeight (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (alphaAt (image, x, y) > 64)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}
} // namespace

TEST (FaceSkins, emptyLayersAndNumbersDrawTheDefaultWhiteEllipse)
{
    for (const auto* layers : { "[{}]", "[7]" })
    {
        const auto image = paintedSkin (layers, 300, 100);
        EXPECT_EQ (at (image, 50, 50), juce::Colours::white) << layers;
        EXPECT_EQ (alphaAt (image, 2, 2), 0) << layers; // outside the ellipse's corner
        EXPECT_EQ (alphaAt (image, 150, 50), 0) << layers;
    }
    // A line takes no fill unless it asks for one, then it is a bar of at least 0.5 units.
    EXPECT_EQ (alphaAt (paintedSkin (R"([{"shape":"line","x1":0,"y1":50,"x2":100,"y2":50,"strokeWidth":10}])", 100, 100), 50, 50), 0);
    const auto bar = paintedSkin (R"([{"shape":"line","x1":10,"y1":50,"x2":90,"y2":50,"strokeWidth":10,"fillType":"solid"}])", 100, 100);
    EXPECT_EQ (alphaAt (bar, 50, 52), 255);
    EXPECT_EQ (alphaAt (bar, 50, 58), 0);
    EXPECT_GT (alphaAt (bar, 7, 50), 128); // rounded end reaches past x1
}

TEST (FaceSkins, nothingIsDrawnIntoATargetWithoutArea)
{
    // A sliver would cost a shadow image of many megabytes in design units: it is left out.
    for (const auto target : { juce::Rectangle<float> (10, 10, 0, 40), { 10, 10, 40, 0 }, { 10, 10, -5, 40 }, { 0, 10, 60, 0.25f } })
    {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        paintSkin (g, json (R"({"layers":[{"shape":"rect","stretchX":true,"stretchY":true}]})"), {}, {}, target, 0.0f);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; x += 3)
                ASSERT_EQ (alphaAt (image, x, y), 0) << target.toString();
    }
}

TEST (FaceSkins, whenLayersFollowTheState)
{
    const auto layers = R"([{"shape":"rect","fill1":"ffff0000","when":"on"},{"shape":"rect","fill1":"ff00ff00","when":"off"},
                           {"shape":"rect","w":20,"h":20,"fill1":"ff0000ff","when":"hover"},
                           {"shape":"rect","x":80,"w":20,"h":20,"fill1":"ffffff00","when":"pressed"},
                           {"shape":"rect","x":80,"y":80,"w":20,"h":20,"fill1":"ff00ffff","when":"hoverd"}])";
    const auto off = paintedSkin (layers, 100, 100);
    EXPECT_EQ (at (off, 50, 50), juce::Colour (0xff00ff00));
    EXPECT_EQ (at (off, 5, 5), juce::Colour (0xff00ff00));
    EXPECT_EQ (at (off, 90, 5), juce::Colour (0xff00ff00));
    EXPECT_EQ (at (off, 90, 90), juce::Colour (0xff00ffff)); // a misspelt state draws always
    const auto on = paintedSkin (layers, 100, 100, { true, true, true });
    EXPECT_EQ (at (on, 50, 50), juce::Colour (0xffff0000));
    EXPECT_EQ (at (on, 5, 5), juce::Colour (0xff0000ff));
    EXPECT_EQ (at (on, 90, 5), juce::Colour (0xffffff00));
}

TEST (FaceSkins, aFadedLayerIsCompositedAsOneUnit)
{
    // The stroke overlaps the fill along the edge: as one unit the overlap is no darker.
    const auto layer = [] (const char* alpha)
    {
        return juce::String (R"([{"shape":"rect","x":20,"y":20,"w":60,"h":60,"fill1":"ff000000","strokeWidth":10,"strokeColour":"ff000000","alpha":)") + alpha + "}]";
    };
    const auto half = paintedSkin (layer ("0.5"), 100, 100);
    EXPECT_NEAR (alphaAt (half, 50, 50), 128, 2);
    EXPECT_NEAR (alphaAt (half, 22, 50), 128, 2); // fill and stroke overlap
    EXPECT_NEAR (alphaAt (half, 17, 50), 128, 2); // stroke alone
    EXPECT_EQ (alphaAt (paintedSkin (layer ("0.9995"), 100, 100), 50, 50), 255);
    EXPECT_EQ (alphaAt (paintedSkin (layer ("\"nan\""), 100, 100), 50, 50), 255);
}

TEST (FaceSkins, clipsKeepAndCutsRemoveTheirInside)
{
    const auto cut = paintedSkin (juce::String (R"([{"shape":"rect","cuts":[")") + circle + "\"]}]", 100, 100);
    EXPECT_EQ (alphaAt (cut, 50, 50), 0);
    EXPECT_EQ (alphaAt (cut, 5, 5), 255);
    const auto clip = paintedSkin (juce::String (R"([{"shape":"rect","clips":[")") + circle + "\"]}]", 100, 100);
    EXPECT_EQ (alphaAt (clip, 50, 50), 255);
    EXPECT_EQ (alphaAt (clip, 5, 5), 0);

    // A 1000 x 20 plate is 5000 units long: a cut must not lose what lies beyond a fixed frame.
    const auto plate = paintedSkin (R"([{"shape":"rect","stretchX":true,"cuts":["M 10 10 L 20 10 L 20 20 Z"]}])", 1000, 20);
    EXPECT_EQ (alphaAt (plate, 995, 10), 255);
    EXPECT_EQ (alphaAt (plate, 500, 10), 255);
    EXPECT_EQ (alphaAt (plate, 3, 2), 0); // the cut itself, at (17.5, 12.5) units
}

TEST (FaceSkins, aLabelTooWideShrinksToFitItsWidth)
{
    const juce::String text ("MMMM");
    const auto width = textWidth (juce::Font (40.0f, juce::Font::bold), text);
    auto labelIn = [&] (float w)
    {
        return paintedSkin ("[{\"shape\":\"label\",\"w\":" + juce::String (w) + ",\"textSize\":40,\"bold\":true,\"textColour\":\"ff000000\"}]",
                            (int) std::ceil (std::max (100.0f, w)), 100, {}, text);
    };
    const auto fits = labelIn (width * 2.0f);
    const auto shrunk = labelIn (width / 2.0f);
    ASSERT_GT (inkHeight (fits), 10);
    EXPECT_NEAR ((double) inkHeight (shrunk) / inkHeight (fits), 0.49, 0.08);
    // The shrunk text stays inside its rectangle.
    const auto [first, last] = coveredColumns (shrunk, 50);
    EXPECT_GE (first, 0);
    EXPECT_LE (last, (int) std::ceil (width / 2.0f));
}

TEST (FaceSkins, theCallersTransformClipAndColourSurviveAPaint)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (10.0f, 10.0f));
    g.reduceClipRegion (0, 0, 50, 50);
    g.setColour (juce::Colour (0xff123456));
    const auto clipBefore = g.getClipBounds();
    paintSkin (g, json (juce::String (R"({"layers":[{"shape":"rect","alpha":0.5,"rotate":true,"clips":[")") + circle + R"("],"fill1":"ffff0000","shadowBlur":4},{"shape":"text","text":"x","textSize":80,"angle":30}]})"),
               {}, {}, { 0, 0, 40, 40 }, 45.0f);
    EXPECT_EQ (g.getClipBounds(), clipBefore);
    g.fillRect (0, 0, 5, 5);
    EXPECT_EQ (at (image, 12, 12), juce::Colour (0xff123456));
    EXPECT_NE (at (image, 70, 70), juce::Colour (0xff123456));
}

TEST (FaceSkins, oneImageTextIsDecodedOnceAndABadOneDrawsNothing)
{
    const auto png = pngText (4, 4, juce::Colour (0xff20c040));
    const auto imageLayer = [] (const juce::String& base64)
    { return "[{\"shape\":\"image\",\"x\":10,\"y\":10,\"w\":80,\"h\":80,\"png\":\"" + base64 + "\"}]"; };

    const auto before = skinImageDecodes();
    const auto first = paintedSkin (imageLayer (png), 100, 100);
    const auto second = paintedSkin (imageLayer (png), 60, 60);
    EXPECT_EQ (skinImageDecodes(), before + 1);
    EXPECT_EQ (at (first, 50, 50), juce::Colour (0xff20c040));
    EXPECT_EQ (at (first, 50, 5).getAlpha(), 0);
    EXPECT_EQ (at (second, 30, 30), juce::Colour (0xff20c040));

    // JPEG files decode too (colours within the codec's loss).
    const auto jpeg = paintedSkin (imageLayer (base64Of (imageFile (juce::JPEGImageFormat(), 16, 16, juce::Colour (0xff3080d0)))), 100, 100);
    EXPECT_NEAR (at (jpeg, 50, 50).getBlue(), 0xd0, 12);
    EXPECT_NEAR (at (jpeg, 50, 50).getRed(), 0x30, 12);

    // Damaged files are refused inside the libraries' own error handling, never crash.
    auto damagedJpeg = imageFile (juce::JPEGImageFormat(), 16, 16, juce::Colours::red);
    for (size_t i = 200; i < damagedJpeg.getSize(); i += 5)
        damagedJpeg[i] = (char) 0xff;
    const auto gif = base64Of (juce::MemoryBlock ("GIF89a\x01\x00\x01\x00", 10));
    for (const auto& bad : { juce::String ("AAAA"), juce::String ("not base64 at all!"), pngText (4097, 1, juce::Colours::red), damagedPngText(),
                             truncatedPngText(), base64Of (damagedJpeg), gif })
    {
        const auto image = paintedSkin (imageLayer (bad), 100, 100);
        EXPECT_EQ (alphaAt (image, 50, 50), 0);
        EXPECT_FALSE (skinImage (bad).isValid());
    }
}
