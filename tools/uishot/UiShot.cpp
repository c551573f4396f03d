// uishot: draws one registered component in a realistic state into a PNG.
//
//   uishot --list
//   uishot NAME out.png [--size WxH] [--theme NAME] [--lang en|id] [--zoom 100..200]
//   uishot --compare FOLDER FOLDER
//
// --compare reads two folders of shots' pictures (NAME.png) and prints each shot whose pictures
// differ in any pixel (how many, and the box they lie in), or that one folder lacks, and exits 1
// if any does: two runs of a shot must draw the same pixels (tools/uishot/repeatable-shots).
//
// uishot is also its own plug-in scanning child: started with the scanner's
// command line (the plug-in shots scan the installed plug-ins through it) it
// serves scan requests and draws nothing.
//
// The look is ZantuMixLookAndFeel with the theme of that name (from the
// theme list, built-in or the user's); --lang sets the interface language
// the shots' texts are translated into; --zoom draws the picture at that UI
// zoom in percent (the whole interface scaled, as Setup's UI Zoom does). Needs an X display (xvfb-run).

#include "tools/common/ToolStart.h"
#include "tools/uishot/UiShotRegistry.h"

#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <iostream>
#include <optional>

void prepareX11ForShots();

namespace
{
struct Arguments
{
    juce::String shot;
    juce::File output;
    std::optional<juce::Point<int>> size;
    juce::String theme;
    int language = 0;
    int zoom = 100;
};

constexpr const char* usageText = "usage: uishot --list\n"
                                  "       uishot NAME out.png [--size WxH] [--theme NAME] [--lang en|id] [--zoom 100..200]\n"
                                  "       uishot --compare FOLDER FOLDER\n";

int usage (const juce::String& problem)
{
    std::cerr << "uishot: " << problem << "\n"
              << usageText;
    return 1;
}

std::optional<juce::Point<int>> parseSize (const juce::String& text)
{
    const auto w = text.upToFirstOccurrenceOf ("x", false, true);
    const auto h = text.fromFirstOccurrenceOf ("x", false, true);
    if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty() || w.length() > 5 || h.length() > 5)
        return std::nullopt;
    const juce::Point<int> size (w.getIntValue(), h.getIntValue());
    if (size.x < 1 || size.y < 1 || size.x > 8192 || size.y > 8192)
        return std::nullopt;
    return size;
}

bool applyNamedTheme (const juce::String& name)
{
    for (const auto& theme : buildThemeList())
    {
        if (theme.name == name)
        {
            applyThemeLook (theme.values);
            return true;
        }
    }
    return false;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Written beside the target and moved over it, so a failed write leaves no half picture.
    const auto temporary = file.getSiblingFile (file.getFileName() + ".part");
    {
        juce::FileOutputStream out (temporary);
        if (! out.openedOk() || ! out.truncate().wasOk())
            return false;
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.moveFileTo (file);
}

/** Prints each shot whose pictures in the two folders differ in a pixel, or that one folder
    lacks or cannot be read, and returns how many. */
int compareFolders (const juce::File& first, const juce::File& second)
{
    juce::StringArray names;
    for (const auto* folder : { &first, &second })
        for (const auto& file : folder->findChildFiles (juce::File::findFiles, false, "*.png"))
            names.addIfNotAlreadyThere (file.getFileName());
    names.sort (false);
    int differing = 0;
    for (const auto& name : names)
    {
        const auto shot = name.dropLastCharacters (4);
        const auto a = juce::ImageFileFormat::loadFrom (first.getChildFile (name));
        const auto b = juce::ImageFileFormat::loadFrom (second.getChildFile (name));
        if (a.isNull() || b.isNull())
        {
            std::cout << shot << "\tmissing from " << (a.isNull() ? first : second).getFullPathName() << "\n";
            ++differing;
            continue;
        }
        if (a.getBounds() != b.getBounds())
        {
            std::cout << shot << "\t" << a.getWidth() << " x " << a.getHeight() << " against " << b.getWidth() << " x "
                      << b.getHeight() << "\n";
            ++differing;
            continue;
        }
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        int count = 0;
        juce::Rectangle<int> box;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                {
                    box = count == 0 ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
                    ++count;
                }
        if (count > 0)
        {
            std::cout << shot << "\t" << count << " pixels differ in " << box.getWidth() << " x " << box.getHeight() << " at "
                      << box.getX() << ", " << box.getY() << "\n";
            ++differing;
        }
    }
    std::cerr << "uishot: " << names.size() << " shots compared, " << differing << " differ\n";
    return differing;
}

int run (const juce::StringArray& args)
{
    if (args.size() == 1 && args[0] == "--list")
    {
        for (const auto& shot : uishot::allShots())
            std::cout << shot.name << "\n";
        return 0;
    }
    if (args.size() < 2)
        return usage ("a shot name and an output file are needed");

    Arguments a;
    a.shot = args[0];
    a.output = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    for (int i = 2; i < args.size(); ++i)
    {
        const auto& option = args[i];
        if (i + 1 >= args.size())
            return usage ("missing value after " + option);
        const auto& value = args[++i];
        if (option == "--size")
        {
            a.size = parseSize (value);
            if (! a.size)
                return usage ("size must be WxH, from 1x1 to 8192x8192: " + value);
        }
        else if (option == "--theme")
            a.theme = value;
        else if (option == "--lang")
        {
            if (value != "en" && value != "id")
                return usage ("language must be en or id: " + value);
            a.language = value == "id" ? 1 : 0;
        }
        else if (option == "--zoom")
        {
            a.zoom = value.getIntValue();
            if (! value.containsOnly ("0123456789") || value.length() > 3 || a.zoom < 100 || a.zoom > 200)
                return usage ("zoom must be a percentage from 100 to 200: " + value);
        }
        else
            return usage ("unknown option " + option);
    }

    const auto* shot = uishot::findShot (a.shot);
    if (shot == nullptr)
        return usage ("unknown shot " + a.shot + " (uishot --list names them)");

    ZantuMixLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    if (a.theme.isNotEmpty() && ! applyNamedTheme (a.theme))
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        return usage ("unknown theme " + a.theme);
    }
    lookAndFeel.installColours();
    uishot::useLanguage (a.language);

    const float scale = (float) a.zoom / 100.0f;
    juce::Desktop::getInstance().setGlobalScaleFactor (scale);
    juce::Image image;
    try
    {
        image = uishot::renderShot (*shot, a.size.value_or (shot->defaultSize), ! a.size.has_value(), scale);
    }
    catch (const uishot::ShotFailure& failure)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        std::cerr << "uishot: the shot " << a.shot << " cannot be drawn: " << failure.what() << "\n";
        return 1;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    if (! writePng (image, a.output))
    {
        std::cerr << "uishot: cannot write " << a.output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (toolstart::asksForHelp (argc, argv))
    {
        std::cout << usageText;
        return 0;
    }
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (uishot::serveScansIfAsked (args.joinIntoString (" "), "uishot-scan"))
        return 0;

    if (args.size() == 1 && args[0] == "--list")
        return run (args);
    if (args.size() == 3 && args[0] == "--compare")
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        return compareFolders (cwd.getChildFile (args[1]), cwd.getChildFile (args[2])) == 0 ? 0 : 1;
    }

    if (! toolstart::hasOwnDisplay ("uishot"))
        return 1;
    prepareX11ForShots();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        uishot::prepareShotProcess();
        result = run (args);
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
