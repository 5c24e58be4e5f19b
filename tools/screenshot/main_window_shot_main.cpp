// Draws the main window after a scan against simulated readers into a PNG,
// for the README: readers 2 and 5 answer on COM1, reader 9 is registered but
// absent. Usage: veyra-screenshot OUTPUT.png
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <cstring>
#include <string>

#include "app/resource_module_loader.h"
#include "app/veyra_control_dlg.h"
#include "link/communication.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/main_window_view.h"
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

  std::u16string directory = FromUtf8(DataDirectory());
  CInstanceLock instanceLock;  // outlives the store below
  if (!instanceLock.Acquire(DataDirectory())) return 1;
  CRecordStore store;
  store.Open(directory);
  store.PutDevice(2, ReaderRecord({.id = 2, .name = u"Front Gate", .password = "1111"}));
  store.PutDevice(5, ReaderRecord({.id = 5, .name = u"Main Hall", .password = "5555"}));
  store.PutDevice(9, ReaderRecord({.id = 9, .name = u"Yard", .password = "9999"}));
  store.Close();

  PtyBus bus("COM1");
  bus.AddReader({.id = 2, .password = "1111"});
  bus.AddReader({.id = 5, .password = "5555"});
  bus.Start();

  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection(serial, buffer);
  CVeyraControlDlg window(store, connection, directory, ManagementDialogs{});
  MainWindowView view(window, nullptr);
  view.Open();
  view.show();
  window.OnScanButton();

  int status = 1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (window.Scanning()) return;
    view.DeviceList()->clearSelection();
    status = view.grab().save(QString::fromLocal8Bit(output)) ? 0 : 1;
    application.quit();
  });
  poll.start(50);
  application.exec();
  bus.Stop();
  return status;
}
