// Draws All Employee Manage with a few users and the photo of the selected
// one into a PNG, for the README. Usage: veyra-directory-screenshot OUTPUT.png
#include <stdlib.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/resource_module_loader.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/directory/all_emp_manage_dlg_view.h"
#include "qt/qt_message_boxes.h"
#include "store/record_store.h"

namespace {

// A drawn portrait stands in for a camera's photo, stored as JPEG.
QByteArray PortraitJpeg() {
  // Each shape below is painted in order over the one before: the neck and face cover the top of
  // the shoulders ellipse, and the hair chord covers the top of the face.
  QImage image(240, 300, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient backdrop(120, 110, 220);
  backdrop.setColorAt(0, QColor(0xcf, 0xe3, 0xf2));
  backdrop.setColorAt(1, QColor(0x6f, 0x93, 0xb8));
  painter.fillRect(image.rect(), backdrop);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2f, 0x4a, 0x6b));
  painter.drawEllipse(QRect(30, 200, 180, 180));  // shoulders
  painter.setBrush(QColor(0xe8, 0xc0, 0x9c));
  painter.drawRect(QRect(102, 170, 36, 40));     // neck
  painter.drawEllipse(QRect(70, 60, 100, 125));  // face
  painter.setBrush(QColor(0x4a, 0x33, 0x22));
  // Qt gives angles in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the
  // rectangle, a cap over the face.
  painter.drawChord(QRect(64, 48, 112, 90), 0, 180 * 16);  // hair
  painter.setBrush(QColor(0x33, 0x33, 0x33));
  painter.drawEllipse(QRect(95, 110, 10, 8));
  painter.drawEllipse(QRect(135, 110, 10, 8));
  painter.setPen(QPen(QColor(0x9a, 0x50, 0x40), 3));
  painter.setBrush(Qt::NoBrush);
  // The arc runs counter-clockwise from 200 degrees through 140 more, to 340, so it follows the
  // lower edge of its rectangle, a smile under the eyes.
  painter.drawArc(QRect(100, 135, 40, 25), 200 * 16, 140 * 16);
  painter.end();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // Qt takes JPEG quality on a 0 to 100 scale, so 50 keeps the stored photo small; the QBuffer
  // writes the encoded bytes straight into jpeg.
  image.save(&buffer, "JPG", 50);
  return jpeg;
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong arguments exit with 2, apart from the 1 used when setup or saving fails.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  // A private home: the demo's directory never touches the user's.
  char pattern[] = "/tmp/veyra-shot-XXXXXX";
  // The three variables are set before QApplication is built and before DataDirectory() is read,
  // so both see only the temporary root.
  std::string root = mkdtemp(pattern);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);

  QApplication application(argc, argv);
  QtMessageBoxes boxes;
  if (!LoadResourceModule(0)) return 1;

  CInstanceLock instanceLock;  // outlives the store below
  // The lock is taken on the same directory the store opens next; if it cannot be taken, the
  // program stops with 1 before writing anything.
  if (!instanceLock.Acquire(DataDirectory())) return 1;
  CRecordStore store;
  store.Open(FromUtf8(DataDirectory()));
  const std::pair<uint32_t, const char16_t*> users[] = {
      {1001, u"Anna Berger"}, {1002, u"Jonas Weber"}, {1007, u"Mira Novak"}, {1012, u"Paul Keller"}};
  for (const auto& [id, name] : users) store.PutUserName(id, name);
  const QByteArray photo = PortraitJpeg();
  // Only user 1007 gets a photo, passed as raw bytes and a length taken from the QByteArray.
  store.PutUserPhoto(1007, reinterpret_cast<const uint8_t*>(photo.constData()),
                     static_cast<size_t>(photo.size()));

  int status = 1;
  {
    // The inner block ends the dialog and view before store.Close() and the removal of the root
    // below.
    CAllEmpManageDlg dialog(store);
    AllEmpManageDlgView view(dialog, nullptr);
    view.Open();
    view.resize(720, 380);
    view.show();
    // Indices count from 0: if the list keeps the order the users were put in, row 3 is 1012 and
    // row 2 is 1007, the one with a photo.
    dialog.userList.SetCheck(3, true);
    dialog.userList.SetSelected(2, true);
    dialog.OnShowUser();
    // Events are processed once so the resized view and the shown user are laid out and painted
    // before grab().
    QApplication::processEvents();
    status = view.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
  }
  store.Close();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing, so status still decides the exit
  // code.
  std::filesystem::remove_all(root, ignored);
  return status;
}
