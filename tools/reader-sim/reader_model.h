#pragma once
// One simulated access reader: settings block, password, users with cards and
// templates, the enrolment steps with the finger and card presence they wait
// for, and scripted faults. It turns packets into answers; front ends (the pty
// bus, the simulated USB drive) move the bytes. Every member is safe to call
// from a test while a front end's thread feeds packets.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "reader-sim/sim_biometrics.h"
#include "reader-sim/sim_fault.h"

constexpr size_t SIM_INFO_SIZE = 20;
constexpr size_t SIM_PASSWORD_SIZE = 14;
using SimInfoBlock = std::array<uint8_t, SIM_INFO_SIZE>;
using SimPassword = std::array<uint8_t, SIM_PASSWORD_SIZE>;

// Reader error codes the simulator gives on its own.
constexpr uint16_t SIM_ERR_NO_FINGER = 1;
constexpr uint16_t SIM_ERR_DUPLICATE = 25;
constexpr uint16_t SIM_ERR_NOT_AUTHORIZED = 36;
constexpr uint16_t SIM_ERR_INVALID_USER_NO = 96;
constexpr uint16_t SIM_ERR_INVALID_PARAMETER = 112;
constexpr uint16_t SIM_ERR_NOT_CAPTURED = 115;
constexpr uint16_t SIM_ERR_EMPTY = 130;
constexpr uint16_t SIM_ERR_FINGER_NOT_EMPTY = 131;
constexpr uint16_t SIM_ERR_INVALID_FINGER = 132;
constexpr uint16_t SIM_ERR_USERS_FULL = 134;
constexpr uint16_t SIM_ERR_FINGERPRINTS_FULL = 135;
constexpr uint16_t SIM_ERR_NO_USER = 137;
constexpr uint16_t SIM_ERR_CARD_EMPTY = 142;
constexpr uint16_t SIM_ERR_CARD_NOT_EMPTY = 143;
constexpr uint16_t SIM_ERR_INVALID_THRESHOLD = 176;

struct SimReaderConfig {
  uint8_t id = 1;
  std::string password;  // device password, at most 14 bytes (zero-padded)
  int users = 0;         // users 1..N, each with a card and templates of fingers 0 and 1
  uint8_t baudCode = 5;  // 1..5 = 9600 .. 115200
  uint32_t firmwareVersion = 0x01020304;
  uint8_t detectThreshold = 3;
  // -1: a finger or card is there only when the test puts it there.
  // N >= 0: a finger or card turns up after N empty polls and a finger is
  // lifted after N release polls, as an operator would at the demo.
  int autoPresencePolls = -1;
  // Every template written for this user is stored with its middle byte
  // inverted, so reading it back gives other bytes than were sent; 0 = none.
  uint32_t flipUser = 0;
  size_t maxUsers = 1000;
  size_t maxFingerprints = 2000;
};

struct SimUser {
  uint32_t id = 0;
  uint32_t card = 0;  // 0 = no card
  uint8_t cardLevel = 0;
  std::array<uint8_t, 3> level{};  // level byte per finger
  std::array<bool, 3> hasTemplate{};
  std::array<SimTemplate, 3> templates{};
  std::array<uint32_t, 3> pattern{};  // the physical finger each template came from
};

// One command packet the reader took, in arrival order.
struct SimCommand {
  uint16_t code = 0;
  uint8_t deviceId = 0;             // byte 2 as sent
  std::vector<uint8_t> params;      // parameter bytes (as many as the length field says, at most 16)
  std::vector<uint8_t> data;        // the data bytes of the host's data packet (write commands)
  uint64_t atMs = 0;                // TickMs() on arrival
};

// What the reader sends for one packet, split the way the USB link fetches it.
struct SimAnswer {
  std::vector<uint8_t> reply;  // reply packet (26 bytes unless damaged); empty = nothing
  std::vector<uint8_t> data;   // the reader's data packet, or the raw image
  bool image = false;          // `data` is the raw image
  uint32_t delayMs = 0;        // hold the answer back this long
};

class SimReader {
 public:
  explicit SimReader(const SimReaderConfig& config = {});
  SimReader(const SimReader&) = delete;
  SimReader& operator=(const SimReader&) = delete;

  // Settings.
  uint8_t Id() const;
  SimInfoBlock DeviceInfo() const;
  void SetDeviceInfo(const SimInfoBlock& block);
  SimPassword Password() const;
  void SetPassword(const std::string& password);
  uint8_t DetectThreshold() const;
  uint32_t FirmwareVersion() const;
  bool InIspMode() const;

  // Users.
  void AddUser(const SimUser& user);  // replaces a user with the same id
  std::optional<SimUser> User(uint32_t id) const;
  std::vector<SimUser> Users() const;  // ascending id
  static SimUser MakeUser(uint32_t id, uint32_t card, std::initializer_list<uint8_t> fingers);

  // Presence. A finger is a pattern number; the same pattern enrolled for two
  // users is a duplicate. Pattern 0 = a finger the reader has never seen.
  void PlaceFinger(uint32_t pattern = 0);
  void PlaceFingerOf(uint32_t userId, uint8_t finger);  // the finger enrolled there
  void LiftFinger();
  void PresentCard(uint32_t cardId = 0);  // 0 = a card nobody holds
  void RemoveCard();
  void SetAutoPresence(int polls);  // see SimReaderConfig::autoPresencePolls
  // The finger (pattern) or card the next automatic appearance brings, once.
  void StageFinger(uint32_t pattern);
  void StageFingerOf(uint32_t userId, uint8_t finger);
  void StageCard(uint32_t cardId);
  // What ReadImage delivers from now on instead of the synthetic image of
  // the finger (242 x 266 bytes, first row first); empty = synthetic again.
  void SetFingerImage(std::vector<uint8_t> image);

  // Faults. `nthCall` counts the packets of `code` this reader took, from 1;
  // EVERY_CALL matches them all.
  void Script(uint16_t code, int nthCall, const Fault& fault);
  void ScriptError(uint16_t code, int nthCall, uint16_t errorCode);
  void ClearScript();
  void SetOffline(bool offline);  // hears nothing, answers nothing

  // What the host sent.
  std::vector<SimCommand> CommandLog() const;
  std::vector<uint16_t> CommandCodes() const;
  int CallCount(uint16_t code) const;
  void ClearLog();
  // Called with every command packet as it arrives, on the front end's
  // thread, with the reader locked: the hook must not call back into it.
  void SetCommandHook(std::function<void(const SimCommand&)> hook);

  // Front ends: a checked 26-byte command packet addressed to this reader,
  // and a checked host data packet (n + 10 bytes).
  SimAnswer OnCommandPacket(const uint8_t* packet);
  SimAnswer OnDataPacket(const uint8_t* packet, size_t length);
  bool AwaitingData() const;

 private:
  struct Presence {
    bool fingerOn = false;
    uint32_t fingerPattern = 0;
    bool cardOn = false;
    uint32_t cardId = 0;
    int pollsToFinger = 0, pollsToRelease = 0, pollsToCard = 0;
    uint32_t stagedFinger = 0, stagedCard = 0;
  };
  struct Enrolment {
    bool active = false;
    bool card = false;
    uint32_t userId = 0;
    uint8_t finger = 0;
    uint8_t update = 0;
    int nextStep = 0;
  };
  struct ScriptEntry {
    uint16_t code;
    int nthCall;
    Fault fault;
  };
  // A reply packet under construction: result word, then reply data from 10.
  struct Reply {
    std::array<uint8_t, 26> bytes{};
    void U16(size_t at, uint16_t v);
    void U32(size_t at, uint32_t v);
  };

  // reader_commands.cpp: the command set.
  SimAnswer Execute(uint16_t code, const uint8_t* params);
  SimAnswer ExecuteData(uint16_t code, const uint8_t* data, size_t length);
  Reply Ok() const;
  Reply Refuse(uint16_t error) const;
  SimAnswer Answer(uint16_t code, Reply reply) const;
  std::vector<uint8_t> DataPacket(uint16_t code, uint16_t result, uint16_t error, const uint8_t* payload,
                                  size_t size) const;
  SimAnswer EnrollFingerStep(uint16_t code, uint32_t userId, uint8_t finger, uint8_t update, uint8_t step);
  SimAnswer EnrollCardStep(uint16_t code, uint32_t userId, uint8_t update, uint8_t step);
  SimAnswer GetUserInfo(uint16_t code, uint16_t index) const;
  bool DetectFingerNow();
  bool FingerReleasedNow();
  bool CardThereNow();
  uint32_t FreshPattern();
  uint32_t FreshCard();
  size_t TemplateCount() const;
  void ResetSettings();

  std::vector<Fault> FaultsFor(uint16_t code, int call) const;
  uint32_t PatternOfLocked(uint32_t userId, uint8_t finger) const;

  mutable std::mutex mutex;
  SimReaderConfig config;
  SimInfoBlock info{};
  SimPassword password{};
  uint8_t threshold = 3;
  bool ispMode = false;
  bool offline = false;
  std::map<uint32_t, SimUser> users;
  Presence presence;
  Enrolment enrolment;
  uint32_t nextPattern = 0x100;
  uint32_t nextCard = 0x00A20000;
  uint32_t captures = 0;
  std::vector<uint8_t> fingerImage;  // set by the test; empty = synthetic
  std::vector<ScriptEntry> script;
  std::map<uint16_t, int> calls;
  std::vector<SimCommand> log;
  uint16_t awaitingDataFor = 0;  // code of a write command waiting for its data packet
  std::vector<Fault> pendingDataFaults;
  std::function<void(const SimCommand&)> commandHook;
};

// The command's name for logs ("TestConnection"); "?" for codes the reader
// does not know.
const char* SimCommandName(uint16_t code);
