#pragma once
// A user's photo from the PC's directory, as the enrolment dialogs show it.
#include "store/record_store.h"
#include "ui/widgets/photo_wnd.h"

// Shows the stored photo of `user` (a directory header just read), or clears
// the panel when the user has none. A photo that cannot be read leaves the
// panel as it was.
void ShowDirectoryPhoto(CRecordStore& store, const UserRecord& user, CPhotoWnd& panel);
