// The All Employee Manage window as real widgets over real record files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <vector>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/directory/all_emp_manage_dlg_view.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"
#include "qt/view_registry.h"
#include "qt/widgets/photo_wnd_widget.h"
#include "support/language.h"
#include "support/mouse_click.h"
#include "support/picture_files.h"
#include "support/recording_message_boxes.h"
#include "support/temp_home.h"

namespace {

// Fixture over an English record store in a temporary home; the dialog logic is built once, and
// OpenView wraps it in a new widget view.
class AllEmpManageViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
  }
  // Looks up a child widget by its object name and records a failure naming it when there is none.
  template <typename T>
  T* Find(const char* name) {
    T* widget = view->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Open fills the widgets from the dialog, and the window is sized and shown so that the photo
  // panel has a real size for grab().
  void OpenView() {
    view = std::make_unique<AllEmpManageDlgView>(dialog, nullptr);
    view->Open();
    view->resize(700, 400);
    view->show();
  }
  // The centre of the photo panel's top-left quadrant.
  QColor PhotoTopLeft() {
    auto* panel = Find<PhotoWndWidget>("photo");
    // grab() renders the panel as it is drawn, and the point a quarter of the way across and down
    // falls inside the red top-left quadrant of a QuadrantImage.
    return panel->grab().toImage().pixelColor(panel->width() / 4, panel->height() / 4);
  }

  ScopedLanguageRestore restoreLanguage;
  ScopedTempHome home;
  RecordingMessageBoxes boxes;
  CRecordStore store;
  CAllEmpManageDlg dialog{store};
  std::unique_ptr<AllEmpManageDlgView> view;
};

TEST_F(AllEmpManageViewTest, TheRegistryOpensItAndItsFieldsAreNamedByTheirLabels) {
  // CreateDialogView picks the view class from the dialog's type.
  EXPECT_NE(dynamic_cast<AllEmpManageDlgView*>(CreateDialogView(dialog, nullptr).get()), nullptr);
  OpenView();
  EXPECT_EQ(view->windowTitle(), QStringLiteral("All Employee Management Dialog"));
  for (const char* name : {"userId", "name"}) {
    auto* field = Find<QLineEdit>(name);
    const QLabel* label = nullptr;
    for (const QLabel* candidate : view->findChildren<QLabel*>())
      if (candidate->buddy() == field) label = candidate;
    ASSERT_NE(label, nullptr) << name;
    EXPECT_TRUE(label->text().contains(u'&')) << name;
    EXPECT_EQ(field->accessibleName(), AccessibleLabelName(label->text()));
  }
  EXPECT_EQ(Find<QLineEdit>("userId")->accessibleName(), QStringLiteral("User ID"));
  EXPECT_EQ(Find<QPushButton>("register")->text(), QStringLiteral("Register"));
}

TEST_F(AllEmpManageViewTest, ClickingARowShowsTheUserAndThePhoto) {
  const std::vector<uint8_t> photo = EncodedImage(QuadrantImage(20, 20), "PNG");
  // User 7 has a photo and user 8 has none; the rows below appear in that order.
  ASSERT_EQ(store.PutUserName(7, u"Greta"), STORE_OK);
  ASSERT_EQ(store.PutUserPhoto(7, photo.data(), photo.size()), STORE_OK);
  ASSERT_EQ(store.PutUserName(8, u"Hanno"), STORE_OK);
  OpenView();
  EXPECT_EQ(PhotoTopLeft(), QColor(Qt::white)) << "the empty box";

  auto* list = Find<QtReportCtrlWidget>("userList");
  // Clicks the centre of the row's third column in viewport coordinates, as a mouse would.
  Click(list->viewport(), list->visualRect(list->model()->index(0, 2)).center());
  EXPECT_EQ(Find<QLineEdit>("userId")->text(), QStringLiteral("7"));
  EXPECT_EQ(Find<QLineEdit>("name")->text(), QStringLiteral("Greta"));
  EXPECT_EQ(PhotoTopLeft(), QColor(Qt::red));

  Click(list->viewport(), list->visualRect(list->model()->index(1, 2)).center());
  EXPECT_EQ(Find<QLineEdit>("name")->text(), QStringLiteral("Hanno"));
  // Moving to a user without a photo turns the panel back to white.
  EXPECT_EQ(PhotoTopLeft(), QColor(Qt::white));
}

TEST_F(AllEmpManageViewTest, RegisterTakesTheTypedFormAndTheOpenedFile) {
  OpenView();
  const std::string file = home.Root() + "/face.bmp";
  WriteFile(file, EncodedImage(QuadrantImage(30, 30), "BMP"));
  // The file dialog itself is the platform's; the test answers for it.
  std::vector<FileTypeFilter> offered;
  // Replaces the platform file dialog: it records the filters offered and answers with the path of
  // the bitmap written above.
  dialog.choosePhotoFile = [&](const std::vector<FileTypeFilter>& filters, std::u16string& path) {
    offered = filters;
    path = FromUtf8(file);
    return true;
  };
  Find<QPushButton>("openPhoto")->click();
  // Both cases of .jpg and .bmp are offered, followed by a catch-all filter.
  EXPECT_EQ(QtFileDialogFilter(offered),
            QStringLiteral("Data Files (*.jpg *.JPG *.bmp *.BMP);;All Files (*)"));
  EXPECT_EQ(PhotoTopLeft(), QColor(Qt::red));

  Find<QLineEdit>("userId")->setText(QStringLiteral("12"));
  Find<QLineEdit>("name")->setText(QStringLiteral("Ilse"));
  Find<QPushButton>("register")->click();
  // No message box means the form passed its checks; the stored record holds the typed name and a
  // nonzero photo length, and the list shows one row.
  EXPECT_TRUE(boxes.Texts().empty());
  UserRecord header{};
  ASSERT_EQ(store.GetUser(12, header), STORE_OK);
  EXPECT_EQ(std::u16string(NameFieldText(header.name)), u"Ilse");
  EXPECT_GT(header.photoLength, 0u);
  EXPECT_EQ(Find<QtReportCtrlWidget>("userList")->model()->rowCount(), 1);
}

}  // namespace
