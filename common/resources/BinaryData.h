#pragma once

// common/resources (library zantu_common_resources, model layer, no GUI): the
// files compiled into the program: the splash logo and
// start-up sound, an icon sheet, seven effect face layouts, the two manuals,
// the factory effect and channel presets and the default project. Each is a
// constant byte block under its resource name, the identifier form of its
// file name ("14 - Delay.plist" is "_14__Delay_plist"). The blocks live for
// the whole run. Constant data: any thread.

#include <cstdint>
#include <cstring>

namespace BinaryData
{
inline constexpr int namedResourceListSize = 54;

/** Resource names and their file names, in the same (table) order. */
extern const char* namedResourceList[];
extern const char* originalFilenames[];

/** The data of the resource with that name and its size, or null and size 0
    (a null or empty name, or one that names no resource). The name is found
    by its hash alone. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

/** The file name of the resource with exactly that resource name, or null. */
const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);

// Blocks some callers take directly.
extern const char* const logo_png;
extern const int logo_pngSize;
extern const char* const startup_wav;
extern const int startup_wavSize;
extern const char* const ZantuMixManualen_pdf;
extern const int ZantuMixManualen_pdfSize;
extern const char* const ZantuMixManualid_pdf;
extern const int ZantuMixManualid_pdfSize;
} // namespace BinaryData
