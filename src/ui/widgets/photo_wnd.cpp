/*
 * Records which picture the panel shows: an opened file keeps its path, stored bytes are copied
 * before decoding, and Clear only hides the decoded picture.
 */
#include "ui/widgets/photo_wnd.h"

void CPhotoWnd::ShowFile(const std::u16string& path) {
  hasPicture = true;
  picturePath = path;
  picture.LoadFromFile(path);
}

void CPhotoWnd::ShowStoredPhoto(const uint8_t* bytes, size_t length) {
  hasPicture = true;
  picturePath.clear();
  if (bytes && length > 0) {
    storedBytes.assign(bytes, bytes + length);
  } else {
    storedBytes.clear();
  }
  picture.LoadFromMemory(storedBytes.data(), storedBytes.size());
}

void CPhotoWnd::Clear() {
  hasPicture = false;
  picturePath.clear();
}
