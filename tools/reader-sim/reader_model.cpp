/*
 * Turns the host's packets into a simulated reader's answers and keeps its settings, users, finger
 * and card presence, and scripted faults behind one mutex. OnCommandPacket logs and counts each
 * command, collects the faults scripted for that call number, and then stays silent, refuses the
 * command, or runs Execute, damaging bytes afterwards. If running the command leaves
 * awaitingDataFor set, the data-packet faults are held back until OnDataPacket receives the
 * matching host data packet. The presence steps, FreshCard, TemplateCount, FaultsFor and
 * PatternOfLocked take no lock, so their callers must already hold the mutex.
 */
#include "reader-sim/reader_model.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ticks.h"
#include "protocol/packet_frame.h"

namespace {

// Little-endian read: bytes 0x0C, 0x02 give 0x020C.
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool IsImageOrData(const SimAnswer& answer) { return !answer.data.empty(); }

}  // namespace

// ResetSettings runs while info is still all zero, so it keeps the defaults; the config's baud
// code and id then overwrite them.
SimReader::SimReader(const SimReaderConfig& initial) : config(initial) {
  ResetSettings();
  info[0] = config.baudCode;
  info[1] = config.id;
  threshold = config.detectThreshold;
  SetPassword(config.password);
  for (int i = 1; i <= config.users; ++i) {
    auto id = static_cast<uint32_t>(i);
    // Each seeded user gets a card of 0x00A10000 plus its id and fingers 0 and 1. The
    // deterministic patterns from MakeUser are then replaced by fresh ones, so with users = 2 the
    // patterns are 0x100, 0x101, 0x102 and 0x103.
    SimUser user = MakeUser(id, 0x00A10000 + id, {0, 1});
    for (int f = 0; f < 2; ++f) {
      user.pattern[f] = FreshPattern();
      user.templates[f] = MakeTemplate(user.pattern[f]);
    }
    users[id] = user;
  }
  // A negative setting, which turns automatic presence off, is clamped to a countdown of 0.
  presence.pollsToFinger = presence.pollsToCard = std::max(config.autoPresencePolls, 0);
}

// Factory settings; the id, baud code and password survive an InitDevice so
// the reader stays reachable.
void SimReader::ResetSettings() {
  // A zero byte here counts as unset, so the default applies; otherwise the current baud code and
  // id survive.
  uint8_t baud = info[0], id = info[1];
  static const uint8_t defaults[SIM_INFO_SIZE] = {5, 1, 0, 0, 1, 30, 10, 3, 10, 1,
                                                 'V', 'S', 'I', 'M', 1, 0, 0, 0, 0, 0};
  std::memcpy(info.data(), defaults, SIM_INFO_SIZE);
  if (baud) info[0] = baud;
  if (id) info[1] = id;
  threshold = 3;
}

uint8_t SimReader::Id() const {
  std::lock_guard lock(mutex);
  return info[1];
}

SimInfoBlock SimReader::DeviceInfo() const {
  std::lock_guard lock(mutex);
  return info;
}

void SimReader::SetDeviceInfo(const SimInfoBlock& block) {
  std::lock_guard lock(mutex);
  info = block;
}

SimPassword SimReader::Password() const {
  std::lock_guard lock(mutex);
  return password;
}

void SimReader::SetPassword(const std::string& text) {
  std::lock_guard lock(mutex);
  password.fill(0);
  // Passwords longer than 14 bytes are cut, and shorter ones are zero-padded.
  std::memcpy(password.data(), text.data(), std::min(text.size(), password.size()));
}

uint8_t SimReader::DetectThreshold() const {
  std::lock_guard lock(mutex);
  return threshold;
}

uint32_t SimReader::FirmwareVersion() const {
  std::lock_guard lock(mutex);
  return config.firmwareVersion;
}

bool SimReader::InIspMode() const {
  std::lock_guard lock(mutex);
  return ispMode;
}

void SimReader::AddUser(const SimUser& user) {
  std::lock_guard lock(mutex);
  users[user.id] = user;
}

std::optional<SimUser> SimReader::User(uint32_t id) const {
  std::lock_guard lock(mutex);
  auto it = users.find(id);
  if (it == users.end()) return std::nullopt;
  return it->second;
}

std::vector<SimUser> SimReader::Users() const {
  std::lock_guard lock(mutex);
  std::vector<SimUser> all;
  for (const auto& [id, user] : users) all.push_back(user);
  return all;
}

SimUser SimReader::MakeUser(uint32_t id, uint32_t card, std::initializer_list<uint8_t> fingers) {
  SimUser user;
  user.id = id;
  user.card = card;
  for (uint8_t f : fingers) {
    // A finger above 2 is skipped without an error.
    if (f > 2) continue;
    user.hasTemplate[f] = true;
    // Id 7, finger 1 gives (28 | 1) | 0x40000000 = 0x4000001D. Bit 30 keeps these patterns apart
    // from the fresh ones that count up from 0x100.
    user.pattern[f] = (id << 2) | f | 0x40000000u;
    user.templates[f] = MakeTemplate(user.pattern[f]);
  }
  return user;
}

void SimReader::PlaceFinger(uint32_t pattern) {
  std::lock_guard lock(mutex);
  presence.fingerOn = true;
  // Pattern 0 takes the staged finger once if there is one, and otherwise a fresh finger that no
  // user holds.
  if (pattern == 0) pattern = presence.stagedFinger ? std::exchange(presence.stagedFinger, 0) : FreshPattern();
  presence.fingerPattern = pattern;
  presence.pollsToRelease = std::max(config.autoPresencePolls, 0);
}

void SimReader::PlaceFingerOf(uint32_t userId, uint8_t finger) {
  uint32_t pattern;
  {
    std::lock_guard lock(mutex);
    // The lookup is scoped so the lock is released before PlaceFinger takes it again, because
    // std::mutex is not recursive. An unenrolled user or finger yields 0, so a staged or fresh
    // finger is placed instead.
    pattern = PatternOfLocked(userId, finger);
  }
  PlaceFinger(pattern);
}

void SimReader::LiftFinger() {
  std::lock_guard lock(mutex);
  presence.fingerOn = false;
  // Lifting the finger rearms the countdown until the finger reappears automatically.
  presence.pollsToFinger = std::max(config.autoPresencePolls, 0);
}

void SimReader::PresentCard(uint32_t cardId) {
  std::lock_guard lock(mutex);
  presence.cardOn = true;
  if (cardId == 0) cardId = presence.stagedCard ? std::exchange(presence.stagedCard, 0) : FreshCard();
  presence.cardId = cardId;
}

void SimReader::RemoveCard() {
  std::lock_guard lock(mutex);
  presence.cardOn = false;
  presence.pollsToCard = std::max(config.autoPresencePolls, 0);
}

void SimReader::SetAutoPresence(int polls) {
  std::lock_guard lock(mutex);
  config.autoPresencePolls = polls;
  // All three countdowns restart at once.
  presence.pollsToFinger = presence.pollsToRelease = presence.pollsToCard = std::max(polls, 0);
}

void SimReader::StageFinger(uint32_t pattern) {
  std::lock_guard lock(mutex);
  presence.stagedFinger = pattern;
}

void SimReader::StageFingerOf(uint32_t userId, uint8_t finger) {
  std::lock_guard lock(mutex);
  // If the user or finger has no template, this stores 0, which clears any staged finger.
  presence.stagedFinger = PatternOfLocked(userId, finger);
}

void SimReader::StageCard(uint32_t cardId) {
  std::lock_guard lock(mutex);
  presence.stagedCard = cardId;
}

void SimReader::SetFingerImage(std::vector<uint8_t> image) {
  std::lock_guard lock(mutex);
  fingerImage = std::move(image);
}

uint32_t SimReader::PatternOfLocked(uint32_t userId, uint8_t finger) const {
  auto it = users.find(userId);
  if (it == users.end() || finger > 2 || !it->second.hasTemplate[finger]) return 0;
  return it->second.pattern[finger];
}

// Auto presence: the finger turns up after the configured number of empty
// polls, with the staged pattern or the one of the running enrolment.
bool SimReader::DetectFingerNow() {
  // With N = 2, the polls answer false, false, then true. The pattern comes from the staged finger
  // first, otherwise the previous fingerPattern is kept, since a release never clears it, and only
  // a reader that has never had a finger takes a fresh one.
  if (presence.fingerOn) return true;
  if (config.autoPresencePolls < 0) return false;
  if (presence.pollsToFinger > 0) {
    --presence.pollsToFinger;
    return false;
  }
  presence.fingerOn = true;
  if (presence.stagedFinger) {
    presence.fingerPattern = std::exchange(presence.stagedFinger, 0);
  } else if (presence.fingerPattern == 0) {
    presence.fingerPattern = FreshPattern();
  }
  // The finger now stays on for N release polls.
  presence.pollsToRelease = config.autoPresencePolls;
  return true;
}

bool SimReader::FingerReleasedNow() {
  if (!presence.fingerOn) return true;
  if (config.autoPresencePolls < 0) return false;
  if (presence.pollsToRelease > 0) {
    --presence.pollsToRelease;
    return false;
  }
  presence.fingerOn = false;
  // After the release, the next appearance again waits N empty polls.
  presence.pollsToFinger = config.autoPresencePolls;
  return true;
}

bool SimReader::CardThereNow() {
  if (presence.cardOn) return true;
  if (config.autoPresencePolls < 0) return false;
  if (presence.pollsToCard > 0) {
    --presence.pollsToCard;
    return false;
  }
  presence.cardOn = true;
  // Unlike the finger, each automatic appearance brings a new card unless one is staged.
  presence.cardId = presence.stagedCard ? std::exchange(presence.stagedCard, 0) : FreshCard();
  return true;
}

// Patterns are handed out in sequence from 0x100.
uint32_t SimReader::FreshPattern() { return nextPattern++; }

uint32_t SimReader::FreshCard() {
  // Skip numbers a user already holds, so a fresh card is never a duplicate.
  for (;;) {
    uint32_t card = nextCard++;
    bool held = std::any_of(users.begin(), users.end(), [&](const auto& u) { return u.second.card == card; });
    if (!held) return card;
  }
}

size_t SimReader::TemplateCount() const {
  size_t n = 0;
  for (const auto& [id, user] : users)
    for (bool has : user.hasTemplate) n += has;
  return n;
}

void SimReader::Script(uint16_t code, int nthCall, const Fault& fault) {
  std::lock_guard lock(mutex);
  // Entries accumulate, so several faults can hit the same call.
  script.push_back({code, nthCall, fault});
}

void SimReader::ScriptError(uint16_t code, int nthCall, uint16_t errorCode) {
  Script(code, nthCall, Fault::Error(errorCode));
}

void SimReader::ClearScript() {
  std::lock_guard lock(mutex);
  script.clear();
}

void SimReader::SetOffline(bool value) {
  std::lock_guard lock(mutex);
  offline = value;
}

std::vector<SimCommand> SimReader::CommandLog() const {
  std::lock_guard lock(mutex);
  return log;
}

std::vector<uint16_t> SimReader::CommandCodes() const {
  std::lock_guard lock(mutex);
  std::vector<uint16_t> codes;
  for (const auto& c : log) codes.push_back(c.code);
  return codes;
}

int SimReader::CallCount(uint16_t code) const {
  std::lock_guard lock(mutex);
  auto it = calls.find(code);
  return it == calls.end() ? 0 : it->second;
}

void SimReader::ClearLog() {
  std::lock_guard lock(mutex);
  log.clear();
}

void SimReader::SetCommandHook(std::function<void(const SimCommand&)> hook) {
  std::lock_guard lock(mutex);
  commandHook = std::move(hook);
}

bool SimReader::AwaitingData() const {
  std::lock_guard lock(mutex);
  return awaitingDataFor != 0;
}

std::vector<Fault> SimReader::FaultsFor(uint16_t code, int call) const {
  std::vector<Fault> faults;
  for (const auto& entry : script)
    if (entry.code == code && (entry.nthCall == EVERY_CALL || entry.nthCall == call)) faults.push_back(entry.fault);
  return faults;
}

namespace {

// Splits the faults by the packet they hit and applies the reader-side ones
// (refusal, silence, delay); the rest damage bytes.
struct FaultPlan {
  std::optional<uint16_t> error;
  bool silent = false;
  uint32_t delayMs = 0;
  std::vector<Fault> damage;
};

FaultPlan PlanFor(const std::vector<Fault>& faults, FaultPacket packet) {
  FaultPlan plan;
  for (const auto& f : faults) {
    if (f.packet != packet) continue;
    switch (f.kind) {
      // With several errors, the last one wins; delays add up.
      case FaultKind::Error: plan.error = static_cast<uint16_t>(f.value); break;
      case FaultKind::Silent: plan.silent = true; break;
      case FaultKind::Delay: plan.delayMs += f.value; break;
      default: plan.damage.push_back(f); break;
    }
  }
  return plan;
}

}  // namespace

SimAnswer SimReader::OnCommandPacket(const uint8_t* packet) {
  std::lock_guard lock(mutex);
  // An offline reader neither logs nor counts the packet.
  if (offline) return {};
  uint16_t code = U16At(packet + OFFSET_CODE);
  SimCommand entry;
  entry.code = code;
  entry.deviceId = packet[OFFSET_DEVICE_ID];
  // At most 16 parameter bytes are kept, whatever the length field says.
  size_t paramLength = std::min<size_t>(U16At(packet + OFFSET_LENGTH), 16);
  entry.params.assign(packet + OFFSET_PARAMS, packet + OFFSET_PARAMS + paramLength);
  entry.atMs = TickMs();
  log.push_back(entry);
  // The hook runs with the mutex held.
  if (commandHook) commandHook(entry);
  // A new command abandons any write that was still waiting for its data.
  awaitingDataFor = 0;
  pendingDataFaults.clear();

  // The count is raised before the lookup, so the first call of a code is call 1.
  std::vector<Fault> faults = FaultsFor(code, ++calls[code]);
  FaultPlan onReply = PlanFor(faults, FaultPacket::Reply);
  FaultPlan onData = PlanFor(faults, FaultPacket::Data);
  // A silent reply skips Execute, so the reader's state is unchanged and any data faults are
  // dropped.
  if (onReply.silent) return {};

  // A refused command is not executed.
  SimAnswer answer = onReply.error ? Answer(code, Refuse(*onReply.error)) : Execute(code, packet + OFFSET_PARAMS);
  answer.delayMs += onReply.delayMs;
  for (const auto& f : onReply.damage) DamagePacket(f, answer.reply, false);

  // For a write command, the data faults are saved for the host's data packet rather than applied
  // to this answer.
  if (awaitingDataFor) {
    pendingDataFaults.clear();
    for (const auto& f : faults)
      if (f.packet == FaultPacket::Data) pendingDataFaults.push_back(f);
  } else if (IsImageOrData(answer)) {
    if (onData.silent) answer.data.clear();
    // An image cannot be replaced by an error packet; only a data packet becomes a result-1 packet
    // carrying the error code.
    if (onData.error && !answer.image) {
      answer.data = DataPacket(code, 1, *onData.error, nullptr, 0);
    }
    for (const auto& f : onData.damage) DamagePacket(f, answer.data, answer.image);
  }
  return answer;
}

SimAnswer SimReader::OnDataPacket(const uint8_t* packet, size_t length) {
  std::lock_guard lock(mutex);
  // A packet shorter than the header plus two bytes, or one arriving when no write is waiting,
  // gets no answer.
  if (offline || awaitingDataFor == 0 || length < PACKET_HEADER_SIZE + 2) return {};
  uint16_t code = U16At(packet + OFFSET_CODE);
  // A data packet for a different code is ignored, and the write keeps waiting.
  if (code != awaitingDataFor) return {};
  awaitingDataFor = 0;
  size_t dataLength = length - PACKET_HEADER_SIZE - 2;
  // The data is attached to the last logged command, which is the write, because any later command
  // would have cleared the wait.
  if (!log.empty()) log.back().data.assign(packet + OFFSET_PARAMS, packet + OFFSET_PARAMS + dataLength);

  FaultPlan plan = PlanFor(pendingDataFaults, FaultPacket::Data);
  pendingDataFaults.clear();
  if (plan.silent) return {};
  SimAnswer answer;
  if (plan.error) {
    answer.data = DataPacket(code, 1, *plan.error, nullptr, 0);
  } else {
    // Without a scripted error, ExecuteData applies the host's data and builds the reader's data
    // packet.
    answer = ExecuteData(code, packet + OFFSET_PARAMS, dataLength);
  }
  answer.delayMs += plan.delayMs;
  // Damage faults always treat the answer as a data packet here, never as a raw image.
  for (const auto& f : plan.damage) DamagePacket(f, answer.data, false);
  return answer;
}
