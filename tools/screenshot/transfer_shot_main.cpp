// Draws the Upload/Download window in the middle of a transfer into a PNG,
// for the README: the users of "Main Hall" (reader 5) go to readers 2 and 7
// on COM1, which answer at 115200 baud, with verify after writing ticked;
// reader 7 spoils user 103's templates, so the log shows what a failed
// verify looks like. Usage: veyra-transfer-screenshot OUTPUT.png

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <string>

#include "app/resource_module_loader.h"
#include "link/communication.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "qt/qt_message_boxes.h"
#include "qt/transfer/up_download_dlg_view.h"
#include "reader-sim/reader_sim.h"
#include "store/record_store.h"
#include "screenshot_home.h"
#include "support/reader_record.h"

namespace {

constexpr const char16_t* NAMES[] = {u"Anna Berg",  u"Ben Coles",   u"Carla Diaz", u"David Eck",
                                     u"Eva Fried",  u"Frank Gale",  u"Greta Hahn", u"Hugo Ivens",
                                     u"Ida Jansen", u"Jonas Krell", u"Klara Lutz", u"Leo Maier"};

void AddSourceUsers(CRecordStore& store) {
  FingerTemplate fingerTemplate{};
  uint32_t user = 101;
  for (const char16_t* name : NAMES) {
    store.PutUserName(user, name);
    store.AddEnrollUser(5, user);
    store.SetEnrollCard(5, user, 40000 + user);
    fingerTemplate.bytes[0] = static_cast<uint8_t>(user);
    store.AddTemplate(5, user, 0, 1, fingerTemplate);
    if (user % 3 != 0) store.AddTemplate(5, user, 1, 1, fingerTemplate);
    ++user;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* output = ScreenshotOutput(argc, argv);
  if (!output) return 2;
  ScreenshotHome home;

  QApplication application(argc, argv);
  QtMessageBoxes boxes;
  if (!LoadResourceModule(0)) return 1;

  CRecordStore store;
  store.Open(FromUtf8(DataDirectory()));
  store.PutDevice(2, ReaderRecord({.id = 2, .name = u"Front Gate", .password = "1111"}));
  store.PutDevice(5, ReaderRecord({.id = 5, .name = u"Main Hall", .password = "5555"}));
  store.PutDevice(7, ReaderRecord({.id = 7, .name = u"Yard", .password = "7777"}));
  AddSourceUsers(store);

  PtyBus bus("COM1");
  bus.AddReader({.id = 2, .password = "1111"});
  bus.AddReader({.id = 7, .password = "7777", .flipUser = 103});
  bus.SetPacing(true, 115200);
  bus.Start();

  PacketBuffer buffer{};
  CSerial serial;
  CCommunication connection(serial, buffer);
  int status = 1;
  {
    CUpDownloadDlg dialog(store, connection);
    UpDownloadDlgView view(dialog, nullptr);
    view.Open();
    view.resize(1180, 640);
    view.show();
    dialog.uploadList.SetSelected(1, true);  // Main Hall
    dialog.OnUploadListClick();
    for (int row = 0; row < dialog.userList.GetItemCount(); ++row) dialog.userList.SetSelected(row, true);
    dialog.downloadList.SetCheck(0, true);
    dialog.downloadList.SetCheck(2, true);
    dialog.verifyAfterWrite = true;
    view.DataToControls();  // the box shows the tick, as the operator's click would
    dialog.OnFromPcToDevice();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (dialog.WorkerRunning() && dialog.progressPosition < 70) return;
      dialog.log.Flush(true);
      if (auto* log = view.findChild<QPlainTextEdit*>(QStringLiteral("log"))) {
        log->moveCursor(QTextCursor::End);
        log->ensureCursorVisible();
      }
      QApplication::processEvents();
      status = view.grab().save(QString::fromLocal8Bit(output)) ? 0 : 1;
      application.quit();
    });
    poll.start(20);
    application.exec();
    dialog.OnClose();
  }
  bus.Stop();
  store.Close();
  return status;
}
