#include "Formats/Png.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Host/Host.h"

#ifdef LUMARIS_HAVE_LIBPNG
#include <png.h>
#else
#include "Formats/PngStored.h"
#endif

namespace Platform {

namespace {

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
    return false;
}

// Pictures larger than a display would be are refused before libpng sees
// them, so the size arithmetic below cannot overflow.
constexpr int32_t kMaxSide = 1 << 14;

// The name the bytes are written under before they take the file's own:
// hidden, next to the file (a rename stays on one file system) and this
// process's own, so two programs never write one.
std::string TemporaryNameFor(const std::string& path) {
    const std::filesystem::path whole = PathFromUtf8(path);
    std::string name = ".";
    name.append(Utf8Of(whole.filename())).append(".").append(std::to_string(ProcessId())).append(".tmp");
    return Utf8Of(whole.parent_path() / PathFromUtf8(name));
}

// Made anew: O_EXCL takes no file and no link that is already there. One
// left by a run that was killed is removed and made again.
int CreateTemporary(const std::string& path) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | kOpenCloseOnExec;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), flags, 0666);
    return fd;
}

// Only a file or a link is replaced: a device or a directory at the name
// is not the program's to take.
bool Replaceable(const std::string& path, std::string* reason) {
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::symlink_status(PathFromUtf8(path), failure);
    if (failure || status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::regular || status.type() == std::filesystem::file_type::symlink)
        return true;
    return Fail(reason,
                status.type() == std::filesystem::file_type::directory ? std::strerror(EISDIR) : "not a regular file");
}

// Written whole under a temporary name, then renamed over the file: a run
// killed or stopped by a full disk or a size limit leaves the old file or
// none under the name, never a picture cut short, and a link planted there
// is replaced rather than followed.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* reason) {
    if (!Replaceable(path, reason)) return false;
    const std::string temporary = TemporaryNameFor(path);
    const int fd = CreateTemporary(temporary);
    if (fd < 0) return Fail(reason, std::strerror(errno));
    const int error = WriteAll(fd, bytes);
    std::string renameFailure;
    if (error == 0 && RenameReplacing(temporary, path, renameFailure)) return true;
    ::unlink(temporary.c_str());
    return Fail(reason, error != 0 ? std::strerror(error) : renameFailure);
}

std::optional<std::vector<uint8_t>> Encode(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                                           int channels, std::string* reason) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        Fail(reason, "bad picture size " + std::to_string(width) + " x " + std::to_string(height));
        return std::nullopt;
    }
    size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // The encoder gets a bare pointer, so the length must match exactly: 2 x 2 RGB needs 12 bytes.
    // At the largest size, RGBA takes 65536 x 16384 = 2^30 bytes.
    if (pixels.size() != row * static_cast<size_t>(height)) {
        Fail(reason, "picture has " + std::to_string(pixels.size()) + " bytes, expected " +
                         std::to_string(row * static_cast<size_t>(height)));
        return std::nullopt;
    }
#ifndef LUMARIS_HAVE_LIBPNG
    return EncodeStoredPng(width, height, pixels, channels);
#else
    // libpng's simplified interface keeps its own error handling (no longjmp
    // through our frames) and compresses at zlib's default level.
    png_image image;
    // libpng expects the structure zeroed, with the version set, before it is used.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // An upper bound for the encoded size. The write call takes size as the room available and
    // sets it to the bytes used, to which the vector is then cut.
    std::vector<uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    // The stride counts components, not bytes; with 8-bit channels the two are equal. A positive
    // stride means the top row comes first.
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), static_cast<png_int_32>(row),
                                   nullptr)) {
        Fail(reason, std::string("cannot encode PNG: ") + image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    png.resize(size);
    return png;
#endif
}

}  // namespace

std::optional<std::vector<uint8_t>> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                                              std::string* reason) {
    return Encode(width, height, rgb, 3, reason);
}

std::optional<std::vector<uint8_t>> EncodeRgbaPng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba,
                                                  std::string* reason) {
    return Encode(width, height, rgba, 4, reason);
}

// A part msvcrt's write, which counts in an unsigned int, takes too.
constexpr size_t MaxWrite = size_t{1} << 30;

// 0, or the errno of the first write or of the close that failed.
int WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    int error = 0;
    for (size_t done = 0; done < bytes.size() && error == 0;) {
        const auto n = ::write(fd, bytes.data() + done, static_cast<unsigned>(std::min(bytes.size() - done, MaxWrite)));
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR)
            error = n == 0 ? ENOSPC : errno;
    }
    // Closing can still report a delayed write error (a full disk, NFS).
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
              std::string* reason) {
    std::optional<std::vector<uint8_t>> png = EncodePng(width, height, rgb, reason);
    // The file is opened only once encoding has succeeded, so a rejected picture does not truncate
    // an existing file.
    return png && WriteWholeFile(path, *png, reason);
}

}  // namespace Platform
