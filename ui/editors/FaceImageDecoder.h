#pragma once

// The decoder of images embedded in face layouts: PNG and JPEG files straight
// through Debian's libpng and libjpeg, with their errors caught where they
// happen. (The framework's readers of those formats, built against the system
// libraries, return from the libraries' error handlers, which neither library
// allows, so a damaged file could crash them.) Any thread.

#include <juce_graphics/juce_graphics.h>

namespace FaceImageDecoder
{
/** The picture in the bytes, or an invalid image when they are not a PNG or JPEG file that
    decodes, or when either side is above maxSide pixels (checked before any pixel is read). */
juce::Image decode (const void* data, size_t size, int maxSide);
} // namespace FaceImageDecoder
