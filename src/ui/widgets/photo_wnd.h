#pragma once
// The photo panel of the user dialogs, without a toolkit: which picture it
// shows (a file the operator opened, or a photo from the store) and the bytes
// to store for an opened file. A view paints it: the picture stretched over
// the panel, nothing when the picture did not decode, a framed empty box when
// the panel shows no picture.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "store/record_layouts.h"

// The longest photo a user record can hold (the engine sizes a value in 32 bits).
constexpr size_t MAX_PHOTO_LENGTH = UINT32_MAX - sizeof(UserRecord);

// The stored photo format.
constexpr int PHOTO_JPEG_QUALITY = 50;

class CPhotoWnd {
 public:
  // A file that does not decode still counts as a picture, drawn as nothing.
  void ShowFile(const std::u16string& path);
  // Keeps a copy of the bytes; bytes that do not decode draw as nothing.
  void ShowStoredPhoto(const uint8_t* bytes, size_t length);
  // The panel shows the empty box; the decoded picture is kept but not drawn.
  void Clear();

  bool HasPicture() const { return hasPicture; }
  // Empty unless the picture came from a file the operator opened.
  const std::u16string& PicturePath() const { return picturePath; }
  const CPicture& Picture() const { return picture; }

  // The bytes to store for the file at PicturePath(): a ".jpg" file (any
  // case) as it is, anything else decoded and encoded as JPEG. The bytes
  // belong to the panel and stay valid until the next call. On false the
  // reason was shown through the message sink, or the file is longer than a
  // record can hold.
  bool PhotoBytesForFile(const uint8_t*& bytes, size_t& length);
  // Where PhotoBytesForFile shows its messages; without one they are dropped.
  void SetMessageSink(std::function<void(const std::u16string&)> sink) { messageSink = std::move(sink); }

 private:
  bool JpegFileBytes();
  bool ConvertToJpeg();
  void ShowMessage(const std::u16string& text);

  bool hasPicture = false;
  std::u16string picturePath;
  std::vector<uint8_t> storedBytes;
  std::vector<uint8_t> photoBytes;
  CPicture picture;
  std::function<void(const std::u16string&)> messageSink;
};
