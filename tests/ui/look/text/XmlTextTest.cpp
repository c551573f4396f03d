// The strict XML reader: a document that does not read whole is refused instead of being
// read as the shorter document the framework's lenient parser makes of it.

#include "ui/look/text/XmlText.h"

#include <gtest/gtest.h>

namespace
{
const char* const plistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

juce::String nested (int depth)
{
    return "<plist>" + juce::String::repeatedString ("<array>", depth) + juce::String::repeatedString ("</array>", depth) + "</plist>";
}
} // namespace

TEST (XmlText, wholeDocumentsAreReadAndDamagedOnesRefused)
{
    const auto doc = juce::String (plistHead)
                     + "<plist version=\"1.0\"><dict>\n"
                       "  <!-- a <comment> with </tags> -->\n"
                       "  <key>a</key><string>x &lt; y</string>\n"
                       "  <key>b</key><string><![CDATA[<dict></array>]]></string>\n"
                       "  <key>c</key><data attr='1>2/' other=\"a/b\"/>\n"
                       "</dict></plist>\n";
    auto root = XmlText::parseStrict (doc);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("plist"));
    ASSERT_NE (root->getChildByName ("dict"), nullptr);
    EXPECT_EQ (root->getChildByName ("dict")->getNumChildElements(), 6);
    EXPECT_NE (XmlText::parseStrict ("<!DOCTYPE a [<!ENTITY x \"y\">]>\n<a/>"), nullptr) << "an internal subset";

    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case damaged[] = {
        // One flipped byte: the framework closes <dict> at </key> and reads two of eight keys.
        { "a flipped open tag", juce::String (plistHead) + "<plist><dict><key>a</key><true/>?key>b</key><true/></dict></plist>" },
        { "a closing tag that names another element", "<a><b></c></a>" },
        { "an element left open", "<a><b></b>" },
        { "cut inside a tag", "<a><b x=\"1\"" },
        { "cut inside a closing tag", "<a><b></b></" },
        { "a comment that never ends", "<a><!-- x </a>" },
        { "a CDATA section that never ends", "<a><![CDATA[ x </a>" },
        { "two root elements", "<a/><b/>" },
        { "text after the root", "<a/>junk" },
        { "nothing but a declaration", "<?xml version=\"1.0\"?>" },
        { "empty", "" },
        { "a closing tag first", "</a>" },
        { "invalid UTF-8", juce::String::fromUTF8 ("<a>\xff</a>") },
        { "a name with a character outside ASCII", juce::String::fromUTF8 ("<a><b\xc2\x91 x=\"1\"/></a>") },
        { "an attribute without a value", "<a x/>" },
        { "an attribute without quotes", "<a x=1/>" },
        { "an unknown entity", "<a>&nbsp;</a>" },
        { "an ampersand alone", "<a x=\"&\"/>" },
        { "a processing instruction inside the root", "<a><?x y?></a>" },
        // A damaged "<" before a self-closing tag leaves well-formed text beside its siblings.
        { "text beside elements", "<LIST><ITEM n=\"1\"/>?ITEM n=\"2\"/></LIST>" },
        { "CDATA beside elements", "<a><b/><![CDATA[x]]></a>" },
        // The framework ends a declaration where its "<" and ">" balance: it read on to
        // "notey>" and made a document of the lines after it.
        { "a stray \"<\" in the document type", "<!DOCTYPE plist \"http://x.<!-/PropertyList.dtd\">\n"
                                                "<plist><dict><key>version</key><!--eger>1</integer>\n<key>notey>\n"
                                                "<key>parti<real>100</real><key>panMode</key></key>--></dict></plist>" },
        { "a \">\" that ends the document type inside its subset", "<!DOCTYPE a [<!ENTITY x \"y>z\">]><a/>" },
    };
    for (const auto& c : damaged)
    {
        EXPECT_EQ (XmlText::parseStrict (c.text), nullptr) << c.what;
    }
}

TEST (XmlText, aDamagedSettingsFileThatStalledTheFrameworksParserIsRefusedAtOnce)
{
    // Found by fuzzing: the framework's parser loops on this damaged settings file for ever.
    const auto text = juce::String::fromUTF8 ("<?xml TF-8\"?>\n\n<PROPERTIES>\n% <VALUE\xc2\x91 name=\"tempoBpm\" vae=\"97.0\"/>\n"
                                              "  <VALUEUTF-8\xc2\x91\"?>\n\n<PROPRTIES>\n  <VAin&\xc2\x99&quot;Mic<? v#?>\n\"/>\n</PROPERTIES>\n");
    EXPECT_EQ (XmlText::parseStrict (text), nullptr);
}

TEST (XmlText, nestingIsBoundedWithoutRecursing)
{
    EXPECT_NE (XmlText::parseStrict (nested (XmlText::maxNesting - 1)), nullptr);
    EXPECT_EQ (XmlText::parseStrict (nested (XmlText::maxNesting)), nullptr);
    // Deep enough to overflow the framework's recursive parser: refused before it runs.
    EXPECT_EQ (XmlText::parseStrict (nested (200000)), nullptr);
    EXPECT_FALSE (XmlText::isWhole (juce::String::repeatedString ("<a>", 300000)));
    // Tags inside comments and CDATA do not count.
    const auto quoted = "<a><!--" + juce::String::repeatedString ("<b>", 1000) + "--><![CDATA[" + juce::String::repeatedString ("<c>", 1000)
                        + "]]></a>";
    EXPECT_NE (XmlText::parseStrict (quoted), nullptr);
}
