#pragma once
// "Enroll": enrols one user's card or finger 0/1 on a connected reader, with
// the operator's prompts and, over USB, the live fingerprint image.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/communication.h"
#include "store/record_store.h"
#include "ui/dialog.h"
#include "ui/dialog_worker.h"
#include "ui/enrol/enroll_image.h"
#include "ui/enrol/enroll_worker.h"

enum EnrollButton { ENROLL_BUTTON_CARD, ENROLL_BUTTON_FP0, ENROLL_BUTTON_FP1, ENROLL_BUTTON_COUNT };

struct EnrollTexts {
  std::u16string caption, upImage, exit, cancel, result, fingerprintImage;
  std::u16string idle[ENROLL_BUTTON_COUNT];  // "Card Enroll", "FP0 Enroll", "FP1 Enroll"
};

class CEnrollDlg : public CDialog {
 public:
  // The link to `deviceId` is already open and checked. `ownerListChanged`
  // is set once an enrolment has ended, so the owner rebuilds its list.
  CEnrollDlg(CRecordStore& store, CCommunication& connection, uint8_t deviceId, uint32_t userId,
             uint8_t updateFlag, bool& ownerListChanged);
  // A worker still inside a reader command is waited for here, so the
  // connection is never used by two threads.
  ~CEnrollDlg() override;

  void OnInitDialog() override;
  void OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
  void OnCancel() override;  // Escape and the close box
  void OnDestroy() override;

  // Starts the button's enrolment, or cancels it when the button reads "Cancel".
  void OnEnrollButton(EnrollButton button);
  void OnExit();

  bool StartWorker(int operation);
  void StopWorker();
  void EnableControls(bool enable);
  void OnWorkDone(int operation, int status);

  EnrollTexts texts;
  std::u16string buttonText[ENROLL_BUTTON_COUNT];
  bool buttonEnabled[ENROLL_BUTTON_COUNT] = {true, true, true};
  bool exitEnabled = true;
  bool upImage = false;  // the "Up Image" box
  bool upImageEnabled = false;
  std::u16string resultText;
  // The button the view gives the input focus to, once; -1 = none.
  int focusButton = -1;
  bool controlsEnabled = true;

  int operation = OP_ENROLL_FINGER;
  uint8_t fingerNumber = 0;
  bool imageOption = false;
  uint8_t linkMode = LINK_SERIAL;
  uint8_t levelByte = 0;
  // The newest fingerprint image; drawn once imageReady is set.
  bool imageReady = false;
  std::shared_ptr<const DisplayBitmap> displayBitmap;

  // Milliseconds on a monotonic clock; tests put their own clock here.
  std::function<uint64_t()> clock;

 private:
  void ConnectOutbox();
  EnrollButton StartedButton() const;

  CRecordStore& store;
  CCommunication& connection;
  uint8_t deviceId;
  uint32_t userId;
  uint8_t updateFlag;
  bool& ownerListChanged;

  CDialogWorker worker;
  std::shared_ptr<EnrollOutbox> outbox = std::make_shared<EnrollOutbox>();
  std::shared_ptr<EnrollJob> job;
};
