// The Enroll window as real widgets over real record files and a simulated
// reader, once on a serial link (pty) and once on the in-process USB link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "link/commands_fixture.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/enrol/enroll_dlg_view.h"
#include "qt/view_registry.h"
#include "support/language.h"
#include "support/qt_process_until.h"
#include "support/reader_record.h"
#include "support/recording_message_boxes.h"

namespace {

// The user id given to the Enroll dialog; both success texts must show "UserID = 123".
constexpr uint32_t USER = 123;

// Parameterised on the link, so each test runs once per link value from GetParam. Reader() and
// connection come from OverBothLinks and are used here unqualified.
class EnrollViewTest : public OverBothLinks {
 protected:
  void SetUp() override {
    OverBothLinks::SetUp();
    // If the base setup has already failed fatally, nothing else is set up, so the test body then
    // runs with view still null.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    // The device record's link mode is 1 for USB and 0 for serial. The UpImage box is checked and
    // enabled only for USB.
    const uint8_t linkMode = GetParam() == Link::Usb ? 1 : 0;
    ASSERT_FALSE(store.PutDevice(1, ReaderRecord({.id = 1, .linkMode = linkMode})));
    Reader().SetAutoPresence(0);
    // The view is created only after the store and device record exist, and it is shown so that
    // grab() and the cursor checks work on a real window.
    view = CreateDialogView(dialog, nullptr);
    ASSERT_NE(view, nullptr);
    view->Open();
    view->show();
  }

  // The view is released here, while the dialog, store and link it works over are all still alive.
  void TearDown() override { view.reset(); }

  template <typename T>
  T* Find(const char* name) {
    T* widget = view->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString Result() { return Find<QLabel>("resultLine")->text(); }
  // The button's text goes back to its idle label when the operation ends, so that text is the end
  // signal. The result is false if the deadline passes first.
  bool Finished(const char* button, const char* idleText) {
    return ProcessUntil([&] { return Find<QPushButton>(button)->text() == QLatin1String(idleText); });
  }

  ScopedLanguageRestore restoreLanguage;
  RecordingMessageBoxes boxes;
  CRecordStore store;
  bool listChanged = false;
  // listChanged is handed to the dialog at construction. The card test expects it to be true after
  // a successful enrolment.
  CEnrollDlg dialog{store, connection, 1, USER, 0, listChanged};
  std::unique_ptr<QtDialogView> view;
};

TEST_P(EnrollViewTest, OpensWithTheTextsAndTheImageOptionOfItsLink) {
  const bool usb = GetParam() == Link::Usb;
  EXPECT_NE(dynamic_cast<EnrollDlgView*>(view.get()), nullptr);
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Enroll"));
  auto* upImage = Find<QCheckBox>("upImage");
  EXPECT_EQ(upImage->text(), QStringLiteral("UpImage"));
  EXPECT_EQ(upImage->isChecked(), usb);
  EXPECT_EQ(upImage->isEnabled(), usb);
  EXPECT_EQ(Find<QPushButton>("cardEnroll")->text(), QStringLiteral("Card Enroll"));
  EXPECT_EQ(Find<QPushButton>("fp0Enroll")->text(), QStringLiteral("FP0 Enroll"));
  EXPECT_EQ(Find<QPushButton>("fp1Enroll")->text(), QStringLiteral("FP1 Enroll"));
  EXPECT_EQ(Find<QPushButton>("exit")->text(), QStringLiteral("Exit"));
  EXPECT_TRUE(Result().isEmpty());
  EXPECT_EQ(Find<QLabel>("resultLine")->accessibleName(), QStringLiteral("Result"));
  EXPECT_EQ(Find<QWidget>("fingerprintImage")->accessibleName(), QStringLiteral("Fingerprint image"));
}

TEST_P(EnrollViewTest, WhileEnrollingOnlyCancelIsOfferedUnderABusyCursor) {
  Reader().SetAutoPresence(-1);  // no finger comes
  auto* fp0 = Find<QPushButton>("fp0Enroll");
  fp0->click();
  EXPECT_EQ(fp0->text(), QStringLiteral("Cancel"));
  EXPECT_TRUE(fp0->isEnabled());
  for (const char* other : {"cardEnroll", "fp1Enroll", "exit"})
    EXPECT_FALSE(Find<QPushButton>(other)->isEnabled()) << other;
  EXPECT_FALSE(Find<QCheckBox>("upImage")->isEnabled());
  EXPECT_EQ(view->cursor().shape(), Qt::BusyCursor);
  // Waiting for the prompt makes sure the second click lands while the reader is waiting for a
  // finger, not before the enrolment has started.
  ASSERT_TRUE(ProcessUntil([&] { return Result() == QStringLiteral("Input Your Finger"); }));

  // The same button, now labelled "Cancel", stops the enrolment. Afterwards it must show its own
  // label again and the other buttons come back.
  fp0->click();
  ASSERT_TRUE(ProcessUntil([&] { return Result() == QStringLiteral("Operation is Canceled"); }));
  EXPECT_EQ(fp0->text(), QStringLiteral("FP0 Enroll"));
  EXPECT_TRUE(Find<QPushButton>("cardEnroll")->isEnabled());
  EXPECT_NE(view->cursor().shape(), Qt::BusyCursor);
}

TEST_P(EnrollViewTest, ACardEnrolmentShowsItsResultOnTwoLines) {
  Reader().StageCard(77);
  Find<QPushButton>("cardEnroll")->click();
  ASSERT_TRUE(Finished("cardEnroll", "Card Enroll"));
  // The card id 77 staged on the reader comes back in the second line of the result, after the
  // user id.
  EXPECT_EQ(Result(), QStringLiteral("Result : Success \n UserID = 123, CardID = 77"));
  EXPECT_TRUE(listChanged);
}

INSTANTIATE_TEST_SUITE_P(Links, EnrollViewTest, testing::Values(Link::Serial, Link::Usb), LinkName);

// A separate suite, so the image test is instantiated only for USB, the only link on which UpImage
// is checked.
class EnrollImageViewTest : public EnrollViewTest {};

TEST_P(EnrollImageViewTest, TheFingerprintIsDrawnUprightAfterEachCapture) {
  auto* image = Find<QWidget>("fingerprintImage");
  const QImage before = image->grab().toImage();
  // Dark at the top, light at the bottom, each row one grey.
  std::vector<uint8_t> raw(IMAGE_SIZE);
  // Row r gets the grey value r*255/(IMAGE_HEIGHT-1). Row 0 is 0 (black), the last row is 255, and
  // every pixel in a row has the same value.
  for (size_t row = 0; row < IMAGE_HEIGHT; ++row)
    std::fill_n(raw.begin() + static_cast<std::ptrdiff_t>(row * IMAGE_WIDTH), IMAGE_WIDTH,
                static_cast<uint8_t>(row * 255 / (IMAGE_HEIGHT - 1)));
  Reader().SetFingerImage(raw);
  Find<QPushButton>("fp0Enroll")->click();
  ASSERT_TRUE(Finished("fp0Enroll", "FP0 Enroll"));
  EXPECT_EQ(Result(), QStringLiteral("Result : Success\nUserID = 123  Finger Number = 0"));

  // Rows are not scaled: each screen row shows the raw row of its number.
  const QImage drawn = image->grab().toImage();
  // Any column inside the drawn area would do, since each raw row is one grey; the middle column
  // is used.
  const int column = IMAGE_DRAW_OFFSET + IMAGE_DRAW_WIDTH / 2;
  int differing = 0;
  for (int row = 0; row < IMAGE_DRAW_HEIGHT; ++row) {
    // Screen row r is compared with raw row r. A flipped or scaled drawing would put other values
    // there, for example 255 instead of 0 at the top.
    const int grey = raw[static_cast<size_t>(row) * IMAGE_WIDTH];
    const QColor pixel = drawn.pixelColor(column, IMAGE_DRAW_OFFSET + row);
    differing += pixel.red() != grey || pixel.green() != grey || pixel.blue() != grey;
  }
  EXPECT_EQ(differing, 0);
  // Before the first image nothing was drawn: the top row was not black.
  EXPECT_NE(before.pixelColor(column, IMAGE_DRAW_OFFSET), QColor(Qt::black));
}

INSTANTIATE_TEST_SUITE_P(Usb, EnrollImageViewTest, testing::Values(Link::Usb), LinkName);

}  // namespace
