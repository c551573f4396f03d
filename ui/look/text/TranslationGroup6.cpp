#include "ui/look/text/TranslationRows.h"

// Pair group 6: section menu pieces.
const TranslationRows::Pair TranslationRows::group6[7] = {
    { "Learned keys", "Tombol yang dipelajari" },
    { " (key: up, Shift: down, Option: reset)", " (tombol: naik, Shift: turun, Option: reset)" },
    { " menu, ", " menu, " },
    { "Press to open the menu: Reset, Copy and Paste of this section. It acts on the selected channels.", "Tekan untuk membuka menu: Reset, Salin, dan Tempel untuk bagian ini. Berlaku pada channel yang dipilih." },
    { "Reset ", "Reset " },
    { "Copy ", "Salin " },
    { "Paste ", "Tempel " },
};
