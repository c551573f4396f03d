/*
 * Turns PNG or JPEG bytes, told apart by their leading signature, into a juce image, and gives an
 * invalid image for anything else. Both paths check the header's dimensions before allocating
 * pixel storage, so an oversized file costs little. PNG failures arrive as return values, while
 * JPEG failures jump out of libjpeg back into readJpeg. No state is shared between calls: each has
 * its own library structs and buffers.
 */
#include "ui/editors/FaceImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace FaceImageDecoder
{
namespace
{
juce::Image decodePng (const void* data, size_t size, int maxSide)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    // The simplified reader keeps its error jumps inside the library and reports failure.
    if (png_image_begin_read_from_memory (&png, data, size) == 0)
        return {};
    if (png.width == 0 || png.height == 0 || png.width > (png_uint_32) maxSide || png.height > (png_uint_32) maxSide)
    {
        // A successful begin leaves reader state allocated, which the finish call would release;
        // leaving before that call means freeing it here.
        png_image_free (&png);
        return {};
    }
    // Must be set before PNG_IMAGE_SIZE, which derives the byte count from it. The library
    // converts palette, grey and 16-bit files to these four 8-bit channels.
    png.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (png));
    if (png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr) == 0)
        return {};

    const auto w = (int) png.width, h = (int) png.height;
    juce::Image image (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Rows are tightly packed (row stride 0 above), so with w = 10 pixel (3, 2) starts at
            // byte (2 * 10 + 3) * 4 = 92.
            const auto* p = pixels.data() + ((size_t) y * (size_t) w + (size_t) x) * 4;
            bitmap.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }
    return image;
}

struct JpegErrors
{
    // Must stay the first member: jpegFailed gets a pointer to this manager and casts it to the
    // whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed (j_common_ptr info)
{
    // libjpeg requires error_exit not to return: back to the reader's setjmp.
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// Keeps libjpeg's warnings and trace messages off stderr. Recoverable damage therefore doesn't
// fail the decode.
void jpegWarning (j_common_ptr, int) {}

/** Reads the JPEG into the caller's image and row; only plain data lives in this frame, so the
    error jump skips no destructor. */
bool readJpeg (const void* data, size_t size, int maxSide, juce::Image& image, std::vector<JSAMPLE>& row)
{
    // Zeroed so that the destroy call in the jump branch is valid even if creation itself fails.
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegWarning;
    // Has to be armed before the first libjpeg call that can raise an error.
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0
        || info.image_width > (JDIMENSION) maxSide || info.image_height > (JDIMENSION) maxSide)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    // Goes between reading the header, which resets this default, and starting. Colour spaces
    // libjpeg can't convert to RGB end in the error jump.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);
    if (info.output_components != 3)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }
    const auto w = (int) info.output_width;
    image = juce::Image (juce::Image::RGB, w, (int) info.output_height, false);
    row.resize ((size_t) w * 3);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    while (info.output_scanline < info.output_height)
    {
        // Read before the scanline call, which advances output_scanline.
        const auto y = (int) info.output_scanline;
        JSAMPROW rows[] = { row.data() };
        if (jpeg_read_scanlines (&info, rows, 1) != 1)
            break;
        for (int x = 0; x < w; ++x)
            bitmap.setPixelColour (x, y, juce::Colour (row[(size_t) x * 3], row[(size_t) x * 3 + 1], row[(size_t) x * 3 + 2]));
    }
    // Raises an error if rows are still unread, so leaving the loop early ends in the jump and
    // returns false.
    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return true;
}
} // namespace

juce::Image decode (const void* data, size_t size, int maxSide)
{
    const auto* b = static_cast<const unsigned char*> (data);
    if (b == nullptr || size < 4)
        return {};
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return decodePng (data, size, maxSide);
    if (b[0] == 0xff && b[1] == 0xd8)
    {
        // Owned here rather than in readJpeg, so they are destroyed normally after an error jump.
        juce::Image image;
        std::vector<JSAMPLE> row;
        if (readJpeg (data, size, maxSide, image, row))
            return image;
    }
    return {};
}
} // namespace FaceImageDecoder
