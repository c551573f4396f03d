#pragma once

// The pocketsphinx back end of the lyrics recogniser: English only, 16-bit
// samples at 16 kHz fed in one-second chunks (stop and progress between), one
// piece per word, segments cut between words at 42 characters. Each pass starts
// from the model's own cepstral mean, so its words do not hang on the passes
// before it or on when the model was loaded. Its model is a
// pocketsphinx model folder ("en-us" acoustic model, "en-us.lm.bin",
// "cmudict-en-us.dict"): "pocketsphinx-en-us" in the models folder, else the
// system's. Engine thread only.

#include "media/lyrics/Recogniser.h"

namespace Karaoke
{
class SphinxRecogniser final : public Recogniser
{
public:
    /** Looks for the model in these folders, in order. */
    explicit SphinxRecogniser (juce::Array<juce::File> modelFolders = defaultModelFolders());
    ~SphinxRecogniser() override;

    /** The models folder's "pocketsphinx-en-us", then the system's model. */
    static juce::Array<juce::File> defaultModelFolders();
    /** The models folder: the application-data folder's "ZantuMix/Models". */
    static juce::File modelsFolder();

    bool load() override;
    void unload() override;
    bool knowsLanguage (const juce::String& code) const override { return code == "en"; }
    std::map<juce::String, float> detectLanguage (const float* samples, int count) override;
    bool transcribe (const float* samples, int count, juce::String& language, const Pass& pass,
                     std::vector<Segment>& segments) override;

private:
    juce::Array<juce::File> folders;
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
};
} // namespace Karaoke
