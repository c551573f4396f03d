#include "net/orvixlink/help/TurboJpeg.h"

#include <turbojpeg.h>

namespace tamzo::orvixlink::help::tj
{
struct Handle
{
    tjhandle library = nullptr;
    Init kind = Init::compress;
    int quality = 75;
    int subsamp = TJSAMP_444;
    bool fastDct = false;
    bool fastUpsample = false;
    int jpegWidth = 0;
    int jpegHeight = 0;
};

Handle* tj3Init (Init kind)
{
    tjhandle library = kind == Init::compress ? tjInitCompress() : tjInitDecompress();
    if (library == nullptr)
        return nullptr;
    auto* handle = new Handle();
    handle->library = library;
    handle->kind = kind;
    return handle;
}

void tj3Destroy (Handle* handle)
{
    if (handle == nullptr)
        return;
    tjDestroy (handle->library);
    delete handle;
}

int tj3Set (Handle* handle, Param param, int value)
{
    if (handle == nullptr)
        return -1;
    switch (param)
    {
        case Param::quality:
            if (value < 1 || value > 100)
                return -1;
            handle->quality = value;
            return 0;
        case Param::subsamp:
            if (value != samp444 && value != samp420)
                return -1;
            handle->subsamp = value == samp444 ? TJSAMP_444 : TJSAMP_420;
            return 0;
        case Param::fastDct:
            handle->fastDct = value != 0;
            return 0;
        case Param::fastUpsample:
            handle->fastUpsample = value != 0;
            return 0;
        case Param::jpegWidth:
        case Param::jpegHeight:
            break;
    }
    return -1;
}

int tj3Get (Handle* handle, Param param)
{
    if (handle == nullptr)
        return -1;
    switch (param)
    {
        case Param::quality:
            return handle->quality;
        case Param::subsamp:
            return handle->subsamp == TJSAMP_444 ? samp444 : samp420;
        case Param::fastDct:
            return handle->fastDct ? 1 : 0;
        case Param::fastUpsample:
            return handle->fastUpsample ? 1 : 0;
        case Param::jpegWidth:
            return handle->jpegWidth;
        case Param::jpegHeight:
            return handle->jpegHeight;
    }
    return -1;
}

int tj3Compress8 (Handle* handle, const uint8_t* bgra, int width, int pitch, int height, uint8_t** jpeg,
                  size_t* jpegSize)
{
    if (handle == nullptr || handle->kind != Init::compress || jpeg == nullptr || jpegSize == nullptr)
        return -1;
    unsigned long size = 0;
    const int flags = handle->fastDct ? TJFLAG_FASTDCT : 0;
    const int result = tjCompress2 (handle->library, bgra, width, pitch, height, TJPF_BGRA, jpeg, &size,
                                    handle->subsamp, handle->quality, flags);
    *jpegSize = (size_t) size;
    return result == 0 ? 0 : -1;
}

namespace
{
// The largest side a JPEG frame header can give.
constexpr int largestSide = 65535;

/** The JPEG's size from its headers; false unless both sides are 1 to largestSide. */
bool readSize (tjhandle library, const uint8_t* jpeg, size_t jpegSize, int& width, int& height)
{
    int subsamp = 0, colourspace = 0;
    width = height = 0;
    // The library reports a stream of tables only, and one it read in a state that a failed
    // call left, as a success of size 0.
    if (tjDecompressHeader3 (library, jpeg, (unsigned long) jpegSize, &width, &height, &subsamp, &colourspace) != 0)
        return false;
    return width >= 1 && height >= 1 && width <= largestSide && height <= largestSide;
}
} // namespace

int tj3DecompressHeader (Handle* handle, const uint8_t* jpeg, size_t jpegSize)
{
    if (handle == nullptr || handle->kind != Init::decompress)
        return -1;
    handle->jpegWidth = handle->jpegHeight = 0;
    int width = 0, height = 0;
    if (jpeg == nullptr || ! readSize (handle->library, jpeg, jpegSize, width, height))
        return -1;
    handle->jpegWidth = width;
    handle->jpegHeight = height;
    return 0;
}

int tj3Decompress8 (Handle* handle, const uint8_t* jpeg, size_t jpegSize, uint8_t* bgra, int pitch)
{
    if (handle == nullptr || handle->kind != Init::decompress || jpeg == nullptr || bgra == nullptr)
        return -1;
    // Only a JPEG of the size the header call read and the caller checked: the library is
    // given that size, so that it writes no more than those rows and columns whatever the
    // bytes say.
    const int width = handle->jpegWidth, height = handle->jpegHeight;
    int ownWidth = 0, ownHeight = 0;
    if (width < 1 || height < 1 || pitch < width * 4 || ! readSize (handle->library, jpeg, jpegSize, ownWidth, ownHeight)
        || ownWidth != width || ownHeight != height)
        return -1;
    // A progressive picture of thousands of scans in one message would hold the decode: the
    // library's scan limit refuses it.
    int flags = TJFLAG_LIMITSCANS;
    if (handle->fastDct)
        flags |= TJFLAG_FASTDCT;
    if (handle->fastUpsample)
        flags |= TJFLAG_FASTUPSAMPLE;
    return tjDecompress2 (handle->library, jpeg, (unsigned long) jpegSize, bgra, width, pitch, height, TJPF_BGRA, flags)
                   == 0
               ? 0
               : -1;
}

void tj3Free (void* buffer)
{
    tjFree (static_cast<unsigned char*> (buffer));
}

std::string errorText (Handle* handle)
{
    const char* text = tjGetErrorStr2 (handle != nullptr ? handle->library : nullptr);
    return text != nullptr ? text : "";
}
} // namespace tamzo::orvixlink::help::tj
