// The Enroll dialog's texts come from the active language module.
#include "ui/enrol/enroll_texts.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "support/reader_record.h"
#include "support/temp_home.h"
#include "support/test_dialog_host.h"
#include "ui/enrol/enroll_dlg.h"

namespace {

TEST(EnrollTexts, EveryPromptHasATextInBothLanguages) {
  ScopedLanguageRestore restore;
  const uint32_t ids[] = {
      IDS_ENROLL_CAPTION, IDS_UP_IMAGE,   IDS_CARD_ENROLL,     IDS_FP0_ENROLL,         IDS_FP1_ENROLL,
      IDS_RESULT,         IDS_TIME_OUT,   IDS_INPUT_FINGER,    IDS_TWO_MORE,           IDS_ONE_MORE,
      IDS_RELEASE_FINGER, IDS_SUCCESS,    IDS_FINGER_NUMBER,   IDS_ENROLL_USER_ID,     IDS_ENROLL_CARD_ID,
      IDS_RELEASE_CARD,   IDS_INPUT_CARD, IDS_UPLOADING_IMAGE, IDS_OPERATION_CANCELED, IDS_FINGERPRINT_IMAGE};
  for (bool german : {false, true}) {
    ASSERT_TRUE(german ? UseGerman() : UseEnglish());
    for (uint32_t id : ids)
      EXPECT_FALSE(LoadResString(id).empty()) << id << (german ? " German" : " English");
  }
}

// The dialog is built before German is chosen and only reads its texts when the host opens it, so
// the German captions checked below show that the texts are loaded at open time.
TEST(EnrollTexts, TheDialogSpeaksTheChosenLanguage) {
  ScopedLanguageRestore restore;
  ScopedTempHome home;
  CRecordStore store;
  ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  // The reader record only has to exist; the serial link is never opened, because these checks
  // touch only the texts and no command is sent.
  ASSERT_FALSE(store.PutDevice(1, ReaderRecord({.id = 1})));
  CSerial serial;
  PacketBuffer buffer;
  CCommunication connection(serial, buffer);
  bool listChanged = false;
  CEnrollDlg dialog(store, connection, 1, 5, 0, listChanged);
  TestDialogHost host(dialog);
  ASSERT_TRUE(UseGerman());
  host.Open();
  EXPECT_EQ(dialog.texts.caption, u"Einlernen");
  EXPECT_EQ(dialog.buttonText[ENROLL_BUTTON_FP0], u"FP0 einlernen");
  EXPECT_EQ(dialog.texts.exit, u"Beenden");
  // Reopening the same dialog after switching back to English checks that each open loads its
  // texts anew, instead of keeping the German ones from the first open.
  ASSERT_TRUE(UseEnglish());
  host.Open();
  EXPECT_EQ(dialog.buttonText[ENROLL_BUTTON_CARD], u"Card Enroll");
}

}  // namespace
