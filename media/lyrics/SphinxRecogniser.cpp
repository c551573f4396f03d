#include "media/lyrics/SphinxRecogniser.h"

#include "platform/PlatformPaths.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

namespace
{
constexpr int chunkSamples = 16000; // one second
constexpr int maxLineCharacters = 42;

bool isModelFolder (const juce::File& f)
{
    return f.getChildFile ("en-us").isDirectory() && f.getChildFile ("en-us.lm.bin").existsAsFile()
           && f.getChildFile ("cmudict-en-us.dict").existsAsFile();
}

// "<s>", "</s>", "<sil>", "[NOISE]", "++UH++" and the like are not sung words.
bool isFiller (const juce::String& word)
{
    return word.isEmpty() || word.startsWithChar ('<') || word.startsWithChar ('[') || word.startsWith ("++");
}

// "word(2)" is the dictionary's second pronunciation of "word".
juce::String plainWord (const juce::String& word)
{
    return word.endsWithChar (')') && word.containsChar ('(') ? word.upToLastOccurrenceOf ("(", false, false) : word;
}
} // namespace

struct Karaoke::SphinxRecogniser::Decoder
{
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    /** The live cepstral mean the model starts from (its "-cmninit"). The decoder moves the
        mean towards what it hears and keeps it from one stream to the next, so each pass starts
        from this one: the same samples then give the same words whatever was heard before them
        and whether the model was loaded afresh. */
    std::vector<mfcc_t> initialMean;

    cmn_t* cmn() const
    {
        auto* feat = ps_get_feat (ps);
        return feat != nullptr ? feat->cmn_struct : nullptr;
    }
    ~Decoder()
    {
        if (ps != nullptr)
            ps_free (ps);
        if (config != nullptr)
            cmd_ln_free_r (config);
    }
};

Karaoke::SphinxRecogniser::SphinxRecogniser (juce::Array<juce::File> modelFolders) : folders (std::move (modelFolders))
{
}

Karaoke::SphinxRecogniser::~SphinxRecogniser() = default;

juce::File Karaoke::SphinxRecogniser::modelsFolder()
{
    return platform::PlatformPaths::applicationSupport ("ZantuMix").getChildFile ("Models");
}

juce::Array<juce::File> Karaoke::SphinxRecogniser::defaultModelFolders()
{
    return { modelsFolder().getChildFile ("pocketsphinx-en-us"), juce::File ("/usr/share/pocketsphinx/model/en-us") };
}

bool Karaoke::SphinxRecogniser::load()
{
    if (decoder != nullptr)
        return true;
    for (const auto& folder : folders)
    {
        if (! isModelFolder (folder))
            continue;
        auto d = std::make_unique<Decoder>();
        const auto hmm = folder.getChildFile ("en-us").getFullPathName();
        const auto lm = folder.getChildFile ("en-us.lm.bin").getFullPathName();
        const auto dict = folder.getChildFile ("cmudict-en-us.dict").getFullPathName();
        d->config = cmd_ln_init (nullptr, ps_args(), TRUE, "-hmm", hmm.toRawUTF8(), "-lm", lm.toRawUTF8(), "-dict",
                                 dict.toRawUTF8(), "-logfn", "/dev/null", "-samprate", "16000",
                                 // Silence removal drops frames before the search, and the word
                                 // times come from frame counts: with it on they drift late.
                                 "-remove_silence", "no", nullptr);
        if (d->config == nullptr)
            continue;
        d->ps = ps_init (d->config);
        if (d->ps == nullptr)
            continue;
        if (auto* cmn = d->cmn(); cmn != nullptr && cmn->veclen > 0)
        {
            d->initialMean.resize ((size_t) cmn->veclen);
            cmn_live_get (cmn, d->initialMean.data());
        }
        decoder = std::move (d);
        return true;
    }
    return false;
}

void Karaoke::SphinxRecogniser::unload()
{
    decoder.reset();
}

std::map<juce::String, float> Karaoke::SphinxRecogniser::detectLanguage (const float*, int)
{
    return { { "en", 1.0f } };
}

bool Karaoke::SphinxRecogniser::transcribe (const float* samples, int count, juce::String& language, const Pass& pass,
                                            std::vector<Segment>& segments)
{
    if (decoder == nullptr || (language.isNotEmpty() && ! knowsLanguage (language)))
        return false;
    if (auto* cmn = decoder->cmn(); cmn != nullptr && ! decoder->initialMean.empty() && cmn->veclen == (int32) decoder->initialMean.size())
        cmn_live_set (cmn, decoder->initialMean.data());
    // Segment times count from the start of the stream: each pass is a stream of its own.
    if (ps_start_stream (decoder->ps) < 0 || ps_start_utt (decoder->ps) < 0)
        return false;
    std::vector<int16> chunk ((size_t) chunkSamples);
    for (int at = 0; at < count; at += chunkSamples)
    {
        if (pass.shouldAbort && pass.shouldAbort())
        {
            ps_end_utt (decoder->ps);
            return false;
        }
        const int n = std::min (chunkSamples, count - at);
        for (int i = 0; i < n; ++i)
            chunk[(size_t) i] = (int16) juce::jlimit (-32768, 32767, juce::roundToInt (samples[at + i] * 32767.0f));
        if (ps_process_raw (decoder->ps, chunk.data(), (size_t) n, FALSE, FALSE) < 0)
        {
            ps_end_utt (decoder->ps);
            return false;
        }
        if (pass.progress)
            pass.progress ((int) ((juce::int64) (at + n) * 100 / std::max (1, count)));
    }
    if (ps_end_utt (decoder->ps) < 0)
        return false;
    language = "en";

    Segment line;
    const auto flush = [&]
    {
        if (! line.pieces.empty())
            segments.push_back (std::move (line));
        line = {};
    };
    for (auto* seg = ps_seg_iter (decoder->ps); seg != nullptr; seg = ps_seg_next (seg))
    {
        const auto word = plainWord (juce::String::fromUTF8 (ps_seg_word (seg)));
        if (isFiller (word))
            continue;
        int startFrame = 0, endFrame = 0;
        ps_seg_frames (seg, &startFrame, &endFrame); // 100 frames a second: hundredths
        if (line.text.isNotEmpty() && line.text.length() + 1 + word.length() > maxLineCharacters)
            flush();
        line.text << (line.text.isEmpty() ? "" : " ") << word;
        line.pieces.push_back ({ " " + word, startFrame, endFrame + 1 });
    }
    flush();
    return true;
}
