#pragma once
// The Enroll dialog on a simulated reader whose link is already open (over a
// pty or over the in-process USB transport), with real record files, a test
// clock that moves only when the reader is polled, and a record of every
// prompt the operator was shown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/commands_fixture.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "support/language.h"
#include "support/reader_record.h"
#include "support/test_dialog_host.h"
#include "ui/enrol/enroll_dlg.h"
#include "ui/window_messages.h"

using Texts = std::vector<std::u16string>;

constexpr uint8_t ENROLL_DEVICE = 1;
constexpr uint32_t ENROLL_USER = 123;

// Every result line the worker hands over, in order (repeats included).
class PromptRecordingEnrollDlg : public CEnrollDlg {
 public:
  using CEnrollDlg::CEnrollDlg;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override {
    CEnrollDlg::OnMessage(message, wParam, lParam);
    if (message == WM_USER_DATA_TO_CONTROLS) prompts.push_back(resultText);
    if (message == WM_USER_IMAGE_READY) ++imagesShown;
  }
  Texts prompts;
  int imagesShown = 0;
};

// Counts the packets the reader took, so a test can wait for the worker to
// reach a step without sleeping.
class CommandWatch {
 public:
  void Saw(uint16_t code) {
    std::lock_guard<std::mutex> guard(lock);
    ++counts[code];
    changed.notify_all();
  }
  // False only when the safety deadline passes (a hung worker).
  bool WaitFor(uint16_t code, int count) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(60), [&] { return counts[code] >= count; });
  }

 private:
  std::mutex lock;
  std::condition_variable changed;
  std::map<uint16_t, int> counts;
};

class EnrollTest : public OverBothLinks {
 protected:
  // Each poll for a finger or card takes 4 s on the test clock, each poll
  // for the finger to lift 100 s: a limit on lifting would show at once.
  static constexpr uint64_t PRESENCE_POLL_MS = 4000;
  static constexpr uint64_t RELEASE_POLL_MS = 100000;

  void SetUp() override {
    OverBothLinks::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UseEnglish());
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    Reader().SetAutoPresence(0);  // the operator is quick
    Reader().SetCommandHook([this](const SimCommand& command) {
      if (command.code == CMD_DETECT_FINGER || command.code == CMD_DETECT_CARD) now += PRESENCE_POLL_MS;
      if (command.code == CMD_DETECT_FINGER_RELEASE) now += RELEASE_POLL_MS;
      watch.Saw(command.code);
    });
  }

  void TearDown() override {
    host.reset();
    dialog.reset();  // cancels and waits for a worker still polling
    if (reader) Reader().SetCommandHook(nullptr);
  }

  // The register entry of the reader, on the link the test runs over.
  void Register(uint8_t fingerTimeout) {
    DeviceRecord record =
        ReaderRecord({.id = ENROLL_DEVICE, .linkMode = GetParam() == Link::Usb ? uint8_t{1} : uint8_t{0}});
    record.deviceInfo.fingerTimeout = fingerTimeout;
    ASSERT_FALSE(store.PutDevice(ENROLL_DEVICE, record));
  }

  void Open(uint8_t updateFlag = 0) {
    host.reset();  // it detaches itself from the dialog it was made for
    dialog.reset();
    dialog = std::make_unique<PromptRecordingEnrollDlg>(store, connection, ENROLL_DEVICE, ENROLL_USER,
                                                        updateFlag, listChanged);
    dialog->clock = [this] { return now.load(); };
    host = std::make_unique<TestDialogHost>(*dialog);
    host->Open();
  }

  // Runs one enrolment to WM_USER_WORK_DONE.
  bool Enrol(EnrollButton button) {
    dialog->OnEnrollButton(button);
    return host->PumpUntilMessage(WM_USER_WORK_DONE);
  }

  // Exit, which waits for the worker's last command, then what it still said.
  void Close() {
    dialog->OnExit();
    host->Pump();
  }

  Texts PromptsWithoutUpload() const {
    Texts shown;
    for (const std::u16string& prompt : dialog->prompts)
      if (prompt != u"Uploading Image...") shown.push_back(prompt);
    return shown;
  }

  bool StoredNothing() {
    EnrollHeader header{};
    return store.GetEnrollHeader(ENROLL_DEVICE, ENROLL_USER, header) == STORE_NO_RECORD;
  }

  // Operation-mode bytes of every SetDeviceInfo the reader took.
  std::vector<int> OperationModesSent() {
    std::vector<int> modes;
    for (const SimCommand& command : Reader().CommandLog())
      if (command.code == CMD_SET_DEVICE_INFO && command.data.size() == DEVICE_INFO_SIZE)
        modes.push_back(command.data[4]);
    return modes;
  }

  CRecordStore store;
  std::atomic<uint64_t> now{0};
  CommandWatch watch;
  bool listChanged = false;
  std::unique_ptr<PromptRecordingEnrollDlg> dialog;
  std::unique_ptr<TestDialogHost> host;
};

inline Texts FingerPrompts(bool images, const std::u16string& result) {
  Texts prompts{u"Input Your Finger"};
  const std::u16string after[] = {u"Two more", u"One more", result};
  for (const std::u16string& next : after) {
    if (images) prompts.push_back(u"Uploading Image...");
    prompts.push_back(u"Release Your Finger");
    prompts.push_back(next);
  }
  return prompts;
}
