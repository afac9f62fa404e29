// ICONDIR, one ICONDIRENTRY a picture, then for each a BITMAPINFOHEADER with the height
// doubled, the BGRA rows bottom up, and the AND mask rows padded to four bytes.
#include "ico_writer.h"

#include <stdexcept>

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, unsigned value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

std::vector<std::uint8_t> bmpEntry(const RgbaImage& picture) {
    const auto side = static_cast<unsigned>(picture.width);
    const unsigned maskStride = (side + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    put32(out, 40);            // header size
    put32(out, side);          // width
    put32(out, 2 * side);      // colour rows and mask rows
    put16(out, 1);             // planes
    put16(out, 32);            // bits per pixel
    put32(out, 0);             // no compression
    put32(out, side * side * 4 + maskStride * side);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    for (int y = picture.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y)[3] < 128) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodeIco(const std::vector<RgbaImage>& pictures) {
    std::vector<std::vector<std::uint8_t>> entries;
    for (const RgbaImage& picture : pictures) {
        if (picture.width != picture.height || picture.width < 1 || picture.width > 256)
            throw std::runtime_error("icon pictures must be square, 1 to 256 pixels");
        entries.push_back(bmpEntry(picture));
    }
    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon, not a cursor
    put16(out, static_cast<unsigned>(pictures.size()));
    auto offset = static_cast<unsigned>(6 + 16 * pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const unsigned side = static_cast<unsigned>(pictures[i].width);
        out.push_back(static_cast<std::uint8_t>(side & 0xff));  // 256 is written as 0
        out.push_back(static_cast<std::uint8_t>(side & 0xff));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);     // planes
        put16(out, 32);    // bits per pixel
        put32(out, static_cast<unsigned>(entries[i].size()));
        put32(out, offset);
        offset += static_cast<unsigned>(entries[i].size());
    }
    for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}
