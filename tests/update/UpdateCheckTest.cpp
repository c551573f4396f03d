/*
 * Feeds literal manifest bodies to parseManifest and checks what comes out: whether a body is
 * accepted, which version and release date are taken from it, and where long texts are cut. No
 * network or files are involved, and the nesting test parses on a thread of its own.
 */
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <thread>

using namespace UpdateCheck;

TEST (UpdateCheckManifest, EntryAndVersionRules)
{
    // The linux entry wins over the top level, and a version it lacks is taken from there: the
    // first row yields v2.6.0 although the top level says 1.0.0, while the row whose entry holds
    // only released yields 2.7.0 with x.
    const struct
    {
        const char* body;
        bool ok;
        const char* version;
        const char* released;
    } cases[] = {
        { R"({"platforms":{"linux":{"version":"v2.6.0","released":"2026-01-10"}},"version":"1.0.0"})", true, "v2.6.0", "2026-01-10" },
        { R"({"platforms":{"mac":{"version":"2.6.0"}}})", false, "", "" },
        { R"({"platforms":{},"version":" 2.6.0 ","date":"2026-02-01"})", true, "2.6.0", "2026-02-01" },
        { R"({"platforms":"none","version":"2.6.0"})", true, "2.6.0", "" },
        { R"({"platforms":{"linux":{"released":"x"}},"version":"2.7.0"})", true, "2.7.0", "x" },
        { R"({"version":"2.6.0-beta"})", false, "", "" },
        { R"({"version":"2.6.0f1"})", true, "2.6.0f1", "" },
        { R"({"version":"v"})", false, "", "" },
        { R"({"version":"..."})", false, "", "" },
        { R"({"version":"123456789.123456789.1"})", false, "", "" },
        { R"(["2.6.0"])", false, "", "" },
        { "", false, "", "" },
        { "{", false, "", "" },
    };
    for (const auto& c : cases)
    {
        const auto m = parseManifest (c.body);
        EXPECT_EQ (m.ok, c.ok) << c.body;
        if (c.ok)
        {
            EXPECT_EQ (m.version, c.version) << c.body;
            EXPECT_EQ (m.released, c.released) << c.body;
        }
    }

    // Overlong texts are cut, not refused: 400 characters of notes become 300, and 30 characters
    // of date become 20.
    const auto long_ = parseManifest (R"({"version":"2.6.0","notes":")" + juce::String::repeatedString ("n", 400) + R"(","date":")"
                                      + juce::String::repeatedString ("d", 30) + "\"}");
    EXPECT_EQ (long_.notes.length(), 300);
    EXPECT_EQ (long_.released.length(), 20);
}

TEST (UpdateCheckManifest, DeeplyNestedBodiesAreRefusedWithoutCrashing)
{
    // A hostile server's 64 KiB of brackets must not exhaust a check thread's stack.
    std::thread check ([]
                       {
                           for (const char* open : { "[", "{\"a\":" })
                           {
                               const auto body = juce::String::repeatedString (open, 60000);
                               EXPECT_FALSE (parseManifest (body).ok);
                               // A valid version in front of the nesting does not rescue the body.
                               EXPECT_FALSE (parseManifest ("{\"version\": \"2.6.0\", \"x\": " + body).ok);
                           } });
    check.join();
}
