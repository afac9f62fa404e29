// giflib writes to memory through its output callback; the LZW minimum code size follows
// from the colour table's size (5 for 32 entries, 4 for 16).
#include "gif_writer.h"

#include <gif_lib.h>

#include <stdexcept>
#include <string>

namespace {

// Written into the graphic control extension's delay field, which GIF counts in hundredths of a
// second.
constexpr int DelayHundredths = 7;

// giflib's output callback: UserData is the vector handed to EGifOpen, and every chunk giflib
// produces is appended to it; returning the full length reports each byte as written.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// The fallback text covers GifErrorString returning null for a code it does not know.
[[noreturn]] void fail(const char* step, int error) {
    const char* text = GifErrorString(error);
    throw std::runtime_error(std::string("giflib: ") + step + ": " + (text ? text : "unknown error"));
}

}  // namespace

std::vector<std::uint8_t> encodeGif(const IndexedSprite& sprite) {
    std::vector<std::uint8_t> out;
    int error = 0;
    // The stream is built in out, which stays alive until after EGifCloseFile has written the last
    // bytes.
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (gif == nullptr) fail("EGifOpen", error);

    const int entries = static_cast<int>(sprite.palette.size());
    // A null map means giflib refused the entry count, so the open handle is closed before
    // throwing rather than leaked.
    ColorMapObject* colours = GifMakeMapObject(entries, nullptr);
    if (colours == nullptr) {
        EGifCloseFile(gif, &error);
        throw std::runtime_error("giflib: the palette must hold a power of two entries");
    }
    for (int i = 0; i < entries; ++i) {
        // Palette entries are single grey values, so each becomes an RGB colour with three equal
        // channels.
        const auto grey = static_cast<GifByteType>(sprite.palette[i]);
        colours->Colors[i] = {grey, grey, grey};
    }

    // The graphic control extension marks the stream as GIF89a.
    EGifSetGifVersion(gif, true);
    // Value-initialised so every field not set below starts at zero.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = DelayHundredths;
    control.TransparentColor = NO_TRANSPARENT_COLOR;  // written as index 255, flag clear
    GifByteType extension[4];
    const auto extensionLength = static_cast<int>(EGifGCBToExtension(&control, extension));

    // Only the first failing step is kept, and each later call is skipped once one has failed, so
    // giflib is never driven on after an error and the message names the real cause.
    const char* failedStep = nullptr;
    auto put = [&](const char* step, int result) {
        if (failedStep == nullptr && result != GIF_OK) failedStep = step;
    };
    // Colour resolution 8 and background index 0; the palette becomes the global colour table.
    put("EGifPutScreenDesc", EGifPutScreenDesc(gif, SpriteSide, SpriteSide, 8, 0, colours));
    if (!failedStep)
        put("EGifPutExtension", EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, extensionLength, extension));
    if (!failedStep)
        put("EGifPutImageDesc", EGifPutImageDesc(gif, 0, 0, SpriteSide, SpriteSide, false, nullptr));
    std::vector<GifPixelType> row(SpriteSide);
    for (int y = 0; !failedStep && y < SpriteSide; ++y) {
        for (int x = 0; x < SpriteSide; ++x)
            row[x] = sprite.indices[static_cast<std::size_t>(y) * SpriteSide + x];
        put("EGifPutLine", EGifPutLine(gif, row.data(), SpriteSide));
    }
    // Freed on both paths, before anything can throw.
    GifFreeMapObject(colours);
    if (failedStep) {
        // Read before EGifCloseFile, which releases gif.
        const int putError = gif->Error;
        EGifCloseFile(gif, &error);
        fail(failedStep, putError);
    }
    // Closing writes the trailer; a failure here is reported with the code from the close itself.
    if (EGifCloseFile(gif, &error) != GIF_OK) fail("EGifCloseFile", error);
    return out;
}
