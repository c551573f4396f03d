/*
 * Builds a translation file in memory from a fixed table and hands it to the framework, which then
 * finds the Indonesian text by its English key. translationText does the formatting, and
 * installJuceTranslations decides from uiLanguage whether the mappings are set or cleared. The
 * table is also offered read-only through juceTranslationPairs.
 */
#include "common/base/JuceTranslations.h"

#include "ui/look/text/Translation.h"

namespace
{
// The English side is the lookup key and has to match the framework's own wording, punctuation
// included; a text without a matching entry stays English. FLNM is a placeholder which the
// framework replaces with the file name after translating, so it must appear unchanged on both
// sides.
const JuceTranslationPair pairs[] = {
    { "OK", "OK" },
    { "Cancel", "Batal" },
    { "Yes", "Ya" },
    { "No", "Tidak" },
    { "Open", "Buka" },
    { "Save", "Simpan" },
    { "Close", "Tutup" },
    { "Cut", "Potong" },
    { "Copy", "Salin" },
    { "Paste", "Tempel" },
    { "Delete", "Hapus" },
    { "Select All", "Pilih Semua" },
    { "Undo", "Urungkan" },
    { "Redo", "Ulangi" },
    { "hue", "rona" },
    { "saturation", "saturasi" },
    { "brightness", "kecerahan" },
    { "red", "merah" },
    { "green", "hijau" },
    { "blue", "biru" },
    { "alpha", "alfa" },
    { "Name", "Nama" },
    { "Format", "Format" },
    { "Category", "Kategori" },
    { "Manufacturer", "Pembuat" },
    { "Description", "Deskripsi" },
    { "Options...", "Opsi..." },
    { "Clear list", "Kosongkan daftar" },
    { "Remove selected plug-in from list", "Hapus plug-in terpilih dari daftar" },
    { "Show folder containing selected plug-in", "Tampilkan folder plug-in terpilih" },
    { "Remove any plug-ins whose files no longer exist", "Hapus plug-in yang filenya sudah tidak ada" },
    { "Sort alphabetically", "Urutkan menurut abjad" },
    { "Sort by category", "Urutkan menurut kategori" },
    { "Sort by manufacturer", "Urutkan menurut pembuat" },
    { "Sort by file format", "Urutkan menurut format file" },
    { "Sort by file system location", "Urutkan menurut lokasi file" },
    // The plug-in list's items for each format the program scans, as its menu writes them.
    { "Remove all VST3 plug-ins", "Hapus semua plug-in VST3" },
    { "Remove all LV2 plug-ins", "Hapus semua plug-in LV2" },
    { "Scan for new or updated VST3 plug-ins", "Pindai plug-in VST3 baru atau yang diperbarui" },
    { "Scan for new or updated LV2 plug-ins", "Pindai plug-in LV2 baru atau yang diperbarui" },
    { "Plugins", "Plug-In" },
    { "Scanning for plug-ins...", "Memindai plug-in..." },
    // The framework's own file chooser (the dialog the program's Open and Save use).
    { "file:", "nama file:" },
    { "Choose", "Pilih" },
    { "Go up to parent directory", "Naik ke folder induk" },
    { "Hard Drive", "Hard Disk" },
    { "CD/DVD drive", "Drive CD/DVD" },
    { "Documents", "Dokumen" },
    { "Music", "Musik" },
    { "Pictures", "Gambar" },
    { "Desktop", "Desktop" },
    { "Home folder", "Folder rumah" },
    { "File already exists", "File sudah ada" },
    { "There's already a file called: FLNM", "Sudah ada file bernama: FLNM" },
    { "Are you sure you want to overwrite it?", "Yakin ingin menimpanya?" },
    { "Overwrite", "Timpa" },
    { "New Folder", "Folder Baru" },
    { "Please enter the name for the folder", "Masukkan nama folder" },
    { "Create Folder", "Buat Folder" },
    { "Couldn't create the folder!", "Folder tidak dapat dibuat!" },
    { "(no recently selected files)", "(belum ada file yang baru dipilih)" },
    { "Choose a new file", "Pilih file lain" },
    { "Choose a new directory", "Pilih folder lain" },
};

// The framework's translation-file format: a header naming the language and
// its country code, an empty line, then one "english" = "indonesian" line per pair.
juce::String translationText()
{
    juce::String text ("language: Indonesian\ncountries: id\n\n");
    // Gives lines such as "Save" = "Simpan". The texts are inserted without escaping, so a double
    // quote or line break inside a pair would break its line. They are read as UTF-8, which allows
    // accented letters in the table.
    for (auto& pair : pairs)
        text << "\"" << juce::String::fromUTF8 (pair.english) << "\" = \"" << juce::String::fromUTF8 (pair.indonesian) << "\"\n";
    return text;
}
} // namespace

std::span<const JuceTranslationPair> juceTranslationPairs()
{
    // The span points at the static table, so it stays valid for the whole run and the caller owns
    // nothing.
    return pairs;
}

// Can be called again after each language change, since it replaces the mappings as a whole. Value
// 1 of uiLanguage builds a new set, which the framework then owns; any other value passes nullptr,
// which brings back the built-in English. The flag true makes the lookup ignore upper and lower
// case, so keys that differ only in case would share one translation. Text a component has already
// fetched does not change by itself.
void installJuceTranslations()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // setCurrentMappings swaps under the framework's own lock and deletes the
    // previous mappings.
    if (uiLanguage.load() != 1)
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    else
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (translationText(), true));
}
