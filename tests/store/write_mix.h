#pragma once
// A mixed stream of every writing command of the store, numbered so that a
// writer and a checker in different processes agree on write number i, and a
// model of what the store must hold after the writes acknowledged so far.
// The write under way when a writer dies may or may not have landed; the
// check accepts either outcome, key by key, and then takes what is there.
#include <map>
#include <random>
#include <set>
#include <string>

#include "store_fixture.h"

namespace write_mix {

constexpr uint32_t USERS = 40;
constexpr uint8_t DEVICES = 12;

enum class Kind {
  UserName,
  UserPhoto,
  DeleteUser,
  PutDevice,
  DeleteDevice,
  MoveDevice,  // Set Information's move to a new id
  EnrollUser,
  Template,
  Card,
  DeleteEnroll,
  DeleteDeviceEnrolls,
  ChangeEnrollDevice,
  Count
};

struct Write {
  Kind kind;
  uint32_t user;
  uint8_t device;
  uint8_t otherDevice;
  uint8_t finger;
  uint32_t seed;
};

inline Write WriteNumber(uint32_t i) {
  std::mt19937 random(i * 2654435761u + 17);
  Write w;
  // Adds more often than deletes, so that the files keep growing.
  static const Kind weighted[] = {Kind::UserName,          Kind::UserName,
                                  Kind::UserPhoto,         Kind::UserPhoto,
                                  Kind::DeleteUser,        Kind::PutDevice,
                                  Kind::PutDevice,         Kind::DeleteDevice,
                                  Kind::MoveDevice,        Kind::EnrollUser,
                                  Kind::EnrollUser,        Kind::EnrollUser,
                                  Kind::Template,          Kind::Template,
                                  Kind::Template,          Kind::Card,
                                  Kind::DeleteEnroll,      Kind::DeleteDeviceEnrolls,
                                  Kind::ChangeEnrollDevice};
  w.kind = weighted[random() % std::size(weighted)];
  w.user = static_cast<uint32_t>(random() % USERS + 1);
  w.device = static_cast<uint8_t>(random() % DEVICES + 1);
  w.otherDevice = static_cast<uint8_t>(random() % DEVICES + 1);
  w.finger = static_cast<uint8_t>(random() % FINGER_COUNT);
  w.seed = i;
  return w;
}

// A photo starts with the number of the write that stored it.
inline ByteString PhotoOf(uint32_t seed) {
  ByteString photo(500 + (seed % 5) * 900);  // the larger ones go to overflow pages
  for (size_t k = 0; k < photo.size(); ++k) photo[k] = static_cast<uint8_t>(seed * 31 + k);
  for (size_t k = 0; k < 4; ++k) photo[k] = static_cast<uint8_t>(seed >> (8 * k));
  return photo;
}

inline std::u16string NameOf(const char* prefix, uint32_t seed) {
  return FromUtf8(prefix + std::to_string(seed));
}

// Performs write w; false when the store reported a failure.
inline bool Perform(CRecordStore& store, const Write& w) {
  switch (w.kind) {
    case Kind::UserName:
      return store.PutUserName(w.user, NameOf("u", w.seed)) == STORE_OK;
    case Kind::UserPhoto: {
      ByteString photo = PhotoOf(w.seed);
      uint8_t result = store.PutUserPhoto(w.user, photo.data(), photo.size());
      return result == STORE_OK || result == STORE_NO_RECORD;
    }
    case Kind::DeleteUser:
      store.DeleteUserRecord(w.user);  // an error also when there was none
      return true;
    case Kind::PutDevice:
      return !store.PutDevice(w.device, MakeDevice(w.device, NameOf("d", w.seed)));
    case Kind::DeleteDevice: {
      // As Device Manage deletes: its list's iteration stops on the device.
      DeviceRecord record;
      for (bool more = store.FirstDevice(record); more && record.deviceInfo.deviceId != w.device;)
        more = store.NextDevice(record);
      store.DeleteDevice(w.device);  // true also when there was none
      return true;
    }
    case Kind::MoveDevice:
      return !store.UpdateDevice(w.device, MakeDevice(w.otherDevice, NameOf("m", w.seed)));
    case Kind::EnrollUser:
      return store.AddEnrollUser(w.device, w.user) == STORE_OK;
    case Kind::Template: {
      uint8_t result =
          store.AddTemplate(w.device, w.user, w.finger, 1, PatternTemplate(static_cast<uint8_t>(w.seed)));
      return result == STORE_OK || result == STORE_NO_RECORD || result == STORE_FINGER_TAKEN;
    }
    case Kind::Card: {
      uint8_t result = store.SetEnrollCard(w.device, w.user, w.seed);
      return result == STORE_OK || result == STORE_NO_RECORD;
    }
    case Kind::DeleteEnroll:
      store.DeleteEnroll(w.device, w.user);
      return true;
    case Kind::DeleteDeviceEnrolls:
      store.DeleteDeviceEnrolls(w.device);
      return true;
    case Kind::ChangeEnrollDevice:
      store.ChangeEnrollDevice(w.device, w.otherDevice);
      return true;
    case Kind::Count:
      break;
  }
  return false;
}

// One record as the checks compare it: a short text, "" when absent.
using State = std::map<std::string, std::string>;
inline std::string UserKey(uint32_t user) { return "user " + std::to_string(user); }
inline std::string DeviceKey(uint8_t device) { return "device " + std::to_string(device); }
inline std::string EnrollKeyOf(uint8_t device, uint32_t user) {
  return "enrol " + std::to_string(device) + "/" + std::to_string(user);
}

inline std::string TemplateMark(uint32_t seed) { return "t" + std::to_string(static_cast<uint8_t>(seed)); }

// The model's records: user "name|photo seed", device "name",
// enrolment "card|finger:template ..." in order of addition.
inline void Apply(State& state, const Write& w) {
  auto get = [&](const std::string& key) { return state.count(key) ? state[key] : std::string(); };
  auto set = [&](const std::string& key, const std::string& value) {
    if (value.empty())
      state.erase(key);
    else
      state[key] = value;
  };
  switch (w.kind) {
    case Kind::UserName: {
      std::string old = get(UserKey(w.user));
      std::string photo = old.empty() ? "" : old.substr(old.find('|') + 1);
      set(UserKey(w.user), "u" + std::to_string(w.seed) + "|" + photo);
      break;
    }
    case Kind::UserPhoto: {
      std::string old = get(UserKey(w.user));
      if (!old.empty()) set(UserKey(w.user), old.substr(0, old.find('|')) + "|p" + std::to_string(w.seed));
      break;
    }
    case Kind::DeleteUser:
      set(UserKey(w.user), "");
      break;
    case Kind::PutDevice:
      set(DeviceKey(w.device), "d" + std::to_string(w.seed));
      break;
    case Kind::DeleteDevice:
      set(DeviceKey(w.device), "");
      break;
    case Kind::MoveDevice:
      set(DeviceKey(w.otherDevice), "m" + std::to_string(w.seed));
      if (w.otherDevice != w.device) set(DeviceKey(w.device), "");
      break;
    case Kind::EnrollUser:
      if (get(EnrollKeyOf(w.device, w.user)).empty()) set(EnrollKeyOf(w.device, w.user), "0|");
      break;
    case Kind::Template: {
      std::string old = get(EnrollKeyOf(w.device, w.user));
      const std::string finger = std::to_string(w.finger) + ":";
      if (!old.empty() && old.find(" " + finger) == std::string::npos)
        set(EnrollKeyOf(w.device, w.user), old + " " + finger + TemplateMark(w.seed));
      break;
    }
    case Kind::Card: {
      std::string old = get(EnrollKeyOf(w.device, w.user));
      if (!old.empty())
        set(EnrollKeyOf(w.device, w.user), std::to_string(w.seed) + old.substr(old.find('|')));
      break;
    }
    case Kind::DeleteEnroll:
      set(EnrollKeyOf(w.device, w.user), "");
      break;
    case Kind::DeleteDeviceEnrolls:
      for (uint32_t user = 1; user <= USERS; ++user) set(EnrollKeyOf(w.device, user), "");
      break;
    case Kind::ChangeEnrollDevice:
      if (w.device == w.otherDevice) break;
      for (uint32_t user = 1; user <= USERS; ++user) {
        std::string moved = get(EnrollKeyOf(w.device, user));
        if (moved.empty()) continue;
        set(EnrollKeyOf(w.otherDevice, user), moved);
        set(EnrollKeyOf(w.device, user), "");
      }
      break;
    case Kind::Count:
      break;
  }
}

// What the store holds, read through its operations, in the model's terms.
inline State Read(CRecordStore& store) {
  State state;
  for (uint32_t user = 1; user <= USERS; ++user) {
    UserRecord header;
    if (store.GetUser(user, header) != STORE_OK) continue;
    std::string photo;
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (store.GetUserPhoto(user, bytes, length) == STORE_OK) {
      ByteString read(bytes, bytes + length);
      delete[] bytes;
      photo = "?";
      if (read.size() >= 4) {
        const uint32_t seed = read[0] | read[1] << 8 | read[2] << 16 | static_cast<uint32_t>(read[3]) << 24;
        if (read == PhotoOf(seed)) photo = "p" + std::to_string(seed);
      }
    }
    state[UserKey(user)] = ToUtf8(NameFieldText(header.name)) + "|" + photo;
  }
  for (uint8_t device = 1; device <= DEVICES; ++device) {
    DeviceRecord record;
    if (store.GetDevice(device, &record) == STORE_OK)
      state[DeviceKey(device)] = ToUtf8(NameFieldText(record.name));
    for (uint32_t user = 1; user <= USERS; ++user) {
      EnrollHeader header;
      if (store.GetEnrollHeader(device, user, header) != STORE_OK) continue;
      std::string text = std::to_string(header.cardId) + "|";
      // In order of addition, as the model keeps them: by the template's seed.
      std::map<std::string, std::string> fingers;
      for (uint8_t finger = 0; finger < FINGER_COUNT; ++finger) {
        FingerTemplate read;
        if (header.fingerFlags[finger] != 1 || store.GetTemplate(device, user, finger, read) != STORE_OK)
          continue;
        fingers[std::to_string(finger)] = "t" + std::to_string(read.bytes[0]);
      }
      state[EnrollKeyOf(device, user)] = text;
      for (auto& [finger, mark] : fingers) state[EnrollKeyOf(device, user)] += " " + finger + ":" + mark;
    }
  }
  return state;
}

// The model's enrolment texts list fingers in order of addition; the store
// is read by finger number. Both are compared in finger order.
inline std::string Canonical(const std::string& value) {
  size_t bar = value.find('|');
  if (bar == std::string::npos) return value;
  std::set<std::string> fingers;
  size_t pos = bar + 1;
  while (pos < value.size()) {
    size_t start = value.find(' ', pos);
    if (start == std::string::npos) break;
    size_t end = value.find(' ', start + 1);
    fingers.insert(value.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
    pos = end == std::string::npos ? value.size() : end;
  }
  std::string text = value.substr(0, bar + 1);
  for (const std::string& f : fingers) text += " " + f;
  return text;
}

// Compares the store with the model: each record as after the acknowledged
// writes, or as after the write under way too. Returns the faults, and
// takes the store's state as the model's.
inline std::string CheckAndAdopt(State& model, const State& withUnderWay, const State& actual) {
  std::set<std::string> keys;
  for (const auto& entry : model) keys.insert(entry.first);
  for (const auto& entry : withUnderWay) keys.insert(entry.first);
  for (const auto& entry : actual) keys.insert(entry.first);
  std::string faults;
  auto value = [](const State& state, const std::string& key) {
    auto found = state.find(key);
    return found == state.end() ? std::string() : Canonical(found->second);
  };
  for (const std::string& key : keys) {
    const std::string now = value(actual, key);
    if (now != value(model, key) && now != value(withUnderWay, key))
      faults += key + ": store has '" + now + "', acknowledged '" + value(model, key) + "'\n";
  }
  model = actual;
  return faults;
}

}  // namespace write_mix
