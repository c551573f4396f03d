#pragma once

// What the new-scene flow hands to its wizard (NewSceneInfo) and what the
// wizard hands back (NewSceneRequest). Plain data; message thread.

#include <juce_core/juce_core.h>

#include <functional>

/** The choices the new-scene wizard offers, as the scene document gathered them. */
struct NewSceneInfo
{
    /** "Scene " and the first free number from the scene count + 1. */
    juce::String defaultName;
    juce::StringArray sceneNames;
    /** The scene on display. */
    int currentScene = 0;
    juce::StringArray deviceNames;
    /** The devices of the hardware in use, joined by " + "; empty for none. */
    juce::String currentDevice;
    /** One label per port ("In 3", "Out 1-2") and the starting text of its name field. */
    juce::StringArray monoInLabels, monoOutLabels, monoInNames, monoOutNames;
    juce::StringArray stereoInLabels, stereoOutLabels, stereoInNames, stereoOutNames;
    /** "48000 Hz" ... and "256" ...; empty while no device is open. */
    juce::StringArray sampleRates, bufferSizes;
    juce::String currentSampleRate, currentBufferSize;
    juce::StringArray builtinTemplates;
    /** The saved templates' names, in catalogue order. */
    juce::StringArray userTemplates;
    /** Deletes the saved template files of that name at once. */
    std::function<void (const juce::String& name)> deleteTemplate;
    double tempo = 120.0;
    juce::String masterOutputName;
};

/** How the new scene is made, as the wizard's fields gave it. */
struct NewSceneRequest
{
    enum Start
    {
        fresh = 0,
        copy = 1,
        fromTemplate = 2
    };
    static constexpr double minTempo = 30.0, maxTempo = 300.0;

    int start = fresh;
    /** The scene copied (start 1), else -1. */
    int sourceScene = -1;
    /** Index into builtinTemplates, else -1. */
    int builtinTemplate = -1;
    /** A saved template's name, else empty. */
    juce::String templateName;
    /** Trimmed; never empty. */
    juce::String name;
    /** Empty keeps the hardware in use. */
    juce::String device;
    /** One trimmed entry per port row; empty gives the default name. */
    juce::StringArray monoInNames, monoOutNames, stereoInNames, stereoOutNames;
    /** As listed ("48000 Hz", "256"); empty keeps the current value. */
    juce::String sampleRate, bufferSize;
    /** The output routing id of the chosen stereo pair; 0 keeps the Master output in use. */
    int masterOutput = 0;
    double tempo = 120.0;
    bool keepPads = true;
    /** False inserts right after the scene on display. */
    bool appendAtEnd = false;
    bool switchTo = true;
};
