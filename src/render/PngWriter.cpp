/*
 * Builds a whole PNG file in memory and writes it with one fwrite. The rows are Sub-filtered and
 * deflated by zlib into one IDAT chunk, framed by the signature, an IHDR chunk and an empty IEND
 * chunk. Every failure goes through one lambda that fills *error, when given, and returns false.
 */
#include "render/PngWriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace drav {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// Appends a chunk: length, type, data, CRC of type and data.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
    put32(out, std::uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    // The CRC covers the type and the data but not the length, which is why it starts at `start`,
    // after the length was appended; for IEND it covers only the four type bytes.
    const uLong crc = ::crc32(0L, out.data() + start, uInt(out.size() - start));
    put32(out, std::uint32_t(crc));
}

}  // namespace

bool writePngRgb(const std::string& path, const std::uint32_t* pixels, int width, int height, std::size_t stride,
                 std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "Cannot write " + path + ": " + why;
        return false;
    };
    // Checked before any allocation: width 0, or stride 100 for width 120, fails here. The 16384
    // cap keeps the raw size (49153 bytes a row × 16384 rows, about 805 million) inside zlib's
    // 32-bit uLong.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || stride < std::size_t(width))
        return fail("the image is " + std::to_string(width) + " x " + std::to_string(height) + " pixels.");

    // The rows as PNG wants them: a filter byte, then RGB. The "Sub" filter (each byte
    // minus the one a pixel to its left) makes the map's even floors compress well
    // and costs one subtraction a byte.
    const std::size_t rowBytes = 1 + std::size_t(width) * 3;
    std::vector<std::uint8_t> raw(rowBytes * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = raw.data() + rowBytes * std::size_t(y);
        const std::uint32_t* src = pixels + stride * std::size_t(y);
        row[0] = 1;  // Sub
        std::uint8_t pr = 0, pg = 0, pb = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t r = std::uint8_t(src[x] >> 16), g = std::uint8_t(src[x] >> 8), b = std::uint8_t(src[x]);
            // Differences wrap modulo 256. For example, red 200 followed by red 190 stores 200 and
            // then 246, and a decoder adds 246 to 200 to get 190 back.
            row[1 + x * 3] = std::uint8_t(r - pr);
            row[2 + x * 3] = std::uint8_t(g - pg);
            row[3 + x * 3] = std::uint8_t(b - pb);
            pr = r, pg = g, pb = b;
        }
    }
    // compressBound gives the worst-case output size; compress2 overwrites packedSize with the
    // real length, and that length becomes the IDAT chunk's size.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
        return fail("the image could not be compressed.");

    std::vector<std::uint8_t> file;
    file.reserve(packedSize + 64);
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.insert(file.end(), kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, standard filters, no interlace
    chunk(file, "IHDR", header.data(), header.size());
    chunk(file, "IDAT", packed.data(), packedSize);
    chunk(file, "IEND", nullptr, 0);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // errno is saved right after fwrite, since fclose may change it; a failed write reports its
    // own error, and otherwise fclose's error is reported.
    const int err = errno;
    if (std::fclose(f) != 0 || !written) return fail(std::strerror(written ? errno : err));
    return true;
}

}  // namespace drav
