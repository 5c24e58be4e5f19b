/*
 * Exercises CPicture's decoding from memory and from files, its JPEG saving, and ReadPictureFile's
 * all-or-nothing reading, using images built with QuadrantImage and EncodedImage. Each load either
 * yields a picture whose size and pixels match the source, or returns false and leaves the picture
 * Empty, even when it held an earlier picture. Two limits are checked: the pixel allocation limit
 * refuses pictures by their declared size, and ReadPictureFile refuses files longer than its
 * maxLength. Every failed file read leaves the output vector empty.
 */
#include "platform/picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <string>
#include <vector>

#include "platform/picture_file.h"
#include "platform/picture_image.h"
#include "platform/text_codec.h"
#include "support/picture_files.h"
#include "support/temp_home.h"

namespace {

// No format name reaches LoadFromMemory, so each format must be recognised from its bytes; the red
// top-left quadrant is checked with a margin because JPEG changes colours slightly.
TEST(Picture, DecodesTheFormatsFromTheirContent) {
  const QImage source = QuadrantImage(8, 6);
  for (const char* format : {"BMP", "JPG", "PNG"}) {
    SCOPED_TRACE(format);
    std::vector<uint8_t> bytes = EncodedImage(source, format);
    CPicture picture;
    ASSERT_TRUE(picture.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(picture.Width(), 8);
    EXPECT_EQ(picture.Height(), 6);
    EXPECT_GT(QColor(PictureImage(picture).pixel(0, 0)).red(), 200);
  }
}

// Whatever the bytes, a load ends in a picture or in an empty one: the
// sanitizer build runs this over cut-off and damaged pictures.
TEST(Picture, BytesThatAreNotAPictureGiveAnEmptyPicture) {
  // Inputs too short to hold any header, a bare bitmap or JPEG opening, and 4096 bytes of one
  // repeated value.
  std::vector<std::vector<uint8_t>> inputs = {
      {}, {0x00}, {'B', 'M'}, {0xFF, 0xD8, 0xFF}, std::vector<uint8_t>(4096, 0xAB)};
  for (const char* format : {"BMP", "JPG", "PNG"}) {
    std::vector<uint8_t> whole = EncodedImage(QuadrantImage(64, 48), format);
    // Each format adds four truncations, at 8, 30 and 60 bytes and at half its length.
    for (size_t cut : {size_t{8}, size_t{30}, size_t{60}, whole.size() / 2}) {
      inputs.emplace_back(whole.begin(), whole.begin() + static_cast<long>(cut));
    }
    std::vector<uint8_t> damaged = whole;
    // Every seventh byte from offset 20 is flipped, leaving the first 20 bytes intact so the
    // format is still recognised.
    for (size_t i = 20; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    inputs.push_back(damaged);
  }
  CPicture picture;
  std::vector<uint8_t> bitmap = EncodedImage(QuadrantImage(4, 4), "BMP");
  for (const std::vector<uint8_t>& bytes : inputs) {
    // A good bitmap is reloaded before each input, so every case also checks that a failed load
    // drops the previous picture.
    picture.LoadFromMemory(bitmap.data(), bitmap.size());
    bool decoded = picture.LoadFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(decoded, !picture.Empty());
    if (bytes.size() < 4) {
      EXPECT_TRUE(picture.Empty()) << "the previous picture is released";
    }
  }
  // A null pointer with a nonzero length must be refused, not read.
  EXPECT_FALSE(picture.LoadFromMemory(nullptr, 10));
}

// A picture that declares more pixels than the limit is refused before its
// buffer exists (decoded pixels take four bytes); the same bitmap with a
// modest size decodes, so the refusal is the limit's.
TEST(Picture, PicturesAboveTheAllocationLimitAreRefused) {
  std::vector<uint8_t> modest = RunLengthBitmap(2000, 1000);
  CPicture picture;
  ASSERT_TRUE(picture.LoadFromMemory(modest.data(), modest.size()));
  EXPECT_EQ(picture.Width(), 2000);

  // Decoded pixels take four bytes, so a width of 6000 gives 24000 bytes per row; the first height
  // lands more than 15 rows past the limit, and 60000 rows is far beyond it.
  const int64_t limit = int64_t{PICTURE_ALLOCATION_LIMIT_MB} * 1024 * 1024;
  const int32_t width = 6000;
  for (int32_t height : {static_cast<int32_t>(limit / (4 * width) + 16), 60000}) {
    SCOPED_TRACE(height);
    std::vector<uint8_t> hostile = RunLengthBitmap(width, height);
    EXPECT_FALSE(picture.LoadFromMemory(hostile.data(), hostile.size()));
    EXPECT_TRUE(picture.Empty());

    // The same bitmap written to disk shows that LoadFromFile applies the same limit.
    ScopedTempHome home;
    WriteFile(home.Root() + "/huge.bmp", hostile);
    EXPECT_FALSE(picture.LoadFromFile(FromUtf8(home.Root() + "/huge.bmp")));
  }
}

TEST(Picture, SavesABaselineJpegOfTheSameSize) {
  std::vector<uint8_t> bitmap = EncodedImage(QuadrantImage(40, 30), "BMP");
  CPicture picture;
  ASSERT_TRUE(picture.LoadFromMemory(bitmap.data(), bitmap.size()));
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(picture.SaveAsJpeg(50, jpeg));
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // SOF0 (baseline) marker, not SOF2 (progressive).
  bool baseline = false;
  // Looks for the 0xFF 0xC0 pair anywhere in the output.
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) baseline |= jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0;
  EXPECT_TRUE(baseline);
  CPicture again;
  ASSERT_TRUE(again.LoadFromMemory(jpeg.data(), jpeg.size()));
  EXPECT_EQ(again.Width(), 40);
  EXPECT_EQ(again.Height(), 30);

  // An empty picture cannot be saved, and the vector, still holding the previous JPEG, must come
  // back cleared.
  CPicture empty;
  EXPECT_FALSE(empty.SaveAsJpeg(50, jpeg));
  EXPECT_TRUE(jpeg.empty());
}

TEST(PictureFile, ReadsAWholeFileOrNothing) {
  ScopedTempHome home;
  const std::string path = home.Root() + "/photo.jpg";
  const std::vector<uint8_t> content = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
  WriteFile(path, content);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadPictureFile(FromUtf8(path), 100, bytes), PICTURE_FILE_OK);
  EXPECT_EQ(bytes, content);

  struct Case {
    const char* name;
    std::string path;
    size_t maxLength;
    PictureFileResult result;
  };
  const std::string sparse = home.Root() + "/sparse.jpg";
  // The comma operator first creates an empty file, then truncate extends it to 5 << 32 bytes (20
  // GiB) without writing data, more than the 16 GiB maxLength used below.
  ASSERT_EQ(truncate((WriteFile(sparse, {}), sparse.c_str()), off_t{5} << 32), 0);
  const std::string fifo = home.Root() + "/pipe.jpg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  CPicture picture;
  // Opening a FIFO that has no writer could block; the load must return false instead.
  EXPECT_FALSE(picture.LoadFromFile(FromUtf8(fifo))) << "returns instead of waiting for a writer";
  // A limit of content.size() - 1, that is 6 for the 7-byte file, is exceeded by one byte; files
  // under /proc report a size of zero to stat yet yield bytes when read.
  const Case cases[] = {
      {"missing", home.Root() + "/gone.jpg", 100, PICTURE_FILE_OPEN_FAILED},
      {"one byte over the limit", path, content.size() - 1, PICTURE_FILE_TOO_LARGE},
      {"larger than memory, checked before reading", sparse, size_t{4} << 32, PICTURE_FILE_TOO_LARGE},
      {"a directory", home.Root(), 100000, PICTURE_FILE_READ_FAILED},
      {"a named pipe without a writer", fifo, 100000, PICTURE_FILE_READ_FAILED},
      {"size unknown to stat: more bytes than announced", "/proc/self/status", 100000,
       PICTURE_FILE_READ_FAILED},
  };
  for (const Case& c : cases) {
    // The vector is refilled before each case so that every failure must visibly clear it.
    bytes = {1, 2, 3};
    EXPECT_EQ(ReadPictureFile(FromUtf8(c.path), c.maxLength, bytes), c.result) << c.name;
    EXPECT_TRUE(bytes.empty()) << c.name;
  }
}

}  // namespace
