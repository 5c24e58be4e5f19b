/*
 * Shows a user's stored photo in a panel and frees the buffer from GetUserPhoto with delete[] once
 * it is shown.
 */
#include "ui/enrol/directory_photo.h"

#include <memory>

void ShowDirectoryPhoto(CRecordStore& store, const UserRecord& user, CPhotoWnd& panel) {
  if (user.photoLength == 0) {
    panel.Clear();
    return;
  }
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (store.GetUserPhoto(user.userId, bytes, length) != STORE_OK) return;
  std::unique_ptr<uint8_t[]> release(bytes);
  panel.ShowStoredPhoto(bytes, length);
}
