/*
 * Exercises the photo panel on its own: showing stored bytes or a file, what it then reports as
 * its picture and path, and the bytes PhotoBytesForFile hands out for storage. The fixture writes
 * files under a temporary home and collects the panel's messages as UTF-8 strings. A file ending
 * in ".jpg", in any case, comes out byte for byte, and any other file is decoded and re-encoded as
 * JPEG. A stored photo, an unreadable file or an oversized one gives no bytes, each with its own
 * message or none.
 */
#include "ui/widgets/photo_wnd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "support/picture_files.h"
#include "support/temp_home.h"

namespace {

class PhotoWndTest : public testing::Test {
 protected:
  void SetUp() override {
    // Messages are converted to UTF-8 so the expectations can use narrow string literals.
    panel.SetMessageSink([this](const std::u16string& text) { messages.push_back(ToUtf8(text)); });
  }
  std::u16string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile(home.Root() + "/" + name, bytes);
    return FromUtf8(home.Root() + "/" + name);
  }
  std::vector<uint8_t> BytesForFile() {
    // Starting from a non-null pointer and a length of 1 makes a failed call prove that it reset
    // both to nullptr and 0.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(1);
    size_t length = 1;
    if (!panel.PhotoBytesForFile(bytes, length)) {
      EXPECT_EQ(bytes, nullptr);
      EXPECT_EQ(length, 0u);
      return {};
    }
    // Copies the bytes out, so the result does not depend on the panel keeping its buffer.
    return {bytes, bytes + length};
  }

  ScopedTempHome home;
  CPhotoWnd panel;
  std::vector<std::string> messages;
};

TEST_F(PhotoWndTest, StoredBytesThatAreNotAPictureShowAnEmptyPanel) {
  const std::vector<uint8_t> garbage(300, 0x42);
  panel.ShowStoredPhoto(garbage.data(), garbage.size());
  // Undecodable bytes still count as a picture, but an empty one.
  EXPECT_TRUE(panel.HasPicture());
  EXPECT_TRUE(panel.Picture().Empty());
  panel.ShowStoredPhoto(nullptr, 0);
  EXPECT_TRUE(panel.Picture().Empty());
}

TEST_F(PhotoWndTest, StoredPhotoKeepsItsOwnCopyAndDropsTheFilePath) {
  panel.ShowFile(File("a.png", EncodedImage(QuadrantImage(10, 10), "PNG")));
  EXPECT_EQ(panel.Picture().Width(), 10);
  EXPECT_FALSE(panel.PicturePath().empty());

  std::vector<uint8_t> stored = EncodedImage(QuadrantImage(6, 4), "JPG");
  panel.ShowStoredPhoto(stored.data(), stored.size());
  // The caller's buffer is zeroed after the call. The panel still shows width 6, which proves it
  // kept its own copy.
  stored.assign(stored.size(), 0);
  EXPECT_TRUE(panel.HasPicture());
  EXPECT_TRUE(panel.PicturePath().empty());
  EXPECT_EQ(panel.Picture().Width(), 6);
  EXPECT_FALSE(BytesForFile().size()) << "a stored photo is never stored again";

  panel.Clear();
  EXPECT_FALSE(panel.HasPicture());
  EXPECT_TRUE(panel.PicturePath().empty());
}

TEST_F(PhotoWndTest, AFileThatDoesNotDecodeStillCountsAsAPicture) {
  std::u16string path = File("broken.bmp", {'B', 'M', 1, 2, 3});
  panel.ShowFile(path);
  EXPECT_TRUE(panel.HasPicture());
  EXPECT_EQ(panel.PicturePath(), path);
  EXPECT_TRUE(panel.Picture().Empty());
}

// ".jpg" in any case is stored as it is on disk; any other ending is decoded
// and stored as JPEG of the same size.
TEST_F(PhotoWndTest, PhotoBytesForAFile) {
  const QImage source = QuadrantImage(40, 30);
  const std::vector<uint8_t> jpeg = EncodedImage(source, "JPG");
  struct Case {
    const char* name;
    std::vector<uint8_t> content;
    bool asIs;
  };
  const Case cases[] = {
      {"photo.jpg", jpeg, true},
      {"PHOTO.JPG", jpeg, true},
      {"photo.Jpg", jpeg, true},
      // Not a picture at all, yet a ".jpg": stored as the operator chose it.
      {"notes.jpg", {'h', 'i'}, true},
      {"photo.bmp", EncodedImage(source, "BMP"), false},
      {"PHOTO.BMP", EncodedImage(source, "BMP"), false},
      {"photo.png", EncodedImage(source, "PNG"), false},
      {"photo.jpeg", jpeg, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.ShowFile(File(c.name, c.content));
    std::vector<uint8_t> stored = BytesForFile();
    if (c.asIs) {
      EXPECT_EQ(stored, c.content);
      continue;
    }
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0], 0xFF);
    EXPECT_EQ(stored[1], 0xD8);
    CPicture decoded;
    ASSERT_TRUE(decoded.LoadFromMemory(stored.data(), stored.size()));
    EXPECT_EQ(decoded.Width(), 40);
    EXPECT_EQ(decoded.Height(), 30);
  }
  // None of these files, including the non-picture ".jpg", produces a message.
  EXPECT_TRUE(messages.empty());
}

TEST_F(PhotoWndTest, AFileThatGivesNoBytesSaysWhy) {
  struct Case {
    const char* name;
    std::vector<uint8_t> content;
    bool removeAfterOpen;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"corrupt.bmp", {'B', 'M', 0, 0, 0, 0}, false, {"Failed to save to stream!"}},
      {"empty.png", {}, false, {"Failed to save to stream!"}},
      {"gone.jpg", EncodedImage(QuadrantImage(4, 4), "JPG"), true, {"Failed to Open JPG File!"}},
      {"gone.bmp", EncodedImage(QuadrantImage(4, 4), "BMP"), true, {"Failed to save to stream!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    std::u16string path = File(c.name, c.content);
    panel.ShowFile(path);
    if (c.removeAfterOpen) unlink(ToUtf8(path).c_str());
    EXPECT_TRUE(BytesForFile().empty());
    EXPECT_EQ(messages, c.messages);
  }
}

// Too long for a user record: refused before anything is read, and without a
// message of its own (the dialog reports the failed conversion).
TEST_F(PhotoWndTest, AJpgFileLargerThanARecordHoldsIsRefused) {
  std::u16string path = File("huge.jpg", {});
  // The file grows to MAX_PHOTO_LENGTH + 1 bytes, one more than a user record holds.
  ASSERT_EQ(truncate(ToUtf8(path).c_str(), static_cast<off_t>(MAX_PHOTO_LENGTH) + 1), 0);
  panel.ShowFile(path);
  EXPECT_TRUE(BytesForFile().empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(PhotoWndTest, ASecondFileReplacesTheFirst) {
  const std::vector<uint8_t> first = EncodedImage(QuadrantImage(8, 8), "JPG");
  const std::vector<uint8_t> second = EncodedImage(QuadrantImage(16, 12), "JPG");
  panel.ShowFile(File("first.jpg", first));
  panel.ShowFile(File("second.jpg", second));
  EXPECT_EQ(panel.Picture().Width(), 16);
  // Only the second file's bytes are handed out, byte for byte, since it too ends in ".jpg".
  EXPECT_EQ(BytesForFile(), second);
}

}  // namespace
