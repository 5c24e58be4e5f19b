// The simulated reader's command set: what each command does to the model
// and the reply it gives.
#include <algorithm>
#include <cstring>

#include "protocol/packet_frame.h"
#include "reader-sim/reader_model.h"

namespace {

// Parameters arrive little-endian; U32At likewise reads four bytes low byte first.
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Codes of the commands this reader understands. SimCommandName names these codes, and any other
// code is refused with an invalid-parameter error.
enum : uint16_t {
  CMD_ENROLL_FINGER = 0x200,
  CMD_DELETE_USER = 0x203,
  CMD_DELETE_ALL = 0x204,
  CMD_ENROLL_COUNTS = 0x205,
  CMD_READ_TEMPLATE = 0x206,
  CMD_WRITE_TEMPLATE = 0x207,
  CMD_SET_INFO = 0x20B,
  CMD_GET_INFO = 0x20C,
  CMD_READ_IMAGE = 0x20D,
  CMD_DETECT_CARD = 0x20F,
  CMD_ENROLL_CARD = 0x210,
  CMD_WRITE_CARD = 0x211,
  CMD_SET_PASSWORD = 0x214,
  CMD_VERIFY_PASSWORD = 0x215,
  CMD_USER_INFO = 0x216,
  CMD_INIT_DEVICE = 0x217,
  CMD_ISP = 0x250,
  CMD_TEST_CONNECTION = 0x251,
  CMD_SET_THRESHOLD = 0x10C,
  CMD_GET_THRESHOLD = 0x10D,
  CMD_FIRMWARE = 0x112,
  CMD_FINGER_RELEASE = 0x113,
  CMD_DETECT_FINGER = 0x125,
  CMD_BRIGHTNESS = 0x196,
};

constexpr size_t TEMPLATE_DATA_SIZE = 6 + SIM_TEMPLATE_SIZE;  // user id, finger, level, template

}  // namespace

// Gives "?" for a code not in the list; the name is used only for printing.
const char* SimCommandName(uint16_t code) {
  switch (code) {
    case CMD_ENROLL_FINGER: return "EnrollFinger";
    case CMD_DELETE_USER: return "DeleteUser";
    case CMD_DELETE_ALL: return "DeleteAllUsers";
    case CMD_ENROLL_COUNTS: return "GetEnrollCounts";
    case CMD_READ_TEMPLATE: return "ReadTemplate";
    case CMD_WRITE_TEMPLATE: return "WriteTemplate";
    case CMD_SET_INFO: return "SetDeviceInfo";
    case CMD_GET_INFO: return "GetDeviceInfo";
    case CMD_READ_IMAGE: return "ReadImage";
    case CMD_DETECT_CARD: return "DetectCard";
    case CMD_ENROLL_CARD: return "EnrollCard";
    case CMD_WRITE_CARD: return "WriteCard";
    case CMD_SET_PASSWORD: return "SetDevicePassword";
    case CMD_VERIFY_PASSWORD: return "VerifyDevicePassword";
    case CMD_USER_INFO: return "GetUserInfo";
    case CMD_INIT_DEVICE: return "InitDevice";
    case CMD_ISP: return "EnterIspMode";
    case CMD_TEST_CONNECTION: return "TestConnection";
    case CMD_SET_THRESHOLD: return "SetDetectThreshold";
    case CMD_GET_THRESHOLD: return "GetDetectThreshold";
    case CMD_FIRMWARE: return "GetFirmwareVersion";
    case CMD_FINGER_RELEASE: return "DetectFingerRelease";
    case CMD_DETECT_FINGER: return "DetectFinger";
    case CMD_BRIGHTNESS: return "AdjustBrightness";
    default: return "?";
  }
}

// Writes low byte first, matching U16At.
void SimReader::Reply::U16(size_t at, uint16_t v) {
  bytes[at] = static_cast<uint8_t>(v);
  bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

void SimReader::Reply::U32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Leaves the result field untouched, whereas Refuse sets it to 1 and fills in the error code.
SimReader::Reply SimReader::Ok() const { return Reply{}; }

SimReader::Reply SimReader::Refuse(uint16_t error) const {
  Reply r;
  r.U16(OFFSET_RESULT, 1);
  r.U16(OFFSET_ERROR, error);
  return r;
}

// Seals a reply: magic, the reader's id, the echoed code and the checksum.
SimAnswer SimReader::Answer(uint16_t code, Reply reply) const {
  // The device id comes from info[1], so once SetDeviceInfo changes it, every later reply carries
  // the new id.
  reply.U16(OFFSET_MAGIC, MAGIC_REPLY);
  reply.bytes[OFFSET_DEVICE_ID] = info[1];
  reply.U16(OFFSET_CODE, code);
  // The checksum covers every byte before its own offset, so it must be written after all other
  // fields.
  reply.U16(COMMAND_CHECKSUM_OFFSET, FrameChecksum(reply.bytes.data(), COMMAND_CHECKSUM_OFFSET));
  SimAnswer answer;
  answer.reply.assign(reply.bytes.begin(), reply.bytes.end());
  return answer;
}

std::vector<uint8_t> SimReader::DataPacket(uint16_t code, uint16_t result, uint16_t error, const uint8_t* payload,
                                           size_t size) const {
  // The length field counts the result and error words (4 bytes) plus the payload. The total adds
  // the header and two checksum bytes, which is how FrameScanner sizes data packets.
  size_t n = 4 + size;
  std::vector<uint8_t> p(n + PACKET_HEADER_SIZE + 2, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    p[at] = static_cast<uint8_t>(v);
    p[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(OFFSET_MAGIC, MAGIC_DATA_IN);
  p[OFFSET_DEVICE_ID] = info[1];
  put16(OFFSET_CODE, code);
  put16(OFFSET_LENGTH, static_cast<uint16_t>(n));
  put16(OFFSET_RESULT, result);
  put16(OFFSET_ERROR, error);
  // The copy is skipped for an empty payload, which lets ExecuteData pass nullptr.
  if (size) std::memcpy(p.data() + OFFSET_PAYLOAD, payload, size);
  put16(PACKET_HEADER_SIZE + n, FrameChecksum(p.data(), PACKET_HEADER_SIZE + n));
  return p;
}

SimAnswer SimReader::Execute(uint16_t code, const uint8_t* params) {
  switch (code) {
    case CMD_TEST_CONNECTION:
      return Answer(code, Ok());

    case CMD_VERIFY_PASSWORD:
      // Compares exactly SIM_PASSWORD_SIZE bytes of the parameters with the stored password.
      return Answer(code, std::memcmp(params, password.data(), SIM_PASSWORD_SIZE) == 0 ? Ok()
                                                                                       : Refuse(SIM_ERR_NOT_AUTHORIZED));
    case CMD_SET_PASSWORD:
      std::memcpy(password.data(), params, SIM_PASSWORD_SIZE);
      return Answer(code, Ok());

    case CMD_GET_INFO: {
      // The command reply is followed by a data packet that carries the whole info block.
      SimAnswer answer = Answer(code, Ok());
      answer.data = DataPacket(code, 0, 0, info.data(), info.size());
      return answer;
    }
    case CMD_SET_INFO:
    case CMD_WRITE_TEMPLATE: {
      // The announced length must equal the data size for this command. awaitingDataFor then
      // records which data phase the next data packet belongs to.
      uint16_t announced = U16At(params);
      uint16_t expected = code == CMD_SET_INFO ? SIM_INFO_SIZE : SIM_TEMPLATE_SIZE;
      if (announced != expected) return Answer(code, Refuse(SIM_ERR_INVALID_PARAMETER));
      awaitingDataFor = code;
      return Answer(code, Ok());
    }

    case CMD_READ_TEMPLATE: {
      uint32_t userId = U32At(params);
      uint8_t finger = params[4];
      // The checks run in this order: the finger must be 0 to 2, then the user must exist, then
      // that finger must hold a template.
      if (finger > 2) return Answer(code, Refuse(SIM_ERR_INVALID_FINGER));
      auto it = users.find(userId);
      if (it == users.end()) return Answer(code, Refuse(SIM_ERR_NO_USER));
      if (!it->second.hasTemplate[finger]) return Answer(code, Refuse(SIM_ERR_EMPTY));
      SimAnswer answer = Answer(code, Ok());
      answer.data = DataPacket(code, 0, 0, it->second.templates[finger].data(), SIM_TEMPLATE_SIZE);
      return answer;
    }

    case CMD_WRITE_CARD: {
      uint32_t userId = U32At(params);
      if (userId == 0) return Answer(code, Refuse(SIM_ERR_INVALID_USER_NO));
      // A new user is refused when the user table is full; an existing user can always have its
      // card replaced.
      if (!users.count(userId) && users.size() >= config.maxUsers) return Answer(code, Refuse(SIM_ERR_USERS_FULL));
      SimUser& user = users[userId];
      user.id = userId;
      user.card = U32At(params + 4);
      user.cardLevel = params[8];
      return Answer(code, Ok());
    }

    case CMD_READ_IMAGE: {
      SimAnswer answer = Answer(code, Ok());
      // Pattern 1 is used when no finger pattern is set. A fixed fingerImage, when present,
      // replaces the generated image.
      uint32_t pattern = presence.fingerPattern ? presence.fingerPattern : 1;
      answer.data = fingerImage.empty() ? MakeFingerImage(pattern, captures) : fingerImage;
      answer.image = true;
      return answer;
    }

    case CMD_DETECT_FINGER:
      return Answer(code, DetectFingerNow() ? Ok() : Refuse(SIM_ERR_NO_FINGER));

    case CMD_FINGER_RELEASE: {
      Reply r = Ok();
      // The result is always OK here. The error word carries the answer instead: 1 when the finger
      // has been lifted.
      r.U16(OFFSET_ERROR, FingerReleasedNow() ? 1 : 0);
      return Answer(code, r);
    }

    case CMD_DETECT_CARD: {
      Reply r = Ok();
      // The sense is the opposite of FingerRelease: 0 means a card is present.
      r.U16(OFFSET_ERROR, CardThereNow() ? 0 : 1);
      return Answer(code, r);
    }

    case CMD_ENROLL_FINGER:
      // params[4] is the finger, [6] the update flag and [7] the step; params[5] is not used.
      return EnrollFingerStep(code, U32At(params), params[4], params[6], params[7]);

    case CMD_ENROLL_CARD:
      // params[5] is the update flag and params[6] the step.
      return EnrollCardStep(code, U32At(params), params[5], params[6]);

    case CMD_DELETE_USER:
      // erase returns the number of users removed, so 0 means the user was unknown.
      return Answer(code, users.erase(U32At(params)) ? Ok() : Refuse(SIM_ERR_NO_USER));

    case CMD_DELETE_ALL:
      users.clear();
      // Also cancels any enrolment that is in progress.
      enrolment = {};
      return Answer(code, Ok());

    case CMD_FIRMWARE: {
      Reply r = Ok();
      // The four-byte version fills the error word and the two bytes that follow it.
      r.U32(OFFSET_ERROR, config.firmwareVersion);
      return Answer(code, r);
    }

    case CMD_INIT_DEVICE:
      users.clear();
      enrolment = {};
      ResetSettings();
      return Answer(code, Ok());

    case CMD_ENROLL_COUNTS: {
      size_t fingerUsers = 0, cards = 0;
      for (const auto& [id, user] : users) {
        // A user counts as a finger user when any of its three templates is present, and as a card
        // user when its card is not 0.
        fingerUsers += std::any_of(user.hasTemplate.begin(), user.hasTemplate.end(), [](bool b) { return b; });
        cards += user.card != 0;
      }
      Reply r = Ok();
      // The counts sit at offsets 10, 12, 14 and 16: users, finger users, templates and cards.
      r.U16(10, static_cast<uint16_t>(users.size()));
      r.U16(12, static_cast<uint16_t>(fingerUsers));
      r.U16(14, static_cast<uint16_t>(TemplateCount()));
      r.U16(16, static_cast<uint16_t>(cards));
      return Answer(code, r);
    }

    case CMD_USER_INFO:
      return GetUserInfo(code, U16At(params));

    case CMD_SET_THRESHOLD: {
      uint16_t value = U16At(params);
      // Only the values 1 to 5 are accepted.
      if (value < 1 || value > 5) return Answer(code, Refuse(SIM_ERR_INVALID_THRESHOLD));
      threshold = static_cast<uint8_t>(value);
      return Answer(code, Ok());
    }

    case CMD_GET_THRESHOLD: {
      Reply r = Ok();
      // The threshold fits in a single byte at the error offset.
      r.bytes[OFFSET_ERROR] = threshold;
      return Answer(code, r);
    }

    case CMD_BRIGHTNESS:
      return Answer(code, Ok());  // verdict 0: brightness is fine

    case CMD_ISP:
      ispMode = true;
      return Answer(code, Ok());  // u16 at 10 = 0: switched

    default:
      return Answer(code, Refuse(SIM_ERR_INVALID_PARAMETER));
  }
}

// The data phase of SetDeviceInfo and WriteTemplate.
SimAnswer SimReader::ExecuteData(uint16_t code, const uint8_t* data, size_t length) {
  SimAnswer answer;
  // Each data-phase answer is an empty data packet, with result 1 whenever the error code is not
  // 0.
  auto reply = [&](uint16_t error) { answer.data = DataPacket(code, error ? 1 : 0, error, nullptr, 0); };
  if (code == CMD_SET_INFO) {
    // data[1] becomes the reader's id and may not be 0, because a packet for id 0 goes to the
    // first reader on the bus.
    if (length != SIM_INFO_SIZE || data[0] < 1 || data[0] > 5 || data[1] == 0) {
      reply(SIM_ERR_INVALID_PARAMETER);
      return answer;
    }
    reply(0);  // answered under the old id; the new one counts from the next packet
    std::memcpy(info.data(), data, SIM_INFO_SIZE);
    return answer;
  }
  // Anything other than exactly TEMPLATE_DATA_SIZE bytes is refused.
  if (length != TEMPLATE_DATA_SIZE) {
    reply(SIM_ERR_INVALID_PARAMETER);
    return answer;
  }
  uint32_t userId = U32At(data);
  uint8_t finger = data[4];
  if (userId == 0) {
    reply(SIM_ERR_INVALID_USER_NO);
  } else if (finger > 2) {
    reply(SIM_ERR_INVALID_FINGER);
  } else if (!users.count(userId) && users.size() >= config.maxUsers) {
    reply(SIM_ERR_USERS_FULL);
  } else if (!(users.count(userId) && users[userId].hasTemplate[finger]) && TemplateCount() >= config.maxFingerprints) {
    reply(SIM_ERR_FINGERPRINTS_FULL);
  } else {
    SimUser& user = users[userId];
    user.id = userId;
    user.level[finger] = data[5];
    user.hasTemplate[finger] = true;
    std::memcpy(user.templates[finger].data(), data + 6, SIM_TEMPLATE_SIZE);
    // Flips the middle byte of the stored copy, so ReadTemplate returns bytes that differ from
    // those written. flipUser 0 can never match, since id 0 is refused above.
    if (userId == config.flipUser) user.templates[finger][SIM_TEMPLATE_SIZE / 2] ^= 0xFF;
    // The pattern is derived from the stored, possibly flipped, bytes, so later duplicate checks
    // see what the reader actually holds.
    user.pattern[finger] = PatternOfTemplate(user.templates[finger]);
    reply(0);
  }
  return answer;
}

// Step 0 checks the request and opens the enrolment with nextStep 1. Steps 1, 2 and 3 must follow
// in order with the same user and finger, each with a finger on the sensor, and step 3 stores the
// template. The initializer fields are active, card, user id, finger, update flag and next step.
SimAnswer SimReader::EnrollFingerStep(uint16_t code, uint32_t userId, uint8_t finger, uint8_t update, uint8_t step) {
  if (step == 0) {
    if (userId == 0) return Answer(code, Refuse(SIM_ERR_INVALID_USER_NO));
    if (finger > 2) return Answer(code, Refuse(SIM_ERR_INVALID_FINGER));
    auto it = users.find(userId);
    bool known = it != users.end();
    bool taken = known && it->second.hasTemplate[finger];
    if (taken && !update) return Answer(code, Refuse(SIM_ERR_FINGER_NOT_EMPTY));
    if (!known && users.size() >= config.maxUsers) return Answer(code, Refuse(SIM_ERR_USERS_FULL));
    // A taken finger that is being updated does not need a free template slot.
    if (!taken && TemplateCount() >= config.maxFingerprints) return Answer(code, Refuse(SIM_ERR_FINGERPRINTS_FULL));
    enrolment = {true, false, userId, finger, update, 1};
    if (!presence.fingerOn) presence.fingerPattern = 0;  // a new finger for the automatic operator
    return Answer(code, Ok());
  }
  // A step out of order, or for another user or finger, is refused but leaves the enrolment open.
  if (!enrolment.active || enrolment.card || enrolment.userId != userId || enrolment.finger != finger ||
      step != enrolment.nextStep) {
    return Answer(code, Refuse(SIM_ERR_INVALID_PARAMETER));
  }
  // Without a finger the step is refused and not advanced, so the same step can be sent again.
  if (!presence.fingerOn) return Answer(code, Refuse(SIM_ERR_NOT_CAPTURED));
  ++captures;
  if (step < 3) {
    ++enrolment.nextStep;
    return Answer(code, Ok());
  }
  // The third capture completes the template; the reader refuses a finger
  // that another user, or another finger of this user, already has.
  uint32_t pattern = presence.fingerPattern;
  for (const auto& [id, user] : users) {
    for (uint8_t f = 0; f < 3; ++f) {
      // The slot being enrolled is skipped, so updating a finger does not match its own old
      // pattern.
      if (!user.hasTemplate[f] || user.pattern[f] != pattern || (id == userId && f == finger)) continue;
      Reply r = Refuse(SIM_ERR_DUPLICATE);
      // The refusal carries the owner's id at offset 10 + 2 and the matching finger at 16.
      r.U32(12, id);
      r.U32(16, f);
      enrolment = {};
      return Answer(code, r);
    }
  }
  SimUser& user = users[userId];
  user.id = userId;
  user.hasTemplate[finger] = true;
  user.pattern[finger] = pattern;
  user.templates[finger] = MakeTemplate(pattern);
  enrolment = {};
  return Answer(code, Ok());
}

SimAnswer SimReader::EnrollCardStep(uint16_t code, uint32_t userId, uint8_t update, uint8_t step) {
  if (step == 0) {
    if (userId == 0) return Answer(code, Refuse(SIM_ERR_INVALID_USER_NO));
    auto it = users.find(userId);
    bool known = it != users.end();
    if (known && it->second.card != 0 && !update) return Answer(code, Refuse(SIM_ERR_CARD_NOT_EMPTY));
    if (!known && users.size() >= config.maxUsers) return Answer(code, Refuse(SIM_ERR_USERS_FULL));
    enrolment = {true, true, userId, 0, update, 1};
    return Answer(code, Ok());
  }
  // A card enrolment has only one step after step 0.
  if (!enrolment.active || !enrolment.card || enrolment.userId != userId || step != 1)
    return Answer(code, Refuse(SIM_ERR_INVALID_PARAMETER));
  if (!presence.cardOn) return Answer(code, Refuse(SIM_ERR_CARD_EMPTY));
  uint32_t card = presence.cardId;
  // The enrolment ends before the duplicate check, so both a duplicate and a success close it; a
  // missing card, refused above, keeps it open for another try.
  enrolment = {};
  for (const auto& [id, user] : users) {
    if (id == userId || user.card != card) continue;
    Reply r = Refuse(SIM_ERR_DUPLICATE);
    r.U32(12, id);
    return Answer(code, r);
  }
  presence.cardOn = false;  // the operator takes the card away
  // A negative autoPresencePolls is treated as 0.
  presence.pollsToCard = std::max(config.autoPresencePolls, 0);
  SimUser& user = users[userId];
  user.id = userId;
  user.card = card;
  Reply r = Ok();
  // On success the reply carries the user id at 10 and the card at 16.
  r.U32(10, userId);
  r.U32(16, card);
  return Answer(code, r);
}

// Reply layout: u32 user id at 10, u32 card at 14, template flags at 18
// (bit f = finger f, bit 10 = has a card), level bits at 20 (bit f = finger
// f's level byte is set, bit 3 = the card's).
SimAnswer SimReader::GetUserInfo(uint16_t code, uint16_t index) const {
  // The index is 1-based and counts users in the order the users container iterates; 0, or a value
  // past the last user, is refused.
  if (index < 1 || index > users.size()) return Answer(code, Refuse(SIM_ERR_INVALID_USER_NO));
  auto it = users.begin();
  std::advance(it, index - 1);
  const SimUser& user = it->second;
  uint16_t flags = 0;
  uint8_t levels = 0;
  for (int f = 0; f < 3; ++f) {
    if (user.hasTemplate[f]) flags |= static_cast<uint16_t>(1u << f);
    if (user.level[f]) levels |= static_cast<uint8_t>(1u << f);
  }
  if (user.card) flags |= 1u << 10;
  if (user.cardLevel) levels |= 1u << 3;
  Reply r = Ok();
  r.U32(10, user.id);
  r.U32(14, user.card);
  r.U16(18, flags);
  r.bytes[20] = levels;
  return Answer(code, r);
}
