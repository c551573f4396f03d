/*
 * Fetches the web manifest, at most 65536 bytes of it, and reduces it to a small record for
 * display. fetch hands the body to parseManifest only when the server was reachable, and
 * parseManifest fills the record only after the version passes its test, so ok false comes with
 * empty texts.
 */
#include "update/UpdateCheck.h"

#include "update/Ota.h"

namespace UpdateCheck
{
juce::String manifestAddress (const juce::String& webBase) { return webBase + "/zantu/update"; }

juce::String downloadPage (const juce::String& webBase) { return webBase + "/download"; }

Manifest parseManifest (const juce::String& body)
{
    Manifest m;
    if (body.isEmpty())
        return m;
    const auto root = Ota::parseBoundedJson (body);
    if (! root.isObject())
        return m;

    // The root itself serves as the entry when "platforms" is absent, not an object or empty.
    juce::var entry = root;
    if (const auto& platforms = root["platforms"]; platforms.isObject())
    {
        if (const auto& ours = platforms[platformKey]; ours.isObject())
            entry = ours;
        else if (auto* props = platforms.getDynamicObject(); props != nullptr && ! props->getProperties().isEmpty())
            return m; // a list of platforms without this one
    }

    const auto textOf = [] (const juce::var& v)
    { return v.isVoid() ? juce::String() : v.toString(); };
    auto version = textOf (entry["version"]);
    if (version.isEmpty())
        version = textOf (root["version"]);
    version = version.trim();
    auto bare = version;
    if (bare.startsWithIgnoreCase ("v"))
        bare = bare.substring (1);
    // The test sees the text without its prefix, while the record keeps it: "v2.5.4" is tested as
    // "2.5.4" and stored as "v2.5.4".
    if (bare.isEmpty() || bare.length() > 20 || ! bare.containsOnly ("0123456789.Ff") || ! bare.containsAnyOf ("0123456789"))
        return m;

    m.ok = true;
    m.version = version;
    auto released = textOf (entry["released"]);
    if (released.isEmpty())
        released = textOf (root["date"]);
    m.released = released.substring (0, 20);
    m.notes = textOf (root["notes"]).substring (0, 300);
    return m;
}

Outcome fetch (const juce::String& webBase)
{
    Outcome o;
    const auto fetched = Ota::fetchText (manifestAddress (webBase), 65536);
    o.reachable = fetched.reachable;
    if (o.reachable)
        o.manifest = parseManifest (fetched.text);
    return o;
}
} // namespace UpdateCheck
