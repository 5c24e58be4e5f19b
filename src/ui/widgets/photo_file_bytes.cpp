// The photo panel's conversion of an opened picture file into the bytes that
// a user record stores.
#include "platform/picture_file.h"
#include "ui/widgets/photo_wnd.h"

namespace {

std::u16string LowerCaseEnding(const std::u16string& path) {
  std::u16string ending = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  for (char16_t& c : ending) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return ending;
}

}  // namespace

bool CPhotoWnd::PhotoBytesForFile(const uint8_t*& bytes, size_t& length) {
  bytes = nullptr;
  length = 0;
  if (picturePath.empty()) return false;
  // Any ending other than "jpg" is a picture to convert, bitmaps and the
  // files that "All Files" lets through alike.
  bool ok = LowerCaseEnding(picturePath) == u"jpg" ? JpegFileBytes() : ConvertToJpeg();
  if (!ok) return false;
  bytes = photoBytes.data();
  length = photoBytes.size();
  return true;
}

bool CPhotoWnd::JpegFileBytes() {
  switch (ReadPictureFile(picturePath, MAX_PHOTO_LENGTH, photoBytes)) {
    case PICTURE_FILE_OK:
      return true;
    case PICTURE_FILE_TOO_LARGE:
      return false;
    case PICTURE_FILE_OPEN_FAILED:
    case PICTURE_FILE_READ_FAILED:
      break;
  }
  ShowMessage(u"Failed to Open JPG File!");
  return false;
}

bool CPhotoWnd::ConvertToJpeg() {
  CPicture source;
  if (!source.LoadFromFile(picturePath) || !source.SaveAsJpeg(PHOTO_JPEG_QUALITY, photoBytes)) {
    photoBytes.clear();
    ShowMessage(u"Failed to save to stream!");
    return false;
  }
  if (photoBytes.size() > MAX_PHOTO_LENGTH) {
    photoBytes.clear();
    return false;
  }
  return true;
}

void CPhotoWnd::ShowMessage(const std::u16string& text) {
  if (messageSink) messageSink(text);
}
