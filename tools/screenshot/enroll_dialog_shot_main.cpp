// Draws the Enroll dialog after a fingerprint enrolment on a simulated USB
// reader into a PNG, for the README. Usage: veyra-enroll-screenshot OUTPUT.png
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "app/resource_module_loader.h"
#include "link/communication.h"
#include "link/device_connect.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/enrol/enroll_dlg_view.h"
#include "qt/qt_message_boxes.h"
#include "reader-sim/reader_sim.h"
#include "screenshot/screenshot_home.h"
#include "store/record_store.h"
#include "support/reader_record.h"

int main(int argc, char** argv) {
  const char* output = ScreenshotOutput(argc, argv);
  if (output == nullptr) return 2;
  ScreenshotHome home;

  QApplication application(argc, argv);
  QtMessageBoxes boxes;
  if (!LoadResourceModule(0)) return 1;

  CInstanceLock instanceLock;  // outlives the store below
  if (!instanceLock.Acquire(DataDirectory())) return 1;
  CRecordStore store;
  store.Open(FromUtf8(DataDirectory()));
  store.PutDevice(1, ReaderRecord({.id = 1, .name = u"Front Desk", .password = "1234", .linkMode = 1}));

  // The operator lays the finger on at once and lifts it when asked.
  SimReaderDiscovery usbReaders;
  SimReader& reader =
      usbReaders.AddReader("sdb", {.id = 1, .password = "1234", .autoPresencePolls = 0}).Reader();
  reader.StageFinger(7);

  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection(serial, buffer, usbReaders);
  if (ConnectDevice(connection, store, 1, true, false, true) != LINK_OPEN) return 1;

  bool listChanged = false;
  CEnrollDlg dialog(store, connection, 1, 1001, 0, listChanged);
  EnrollDlgView view(dialog, nullptr);
  view.Open();
  view.show();
  dialog.OnEnrollButton(ENROLL_BUTTON_FP0);

  int status = 1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (dialog.buttonText[ENROLL_BUTTON_FP0] != dialog.texts.idle[ENROLL_BUTTON_FP0]) return;
    status = view.grab().save(QString::fromLocal8Bit(output)) ? 0 : 1;
    application.quit();
  });
  poll.start(50);
  application.exec();
  dialog.OnExit();
  store.Close();
  return status;
}
