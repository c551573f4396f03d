#include "ui/look/ChannelIcons.h"

namespace
{
bool isIcon (int id)
{
    return id >= 1 && id <= numChannelIcons;
}
} // namespace

const std::array<const char*, numIconCategories> iconCategoryNames {
    "Vocal - solo",
    "Vocal - group and choir",
    "Drums",
    "Percussion",
    "Bass",
    "Guitar",
    "Keys",
    "Synth",
    "Strings",
    "Brass",
    "Woodwind",
    "Delay and reverb FX",
    "FX and utility",
    "Streaming",
    "Media",
    "Gaming",
    "Devices",
    "Mix tools",
    "Other",
    "Line icons"
};

// clang-format off
const std::array<IconSearchEntry, numChannelIcons + 1> iconSearchTable { {
    { -1, "" },
    { 19, "vocal voice singer" }, // 1 Vocal
    { 19, "" }, // 2 Acoustic Guitar
    { 19, "" }, // 3 Bass
    { 19, "keys keyboard piano" }, // 4 Keys
    { 19, "kick bass drum" }, // 5 Kick
    { 19, "snare drum" }, // 6 Snare
    { 19, "cymbal crash ride" }, // 7 Cymbal
    { 16, "speaker loudspeaker" }, // 8 Speaker
    { 16, "headphones cans" }, // 9 Headphones
    { 19, "note music" }, // 10 Note
    { 19, "group bus" }, // 11 Group
    { 19, "fx effects" }, // 12 FX
    { 19, "wave audio" }, // 13 Wave
    { 19, "" }, // 14 Electric Guitar
    { 19, "synthesizer synth keyboard" }, // 15 Synth
    { 19, "hihat hat cymbal" }, // 16 Hi-Hat
    { 19, "rack tom drum" }, // 17 Tom
    { 19, "conga drum latin" }, // 18 Conga
    { 19, "violin fiddle" }, // 19 Violin
    { 19, "trumpet horn" }, // 20 Trumpet
    { 19, "" }, // 21 Sax
    { 19, "choir chorus singers" }, // 22 Choir
    { 19, "playback track backing" }, // 23 Playback
    { 19, "click metronome" }, // 24 Click
    { 19, "talkback comms intercom" }, // 25 Talkback
    { 19, "amp amplifier" }, // 26 Amp
    { 19, "flute" }, // 27 Flute
    { 19, "tambourine jingles" }, // 28 Tambourine
    { 19, "di direct box" }, // 29 DI Box
    { 19, "subwoofer sub low" }, // 30 Subwoofer
    { 19, "woman singer lead voice female" }, // 31 Female Vocal
    { 19, "man singer lead voice male" }, // 32 Male Vocal
    { 19, "" }, // 33 Backing Vocal
    { 19, "" }, // 34 Vocal Group
    { 19, "rap mc hip hop voice" }, // 35 Rap Vocal
    { 19, "headset microphone head worn" }, // 36 Headset Mic
    { 19, "floor tom drum" }, // 37 Floor Tom
    { 19, "overhead cymbal mic drum" }, // 38 Overhead
    { 19, "crash ride cymbals" }, // 39 Cymbals
    { 19, "drums full kit" }, // 40 Drum Kit
    { 19, "cajon box drum" }, // 41 Cajon
    { 19, "djembe hand drum african" }, // 42 Djembe
    { 19, "" }, // 43 Percussion
    { 19, "double bass contrabass upright" }, // 44 Upright Bass
    { 19, "" }, // 45 Synth Bass
    { 19, "distortion overdrive lead guitar" }, // 46 Distorted Guitar
    { 19, "pedalboard effects stompbox" }, // 47 Pedal Board
    { 19, "" }, // 48 Ukulele
    { 19, "" }, // 49 Banjo
    { 19, "piano keyboard keys grand" }, // 50 Piano
    { 19, "" }, // 51 Electric Piano
    { 19, "organ hammond church" }, // 52 Organ
    { 19, "clavinet funk keys" }, // 53 Clavinet
    { 19, "" }, // 54 Keyboard Bus
    { 19, "melodica blow keys" }, // 55 Melodica
    { 19, "accordion squeezebox" }, // 56 Accordion
    { 19, "cello" }, // 57 Cello
    { 19, "strings orchestra section" }, // 58 String Section
    { 19, "trombone slide" }, // 59 Trombone
    { 19, "brass horns section" }, // 60 Brass Section
    { 19, "clarinet" }, // 61 Clarinet
    { 19, "oboe bassoon reed" }, // 62 Oboe
    { 19, "woodwind section winds" }, // 63 Woodwind
    { 19, "fx return effect return" }, // 64 FX Return
    { 19, "" }, // 65 Synth Pad
    { 19, "arpeggio arp" }, // 66 Arpeggiator
    { 19, "" }, // 67 Perc Loop
    { 19, "sampler samples" }, // 68 Sampler
    { 19, "aux input line in jack" }, // 69 Aux In
    { 19, "" }, // 70 Sub Mix
    { 19, "monitor wedge foldback studio monitor" }, // 71 Monitor
    { 19, "" }, // 72 Blank
    { 19, "fx return effect return" }, // 73 FX Return R
    { 19, "" }, // 74 Overhead R
    { 8, "harp" }, // 75 Harp
    { 0, "speaker announcer stand mic" }, // 76 Podium Mic
    { 0, "wireless microphone handheld radio" }, // 77 Wireless Mic
    { 19, "" }, // 78 Tom 2
    { 0, "woman singer lead voice female" }, // 79 Female Voc
    { 0, "man singer lead voice male" }, // 80 Male Voc
    { 0, "microphone mic singer lead" }, // 81 Mic Vocal
    { 0, "backing vocal harmony mic" }, // 82 Mic Backing
    { 1, "group two singers duo" }, // 83 Vocals
    { 0, "rap mc hip hop voice" }, // 84 Rap Vocal
    { 1, "choir chorus singers" }, // 85 Choir
    { 1, "" }, // 86 Choir 2
    { 0, "headset microphone head worn" }, // 87 Headset Mic
    { 2, "kick bass drum" }, // 88 Kick
    { 2, "snare drum" }, // 89 Snare
    { 2, "hihat hat cymbal" }, // 90 Hi-Hat
    { 2, "rack tom drum" }, // 91 Tom 1
    { 2, "floor tom drum" }, // 92 Floor Tom
    { 2, "overhead cymbal mic drum" }, // 93 Overhead
    { 2, "crash ride cymbals" }, // 94 Cymbals
    { 2, "" }, // 95 Cymbals 2
    { 2, "drum group bus" }, // 96 Drum Bus
    { 3, "cajon box drum" }, // 97 Cajon
    { 3, "djembe hand drum african" }, // 98 Djembe
    { 3, "tambourine jingles" }, // 99 Tambourine
    { 3, "" }, // 100 Percussion
    { 4, "" }, // 101 Bass Guitar
    { 4, "double bass contrabass upright" }, // 102 Upright Bass
    { 7, "" }, // 103 Synth Bass
    { 4, "direct box di" }, // 104 DI Bass
    { 5, "" }, // 105 Electric Guitar
    { 5, "" }, // 106 Acoustic Guitar
    { 5, "rhythm guitar strum chords" }, // 107 Rhythm Guitar
    { 5, "" }, // 108 Lead Guitar
    { 5, "distortion overdrive lead guitar" }, // 109 Distorted Guitar
    { 5, "pedalboard effects stompbox" }, // 110 Pedal Board
    { 5, "" }, // 111 Ukulele
    { 5, "" }, // 112 Banjo
    { 5, "" }, // 113 Banjo 2
    { 6, "piano keyboard keys grand" }, // 114 Piano
    { 6, "electric piano rhodes wurlitzer" }, // 115 EP Piano
    { 6, "organ hammond church" }, // 116 Organ
    { 7, "synthesizer synth keyboard" }, // 117 Synth
    { 6, "clavinet funk keys" }, // 118 Clavinet
    { 9, "" }, // 119 Trumpet 2
    { 6, "" }, // 120 Clavinet 2
    { 6, "" }, // 121 Keyboard Bus
    { 6, "melodica blow keys" }, // 122 Melodica
    { 6, "accordion squeezebox" }, // 123 Accordion
    { 8, "violin fiddle" }, // 124 Violin
    { 8, "cello" }, // 125 Cello
    { 8, "strings orchestra section" }, // 126 String Section
    { 8, "" }, // 127 Strings
    { 9, "trumpet horn" }, // 128 Trumpet
    { 9, "trombone slide" }, // 129 Trombone
    { 9, "sax saxophone" }, // 130 Saxophone
    { 9, "brass horns section" }, // 131 Brass Section
    { 9, "" }, // 132 Brass Section 2
    { 10, "flute" }, // 133 Flute
    { 10, "clarinet" }, // 134 Clarinet
    { 10, "oboe bassoon reed" }, // 135 Oboe
    { 10, "woodwind section winds" }, // 136 Woodwind
    { 12, "fx return effect return" }, // 137 FX Return L
    { 12, "fx return effect return" }, // 138 FX Return R
    { 7, "" }, // 139 Synth Pad
    { 7, "arpeggio arp" }, // 140 Arpeggiator
    { 12, "" }, // 141 Perc Loop
    { 12, "sampler samples" }, // 142 Sampler
    { 12, "aux input line in jack" }, // 143 Aux In
    { 12, "" }, // 144 Aux In 2
    { 12, "talkback comms intercom" }, // 145 Talkback
    { 12, "monitor wedge foldback studio monitor" }, // 146 Monitor
    { 12, "" }, // 147 Sub Mix
    { 3, "conga drum latin" }, // 148 Conga
    { 3, "" }, // 149 Mute Conga
    { 3, "" }, // 150 Open Conga
    { 3, "" }, // 151 Congas
    { 3, "bongos drums latin" }, // 152 Bongo
    { 3, "" }, // 153 Cabasa
    { 3, "shaker egg rattle" }, // 154 Shaker
    { 3, "maracas rattle latin" }, // 155 Maracas
    { 3, "cowbell bell" }, // 156 Cowbell
    { 3, "triangle chime" }, // 157 Triangle
    { 3, "" }, // 158 Guiro
    { 3, "claves sticks" }, // 159 Claves
    { 3, "woodblock block clave" }, // 160 Woodblock
    { 3, "timbales drums stand" }, // 161 Timbales
    { 3, "tabla indian drums" }, // 162 Tabla
    { 3, "clap hands applause" }, // 163 Hand Clap
    { 7, "lead saw synth solo" }, // 164 Synth Lead
    { 7, "" }, // 165 Super Saw
    { 7, "" }, // 166 Square Lead
    { 7, "pad ambient synth wash" }, // 167 Pad
    { 7, "pluck synth stab" }, // 168 Synth Pluck
    { 7, "sub bass low 808" }, // 169 Sub Bass
    { 7, "riser fx sweep build" }, // 170 FX Riser
    { 7, "" }, // 171 Noise FX
    { 7, "" }, // 172 Bell Synth
    { 7, "sequencer steps pattern" }, // 173 Step Sequencer
    { 11, "delay quarter note echo" }, // 174 Delay 1/4
    { 11, "delay eighth note" }, // 175 Delay 1/8
    { 11, "" }, // 176 Delay 1/16
    { 11, "" }, // 177 Delay Dotted 1/8
    { 11, "ping pong stereo delay" }, // 178 Ping Pong
    { 11, "slapback short delay" }, // 179 Slapback
    { 11, "echo repeat" }, // 180 Echo
    { 11, "" }, // 181 Drum Verb
    { 11, "" }, // 182 Vocal Verb
    { 11, "" }, // 183 Instrument Verb
    { 11, "plate reverb" }, // 184 Plate Verb
    { 11, "hall reverb big space" }, // 185 Hall Verb
    { 11, "room reverb small space" }, // 186 Room Verb
    { 12, "pads drum machine mpc" }, // 187 Sample Pad
    { 1, "choir risers ensemble group" }, // 188 Choir Rows
    { 4, "bass amp cabinet" }, // 189 Bass Amp
    { 5, "guitar amp combo cabinet" }, // 190 Guitar Amp
    { 12, "monitor wedge foldback stage" }, // 191 Stage Monitor
    { 13, "stream broadcast live signal" }, // 192 Stream
    { 13, "go live record on air" }, // 193 Go Live
    { 13, "alerts donation follower megaphone" }, // 194 Alerts
    { 13, "tts text to speech reader voice" }, // 195 Text to Speech
    { 13, "chat bubble messages generic" }, // 196 Chat
    { 13, "voice chat call party" }, // 197 Voice Chat
    { 13, "guest interview visitor" }, // 198 Guest
    { 13, "caller phone call handset" }, // 199 Caller
    { 13, "camera webcam video" }, // 200 Camera
    { 14, "music note song player" }, // 201 Music
    { 14, "playlist queue songs" }, // 202 Playlist
    { 14, "podcast show episode" }, // 203 Podcast
    { 14, "video film movie player" }, // 204 Video
    { 14, "browser web internet globe" }, // 205 Browser
    { 14, "system sounds desktop speaker" }, // 206 System Sounds
    { 14, "notifications bell ping" }, // 207 Notifications
    { 14, "radio fm tuner" }, // 208 Radio
    { 15, "gamepad controller game pad" }, // 209 Gamepad
    { 15, "keyboard mouse pc game" }, // 210 Keyboard and Mouse
    { 15, "crosshair fps shooter aim" }, // 211 Crosshair
    { 15, "racing wheel driving steering sim" }, // 212 Racing Wheel
    { 15, "arcade stick joystick fighting" }, // 213 Arcade Stick
    { 15, "handheld console portable" }, // 214 Handheld
    { 15, "vr headset virtual reality" }, // 215 VR Headset
    { 15, "game chat party lobby" }, // 216 Game Chat
    { 16, "headset gaming headset" }, // 217 Headset
    { 16, "earbuds earphones in ear" }, // 218 Earbuds
    { 16, "monitor screen display" }, // 219 Screen
    { 16, "phone smartphone mobile iphone" }, // 220 Phone
    { 16, "tablet ipad" }, // 221 Tablet
    { 16, "laptop notebook computer" }, // 222 Laptop
    { 16, "usb audio interface soundcard" }, // 223 USB Interface
    { 16, "mixer desk console faders" }, // 224 Mixer Desk
    { 17, "bus group submix merge" }, // 225 Bus
    { 17, "aux send branch" }, // 226 Aux
    { 17, "return loop back" }, // 227 Return
    { 17, "sidechain link duck chain" }, // 228 Sidechain
    { 17, "limiter ceiling brickwall" }, // 229 Limiter
    { 17, "gate noise gate threshold" }, // 230 Gate
    { 17, "compressor dynamics comp" }, // 231 Compressor
    { 17, "reverb tail space" }, // 232 Reverb
    { 17, "delay time clock" }, // 233 Delay
    { 17, "eq equalizer tone curve" }, // 234 EQ
} };
// clang-format on

juce::String channelIconName (int id)
{
    return juce::String::fromUTF8 (channelIconTable[(size_t) (isIcon (id) ? id : 0)].name);
}

const char* channelIconDrawing (int id)
{
    return channelIconTable[(size_t) (id >= 0 && id <= numChannelIcons ? id : 0)].drawing;
}

int channelIconCategory (int id)
{
    if (! isIcon (id))
        return otherIconCategory;
    const auto category = iconSearchTable[(size_t) id].category;
    return category >= 0 && category < numIconCategories ? category : otherIconCategory;
}

juce::String channelIconSearchText (int id)
{
    if (! isIcon (id))
        return {};
    const auto& entry = iconSearchTable[(size_t) id];
    const auto category = entry.category >= 0 && entry.category < numIconCategories
                              ? juce::String::fromUTF8 (iconCategoryNames[(size_t) entry.category])
                              : juce::String();
    return channelIconName (id) + " " + juce::String::fromUTF8 (entry.keywords) + " " + category;
}
