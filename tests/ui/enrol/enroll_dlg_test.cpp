// The Enroll dialog against a simulated reader, once over a pty and once over
// the in-process USB transport, with real record files.
#include <gtest/gtest.h>

#include <cstring>

#include "protocol/result_text.h"
#include "reader-sim/sim_biometrics.h"
#include "ui/enrol/enroll_fixture.h"

namespace {

class EnrollDlgTest : public EnrollTest {};

struct SuccessCase {
  const char* name;
  EnrollButton button;
  std::u16string result;  // the last line the operator sees
};

TEST_P(EnrollDlgTest, ThreeGoodCapturesOrACardEndInTheResultAndTheStore) {
  const bool usb = GetParam() == Link::Usb;
  // Card and finger results differ in separators and blanks; both stay as they are.
  const SuccessCase cases[] = {
      {"FP0", ENROLL_BUTTON_FP0, u"Result : Success\r\nUserID = 123  Finger Number = 0"},
      {"FP1", ENROLL_BUTTON_FP1, u"Result : Success\r\nUserID = 123  Finger Number = 1"},
      // A card number above 2^31 reads unsigned.
      {"Card", ENROLL_BUTTON_CARD, u"Result : Success \r\n UserID = 123, CardID = 4026531841"},
  };
  Register(10);
  Open();
  for (const SuccessCase& c : cases) {
    SCOPED_TRACE(c.name);
    dialog->prompts.clear();
    listChanged = false;
    if (c.button == ENROLL_BUTTON_CARD) Reader().StageCard(0xF0000001);
    ASSERT_TRUE(Enrol(c.button));

    Texts expected = c.button == ENROLL_BUTTON_CARD
                         ? Texts{u"Input your Card", u"Release your Card.", c.result}
                         : FingerPrompts(usb, c.result);
    EXPECT_EQ(dialog->prompts, expected);
    EXPECT_EQ(dialog->resultText, c.result);
    EXPECT_TRUE(listChanged);
    EXPECT_EQ(dialog->buttonText[c.button], dialog->texts.idle[c.button]);
    EXPECT_EQ(dialog->focusButton, static_cast<int>(c.button));
    EXPECT_TRUE(dialog->controlsEnabled);
  }
  Close();

  EnrollHeader header{};
  ASSERT_EQ(store.GetEnrollHeader(ENROLL_DEVICE, ENROLL_USER, header), STORE_OK);
  EXPECT_EQ(header.cardId, 0xF0000001u);
  const SimUser onReader = *Reader().User(ENROLL_USER);
  for (uint8_t finger : {0, 1}) {
    EXPECT_EQ(header.fingerFlags[finger], 1) << int(finger);
    FingerTemplate stored{};
    ASSERT_EQ(store.GetTemplate(ENROLL_DEVICE, ENROLL_USER, finger, stored), STORE_OK);
    EXPECT_EQ(std::memcmp(stored.bytes, onReader.templates[finger].data(), TEMPLATE_SIZE), 0);
  }
  // Enrolment mode for each operation, normal mode after it.
  EXPECT_EQ(OperationModesSent(), (std::vector<int>{2, 1, 2, 1, 2, 1}));
  EXPECT_EQ(Reader().DeviceInfo()[4], 1);
}

TEST_P(EnrollDlgTest, UpImageIsOfferedOnlyOverUsb) {
  Register(10);
  Open();
  const bool usb = GetParam() == Link::Usb;
  EXPECT_EQ(dialog->upImage, usb);
  EXPECT_EQ(dialog->upImageEnabled, usb);
  dialog->upImage = false;  // unticked by the operator: no image even over USB
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_FP0));
  EXPECT_EQ(dialog->prompts, FingerPrompts(false, dialog->resultText));
  EXPECT_EQ(Reader().CallCount(CMD_READ_IMAGE), 0);
}

TEST_P(EnrollDlgTest, BadQualityRepeatsTheCaptureAsOftenAsItComes) {
  Register(10);
  Open();
  // Call 1 is step 0; calls 3 and 4 are both tries of the second capture.
  Reader().ScriptError(CMD_ENROLL_FINGER, 3, RESULT_BAD_QUALITY);
  Reader().ScriptError(CMD_ENROLL_FINGER, 4, RESULT_BAD_QUALITY);
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_FP0));
  const std::u16string again = u"Bad Quality Image\r\nInput Your Finger";
  EXPECT_EQ(PromptsWithoutUpload(), (Texts{u"Input Your Finger", u"Release Your Finger", u"Two more", again,
                                           again, u"Release Your Finger", u"One more", u"Release Your Finger",
                                           u"Result : Success\r\nUserID = 123  Finger Number = 0"}));
  EnrollHeader header{};
  ASSERT_EQ(store.GetEnrollHeader(ENROLL_DEVICE, ENROLL_USER, header), STORE_OK);
  EXPECT_EQ(header.fingerFlags[0], 1);
}

TEST_P(EnrollDlgTest, AnotherUsersFingerOrCardShowsTheHolderAndStoresNothing) {
  Register(10);
  Reader().AddUser(SimReader::MakeUser(17, 5555, {1}));
  Open();
  Reader().StageFingerOf(17, 1);
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_FP0));
  EXPECT_EQ(dialog->resultText, u"Duplicate ID = 17  Finger Number = 1");
  EXPECT_EQ(Reader().CallCount(CMD_ENROLL_FINGER), 4);  // the holder shows at the third capture

  Reader().StageCard(5555);
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_CARD));
  EXPECT_EQ(dialog->resultText, u"Duplicate ID = 17");
  Close();
  EXPECT_TRUE(StoredNothing());
  EXPECT_TRUE(listChanged);  // failed, yet ran to its end
}

TEST_P(EnrollDlgTest, UpdateTickedSendsTheUpdateFlagWithEveryEnrolmentCommand) {
  Register(10);
  Reader().AddUser(SimReader::MakeUser(ENROLL_USER, 4444, {0}));  // without the flag the reader refuses
  Open(1);
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_FP0));
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_CARD));
  Close();
  int enrolmentCommands = 0;
  for (const SimCommand& command : Reader().CommandLog()) {
    if (command.code == CMD_ENROLL_FINGER) {
      ++enrolmentCommands;
      EXPECT_EQ(command.params.at(6), 1);
    } else if (command.code == CMD_ENROLL_CARD) {
      ++enrolmentCommands;
      EXPECT_EQ(command.params.at(5), 1);
    }
  }
  EXPECT_EQ(enrolmentCommands, 4 + 2);
  EnrollHeader header{};
  ASSERT_EQ(store.GetEnrollHeader(ENROLL_DEVICE, ENROLL_USER, header), STORE_OK);
  EXPECT_EQ(header.fingerFlags[0], 1);
  EXPECT_NE(header.cardId, 0u);
}

struct TimeoutCase {
  const char* name;
  EnrollButton button;
  int fingerTimeout;   // the record's byte 118; -1 = no record
  int pollsToPresent;  // empty polls before the finger or card is there
  bool timesOut;
};

TEST_P(EnrollDlgTest, TheRecordsTimeoutLimitsEachWaitForAFingerOrCard) {
  // A poll is 4 s on the test clock; lifting takes 100 s a poll and is never limited.
  const TimeoutCase cases[] = {
      {"each capture has its own 10 s", ENROLL_BUTTON_FP0, 10, 2, false},
      {"12 s for one capture", ENROLL_BUTTON_FP0, 10, 3, true},
      {"0 is no limit", ENROLL_BUTTON_FP0, 0, 8, false},
      {"no record, no limit", ENROLL_BUTTON_FP0, -1, 8, false},
      {"card within 10 s", ENROLL_BUTTON_CARD, 10, 2, false},
      {"card after 12 s", ENROLL_BUTTON_CARD, 10, 3, true},
  };
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    store.DeleteDevice(ENROLL_DEVICE);
    if (c.fingerTimeout >= 0) Register(static_cast<uint8_t>(c.fingerTimeout));
    Reader().SetAutoPresence(c.pollsToPresent);
    Open(1);  // "Update": the reader takes the finger or card again
    ASSERT_TRUE(Enrol(c.button));
    if (c.timesOut) {
      EXPECT_EQ(dialog->resultText, u"Time Out");
      EXPECT_TRUE(StoredNothing());
    } else {
      EXPECT_NE(dialog->resultText.find(u"Result : Success"), std::u16string::npos);
    }
    Close();
    store.DeleteEnroll(ENROLL_DEVICE, ENROLL_USER);
  }
}

TEST_P(EnrollDlgTest, CancelEndsAnEndlessWaitAndPutsTheReaderBackToNormal) {
  Register(0);
  Reader().SetAutoPresence(-1);  // nobody places a finger
  Open();
  dialog->OnEnrollButton(ENROLL_BUTTON_FP0);
  EXPECT_EQ(dialog->buttonText[ENROLL_BUTTON_FP0], u"Cancel");
  EXPECT_TRUE(dialog->buttonEnabled[ENROLL_BUTTON_FP0]);
  EXPECT_FALSE(dialog->buttonEnabled[ENROLL_BUTTON_CARD]);
  EXPECT_FALSE(dialog->exitEnabled);
  // 10 polls: 40 s on the clock, with no time-out.
  ASSERT_TRUE(watch.WaitFor(CMD_DETECT_FINGER, 10));

  dialog->OnEnrollButton(ENROLL_BUTTON_FP0);  // it reads "Cancel"
  EXPECT_EQ(dialog->buttonText[ENROLL_BUTTON_FP0], u"FP0 Enroll");
  EXPECT_TRUE(dialog->controlsEnabled);
  host->Pump();
  EXPECT_EQ(dialog->resultText, u"Operation is Canceled");
  EXPECT_EQ(Reader().DeviceInfo()[4], 1);
  EXPECT_EQ(OperationModesSent(), (std::vector<int>{2, 1}));
  EXPECT_TRUE(StoredNothing());
}

TEST_P(EnrollDlgTest, ACancelledOperationsLateEndLeavesTheNextOneRunning) {
  Register(0);
  Reader().SetAutoPresence(-1);
  Open();
  dialog->OnEnrollButton(ENROLL_BUTTON_FP0);
  ASSERT_TRUE(watch.WaitFor(CMD_DETECT_FINGER, 1));
  dialog->OnEnrollButton(ENROLL_BUTTON_FP0);  // Cancel; its end is still queued
  dialog->OnEnrollButton(ENROLL_BUTTON_FP1);
  ASSERT_TRUE(watch.WaitFor(CMD_DETECT_FINGER, 2));
  host->Pump();  // FP0's WM_USER_WORK_DONE arrives while FP1 runs
  EXPECT_EQ(dialog->buttonText[ENROLL_BUTTON_FP1], u"Cancel");
  EXPECT_FALSE(dialog->controlsEnabled);
  EXPECT_FALSE(dialog->exitEnabled);
  EXPECT_EQ(dialog->resultText, u"Input Your Finger");
}

TEST_P(EnrollDlgTest, RefusedEnrolmentModeShowsItsErrorAndWaitsForCancel) {
  Register(10);
  Open();
  RefuseNext(CMD_SET_DEVICE_INFO, 112);
  dialog->OnEnrollButton(ENROLL_BUTTON_FP1);
  ASSERT_TRUE(host->PumpUntil([&] { return !dialog->prompts.empty(); }));
  EXPECT_EQ(dialog->resultText, GetResultText(112));
  // No WM_USER_WORK_DONE comes: the button stays "Cancel" until clicked.
  EXPECT_EQ(dialog->buttonText[ENROLL_BUTTON_FP1], u"Cancel");
  EXPECT_FALSE(dialog->controlsEnabled);
  dialog->OnEnrollButton(ENROLL_BUTTON_FP1);
  EXPECT_EQ(dialog->buttonText[ENROLL_BUTTON_FP1], u"FP1 Enroll");
  EXPECT_TRUE(dialog->controlsEnabled);
  host->Pump();
  EXPECT_EQ(Reader().CallCount(CMD_ENROLL_FINGER), 0);
  EXPECT_TRUE(StoredNothing());
  EXPECT_FALSE(listChanged);
}

TEST_P(EnrollDlgTest, FailedTemplateReadStoresNothing) {
  Register(10);
  Open();
  RefuseNext(CMD_READ_TEMPLATE, 130);
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_FP0));
  EXPECT_EQ(dialog->resultText, GetResultText(130));
  Close();
  EXPECT_TRUE(StoredNothing());
  EXPECT_EQ(OperationModesSent(), (std::vector<int>{2, 1}));
}

TEST_P(EnrollDlgTest, EscapeRightAfterASuccessStillTellsTheOwner) {
  Register(10);
  Open();
  dialog->OnEnrollButton(ENROLL_BUTTON_FP0);
  // The worker sends the closing SetDeviceInfo after it has posted its end;
  // the window has not seen that message yet when the operator presses Escape.
  ASSERT_TRUE(watch.WaitFor(CMD_SET_DEVICE_INFO, 2));
  dialog->OnCancel();
  EXPECT_TRUE(listChanged);
  EXPECT_TRUE(host->ended);
  EXPECT_EQ(host->endResult, IDCANCEL_RESULT);
  EnrollHeader header{};
  EXPECT_EQ(store.GetEnrollHeader(ENROLL_DEVICE, ENROLL_USER, header), STORE_OK);
}

TEST_P(EnrollDlgTest, ClosingWithoutAnEnrolmentLeavesTheOwnersListAlone) {
  Register(10);
  Open();
  dialog->OnExit();
  EXPECT_TRUE(host->ended);
  EXPECT_EQ(host->endResult, 1);
  EXPECT_FALSE(listChanged);
}

INSTANTIATE_TEST_SUITE_P(Links, EnrollDlgTest, testing::Values(Link::Serial, Link::Usb), LinkName);

// Images travel over USB only.
class EnrollImageTest : public EnrollTest {
 protected:
  static std::shared_ptr<DisplayBitmap> Shown(const std::vector<uint8_t>& raw) {
    PaddedImage padded;
    PadImage(raw.data(), padded);
    auto bitmap = std::make_shared<DisplayBitmap>();
    BuildDisplayBitmap(padded, *bitmap);
    return bitmap;
  }
  static constexpr uint32_t PATTERN = 0x4711;
};

TEST_P(EnrollImageTest, EachCaptureShowsTheReadersImage) {
  Register(10);
  Open();
  Reader().StageFinger(PATTERN);
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_FP0));
  EXPECT_EQ(dialog->prompts, FingerPrompts(true, dialog->resultText));
  EXPECT_EQ(dialog->imagesShown, 3);
  ASSERT_TRUE(dialog->imageReady);
  // The image of the third capture, which the reader took after two others.
  EXPECT_EQ(dialog->displayBitmap->bytes, Shown(MakeFingerImage(PATTERN, 2))->bytes);
}

TEST_P(EnrollImageTest, AFailedImageReadDrawsNothingNewAndTheCaptureGoesOn) {
  Register(10);
  Open();
  Reader().StageFinger(PATTERN);
  // The first and the third image never arrive.
  Reader().ScriptError(CMD_READ_IMAGE, 1, SIM_ERR_INVALID_PARAMETER);
  Reader().ScriptError(CMD_READ_IMAGE, 3, SIM_ERR_INVALID_PARAMETER);
  ASSERT_TRUE(Enrol(ENROLL_BUTTON_FP0));
  EXPECT_EQ(dialog->resultText, u"Result : Success\r\nUserID = 123  Finger Number = 0");
  EXPECT_EQ(dialog->imagesShown, 1);
  EXPECT_EQ(dialog->displayBitmap->bytes, Shown(MakeFingerImage(PATTERN, 1))->bytes);
}

INSTANTIATE_TEST_SUITE_P(Usb, EnrollImageTest, testing::Values(Link::Usb), LinkName);

TEST(EnrollImage, TheDisplayBitmapIsBottomUpSoTheFirstRawRowIsDrawnAtTheTop) {
  std::vector<uint8_t> raw(IMAGE_SIZE);
  for (size_t row = 0; row < IMAGE_HEIGHT; ++row)
    for (size_t column = 0; column < IMAGE_WIDTH; ++column)
      raw[row * IMAGE_WIDTH + column] = static_cast<uint8_t>(row * 7 + column);
  PaddedImage padded;
  PadImage(raw.data(), padded);
  DisplayBitmap bitmap;
  BuildDisplayBitmap(padded, bitmap);

  for (size_t row = 0; row < IMAGE_HEIGHT; ++row) {
    // Bottom-up: the bitmap's last row is the picture's top, raw row 0.
    const uint8_t* line = bitmap.bytes.data() + (IMAGE_HEIGHT - 1 - row) * DISPLAY_ROW_BYTES;
    for (size_t column = 0; column < DISPLAY_WIDTH; ++column) {
      const uint8_t grey = column < IMAGE_WIDTH ? raw[row * IMAGE_WIDTH + column] : 255;
      for (int channel = 0; channel < 3; ++channel)
        ASSERT_EQ(line[column * 3 + channel], grey) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(padded[0], raw[(IMAGE_HEIGHT - 1) * IMAGE_WIDTH]);  // the padded image starts at the bottom
}

}  // namespace
