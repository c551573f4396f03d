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

int tj3DecompressHeader (Handle* handle, const uint8_t* jpeg, size_t jpegSize)
{
    if (handle == nullptr || handle->kind != Init::decompress || jpeg == nullptr)
        return -1;
    int width = 0, height = 0, subsamp = 0, colourspace = 0;
    if (tjDecompressHeader3 (handle->library, jpeg, (unsigned long) jpegSize, &width, &height, &subsamp,
                             &colourspace)
        != 0)
        return -1;
    handle->jpegWidth = width;
    handle->jpegHeight = height;
    return 0;
}

int tj3Decompress8 (Handle* handle, const uint8_t* jpeg, size_t jpegSize, uint8_t* bgra, int pitch)
{
    if (handle == nullptr || handle->kind != Init::decompress || jpeg == nullptr || bgra == nullptr)
        return -1;
    // A progressive picture of thousands of scans in one message would hold the decode: the
    // library's scan limit refuses it.
    int flags = TJFLAG_LIMITSCANS;
    if (handle->fastDct)
        flags |= TJFLAG_FASTDCT;
    if (handle->fastUpsample)
        flags |= TJFLAG_FASTUPSAMPLE;
    // Width and height 0: the JPEG's own size, which the header call has read.
    return tjDecompress2 (handle->library, jpeg, (unsigned long) jpegSize, bgra, 0, pitch, 0, TJPF_BGRA, flags)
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
