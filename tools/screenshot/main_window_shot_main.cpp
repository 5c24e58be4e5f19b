// Draws a window of the console into a PNG, to check its layout in either
// language and for the README. The main window is drawn after a scan against
// simulated readers: 2 and 5 answer on COM1, 9 is registered but absent.
// Usage: veyra-screenshot [--german] [--window main|devices|setting|password|about] OUTPUT.png
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/about_dlg.h"
#include "app/resource_module_loader.h"
#include "app/veyra_control_dlg.h"
#include "link/communication.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/about_view.h"
#include "qt/devices/device_manage_dlg_view.h"
#include "qt/main_window_view.h"
#include "qt/preferences/password_dlg_view.h"
#include "qt/preferences/setting_dlg_view.h"
#include "qt/qt_message_boxes.h"
#include "reader-sim/reader_sim.h"
#include "screenshot/screenshot_home.h"
#include "store/record_store.h"
#include "support/reader_record.h"

namespace {

// Saves `view` once it has been laid out and painted.
int SaveShot(QWidget& view, const char* path) {
  view.show();
  QApplication::processEvents();
  // save() picks the image format from the path's suffix; a failed save gives 1.
  return view.grab().save(QString::fromLocal8Bit(path)) ? 0 : 1;
}

// A window other than the main one, over the demo's register and settings.
int DrawDialog(const std::string& window, uint8_t language, CRecordStore& store, CCommunication& connection,
               const char* output) {
  // The stored settings are loaded first and only the language is overridden, so every dialog
  // speaks the language chosen on the command line.
  CDataBase database;
  SettingsBlock settings{};
  database.Load(&settings);
  settings.language = language;
  if (window == "devices") {
    CDeviceManageDlg logic(store, connection);
    DeviceManageDlgView view(logic, nullptr);
    view.Open();
    // The selection is set on the logic's list and then its handler is called, so the handler
    // reads the row just chosen.
    logic.deviceList.SetSelected(1, true);
    logic.OnSelectionChanged();
    return SaveShot(view, output);
  }
  if (window == "setting") {
    // The callbacks here are fixed: the setting one returns true for every value, the password one
    // returns false for every string.
    CSettingDlg logic(database, settings, [](uint8_t) { return true; });
    SettingDlgView view(logic, nullptr);
    view.Open();
    return SaveShot(view, output);
  }
  if (window == "password") {
    CPasswordDlg logic(database, settings, [](const std::string&) { return false; });
    PasswordDlgView view(logic, nullptr);
    view.Open();
    return SaveShot(view, output);
  }
  if (window == "about") {
    CAboutDlg logic;
    AboutView view(logic, nullptr);
    view.Open();
    return SaveShot(view, output);
  }
  // An unknown window name exits with 2, like a usage error.
  std::fprintf(stderr, "no window called %s\n", window.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint8_t language = 0;
  std::string window = "main";
  const char* output = nullptr;
  // Any argument that is not a flag becomes the output, so the last one wins; a trailing --window
  // with nothing after it is taken as the output path.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--german") == 0)
      language = 1;
    else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc)
      window = argv[++i];
    else
      output = argv[i];
  }
  if (!output) {
    std::fprintf(stderr, "usage: %s [--german] [--window main|devices|setting|password|about] OUTPUT.png\n",
                 argv[0]);
    return 2;
  }
  // The private home is set up before QApplication and before DataDirectory() is read.
  ScreenshotHome home;

  QApplication application(argc, argv);
  QtMessageBoxes boxes;
  if (!LoadResourceModule(language)) return 1;

  // The directory is converted once and used both to reopen the store and by the main window.
  std::u16string directory = FromUtf8(DataDirectory());
  CInstanceLock instanceLock;  // outlives the store below
  if (!instanceLock.Acquire(DataDirectory())) return 1;
  CRecordStore store;
  store.Open(directory);
  store.PutDevice(2, ReaderRecord({.id = 2, .name = u"Front Gate", .password = "1111"}));
  store.PutDevice(5, ReaderRecord({.id = 5, .name = u"Main Hall", .password = "5555"}));
  store.PutDevice(9, ReaderRecord({.id = 9, .name = u"Yard", .password = "9999"}));
  // The store is closed after the three readers are registered; the dialog branch reopens it,
  // while the main window is given the directory as well.
  store.Close();

  PtyBus bus("COM1");
  bus.AddReader({.id = 2, .password = "1111"});
  bus.AddReader({.id = 5, .password = "5555"});
  // Only readers 2 and 5 are put on the bus, and it is started before any connection is made.
  bus.Start();

  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection(serial, buffer);
  // Windows other than the main one are drawn at once and return early, stopping the bus on the
  // way out.
  if (window != "main") {
    store.Open(directory);
    int status = DrawDialog(window, language, store, connection, output);
    store.Close();
    bus.Stop();
    return status;
  }

  CVeyraControlDlg mainWindow(store, connection, directory, ManagementDialogs{});
  MainWindowView view(mainWindow, nullptr);
  view.Open();
  view.show();
  // The scan runs while the event loop turns; the timer checks every 50 ms and waits until
  // Scanning() is false.
  mainWindow.OnScanButton();

  int status = 1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (mainWindow.Scanning()) return;
    // Clearing the selection keeps a highlighted row out of the picture.
    view.DeviceList()->clearSelection();
    status = view.grab().save(QString::fromLocal8Bit(output)) ? 0 : 1;
    application.quit();
  });
  poll.start(50);
  // exec() returns only after the timer's quit(), so status stays 1 unless a save was tried.
  application.exec();
  bus.Stop();
  return status;
}
