/*
 * Writes the framebuffer to a file as a 24-bit RGB picture through libpng. WritePng turns the
 * colour indices into bytes in memory first, then opens the file and hands the row pointers to
 * WriteRows. It reports success only once the stream has been flushed and closed without error.
 */
#include "platform/png_snapshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/file_io.h"

namespace pw::platform {

namespace {

// Closes the stream on the early returns of WritePng; a null file means there is nothing left to
// close.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

// libpng reports errors by longjmp; keep everything with a destructor out of that frame.
bool WriteRows(FILE* file, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A libpng error in the calls below comes back here. Both pointers were set before setjmp and do
  // not change until the structures are destroyed, so they still hold good after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, Framebuffer::kWidth, Framebuffer::kHeight, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Framebuffer& fb, const std::string& path) {
  constexpr int kW = Framebuffer::kWidth;
  constexpr int kH = Framebuffer::kHeight;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = IndexToRgb(fb, static_cast<uint8_t>(i));

  std::vector<png_byte> rgb(static_cast<size_t>(kW) * kH * 3);
  std::vector<png_bytep> rows(kH);
  for (int y = 0; y < kH; ++y) {
    png_bytep out = &rgb[static_cast<size_t>(y) * kW * 3];
    // The rows point into rgb, which must not be resized until they have been written.
    rows[static_cast<size_t>(y)] = out;
    const uint8_t* in = fb.Row(y);
    for (int x = 0; x < kW; ++x) {
      // The mask keeps the index within the 16 entries of colours.
      const uint32_t c = colours[in[x] & 0x0F];
      out[3 * x] = static_cast<png_byte>(c >> 16);
      out[3 * x + 1] = static_cast<png_byte>(c >> 8);
      out[3 * x + 2] = static_cast<png_byte>(c);
    }
  }

  // A picture of the user's screen: made theirs alone.
  const int fd = OpenMakingFile(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  FileCloser closer{fdopen(fd, "wb")};
  if (closer.file == nullptr) {
    // When fdopen fails it has not taken over the descriptor, so it is closed here.
    close(fd);
    return false;
  }
  if (!WriteRows(closer.file, rows.data())) return false;
  const bool ok = std::fflush(closer.file) == 0 && !std::ferror(closer.file);
  // Closing can still report a failed write, so its result counts too; clearing the pointer then
  // keeps the closer from closing twice.
  const int rc = std::fclose(closer.file);
  closer.file = nullptr;
  return ok && rc == 0;
}

}  // namespace pw::platform
