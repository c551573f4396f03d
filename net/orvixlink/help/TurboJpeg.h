#pragma once

// The TurboJPEG calls of the picture path under their version-3 names, kept in one
// place over the version-2 library Debian ships. A handle keeps the parameters that
// version 2 takes per call. A failed init gives a null handle, which every later call
// refuses. One thread per handle at a time.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamzo::orvixlink::help::tj
{
enum class Init
{
    compress,
    decompress
};

enum class Param
{
    quality,
    subsamp,
    fastDct,
    fastUpsample,
    jpegWidth,
    jpegHeight
};

enum Subsampling : int
{
    samp444 = 0,
    samp420 = 2
};

struct Handle;

Handle* tj3Init (Init kind);
void tj3Destroy (Handle* handle);
/** 0 on success, -1 for a null handle or an unknown parameter. */
int tj3Set (Handle* handle, Param param, int value);
int tj3Get (Handle* handle, Param param);

/** BGRA pixels to a JPEG the library allocates into `jpeg` (free with tj3Free); 0 on success. */
int tj3Compress8 (Handle* handle, const uint8_t* bgra, int width, int pitch, int height, uint8_t** jpeg,
                  size_t* jpegSize);
/** Reads the JPEG's size into the handle (tj3Get jpegWidth and jpegHeight); 0 on success,
    which needs both sides 1 to 65535. A failure leaves the size 0. */
int tj3DecompressHeader (Handle* handle, const uint8_t* jpeg, size_t jpegSize);
/** The JPEG as BGRA into `bgra` with row pitch `pitch`, at the size the last header call
    read, which the JPEG must still have: at most that many rows of that many pixels are
    written. 0 on success. */
int tj3Decompress8 (Handle* handle, const uint8_t* jpeg, size_t jpegSize, uint8_t* bgra, int pitch);
void tj3Free (void* buffer);

/** The last error of the handle (or the library's, for a null one). */
std::string errorText (Handle* handle);
} // namespace tamzo::orvixlink::help::tj
