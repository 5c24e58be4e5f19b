// Every reader command against the simulated reader, over the serial link
// and the USB link alike: what goes on the wire, what comes back, and what a
// refusal leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "commands_fixture.h"
#include "reader-sim/sim_biometrics.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Aggregate initialisation zero-fills every byte after '4', so this is the fixture reader's
// password "1234" padded out to the full DEVICE_PASSWORD_SIZE.
const uint8_t PASSWORD_1234[DEVICE_PASSWORD_SIZE] = {'1', '2', '3', '4'};

// One command and what it must put on the wire: `run` issues it, `code` and `params` are what the
// reader's log must show. `name` labels failures through SCOPED_TRACE.
struct WireCase {
  const char* name;
  std::function<void(CCommunication&)> run;
  uint16_t code;
  Bytes params;
};

// Parameterised over Link by OverBothLinks, so every test here runs once over the pty serial link
// and once over the simulated USB drive (see the instantiation at the end of the file).
class Commands : public OverBothLinks {};

TEST_P(Commands, ParametersOnTheWire) {
  // The zeros in the middle and the 'z' near the end check that the password commands send every
  // byte of the array, not just the bytes up to the first zero.
  const uint8_t password[DEVICE_PASSWORD_SIZE] = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'z'};
  // Multi-byte parameters go out little-endian: user 0x01020304 becomes 04 03 02 01. The
  // SendCommandParam rows show the parameter's width depends on the code: 0x203 and 0x206 take
  // four bytes, while 0x216 and 0x10C take two. For example, 0x12345 becomes 45 23 and its top
  // byte is dropped.
  const WireCase cases[] = {
      {"TestConnection", [](CCommunication& c) { c.TestConnection(); }, 0x251, {}},
      {"EnrollFinger", [](CCommunication& c) { c.EnrollFinger(0x01020304, 1, 1, 0); }, 0x200,
       {0x04, 0x03, 0x02, 0x01, 1, 0, 1, 0}},
      {"EnrollCard", [](CCommunication& c) { c.EnrollCard(7, 1, 0); }, 0x210, {7, 0, 0, 0, 0, 1, 0}},
      {"ReadTemplate", [](CCommunication& c) { FingerTemplate t; c.ReadTemplate(0x0102, 1, &t); }, 0x206,
       {0x02, 0x01, 0, 0, 1}},
      {"WriteCard", [](CCommunication& c) { c.WriteCard(5, 0xA1B2C3D4, 1); }, 0x211,
       {5, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1, 1}},
      {"GetDeviceInfo", [](CCommunication& c) { DeviceInfoBlock b; c.GetDeviceInfo(&b); }, 0x20C, {}},
      {"SetDevicePassword", [&](CCommunication& c) { c.SetDevicePassword(password); }, 0x214,
       Bytes(password, password + DEVICE_PASSWORD_SIZE)},
      {"VerifyDevicePassword", [&](CCommunication& c) { c.VerifyDevicePassword(password); }, 0x215,
       Bytes(password, password + DEVICE_PASSWORD_SIZE)},
      {"DetectFinger", [](CCommunication& c) { c.DetectFinger(); }, 0x125, {}},
      {"DeleteUser", [](CCommunication& c) { c.DeleteUser(0x11223344); }, 0x203, {0x44, 0x33, 0x22, 0x11}},
      {"DeleteAllUsers", [](CCommunication& c) { c.DeleteAllUsers(); }, 0x204, {}},
      {"GetFirmwareVersion", [](CCommunication& c) { uint32_t v; c.GetFirmwareVersion(&v); }, 0x112, {}},
      {"DetectFingerRelease", [](CCommunication& c) { c.DetectFingerRelease(); }, 0x113, {}},
      {"DetectCard", [](CCommunication& c) { c.DetectCard(); }, 0x20F, {}},
      {"InitDevice", [](CCommunication& c) { c.InitDevice(); }, 0x217, {}},
      {"GetEnrollCounts", [](CCommunication& c) { EnrollCounts n; c.GetEnrollCounts(&n); }, 0x205, {}},
      {"GetUserInfo", [](CCommunication& c) { DeviceUserInfo i; c.GetUserInfo(3, &i); }, 0x216, {0x03, 0x00}},
      {"SetDetectThreshold", [](CCommunication& c) { c.SetDetectThreshold(4); }, 0x10C, {0x04, 0x00}},
      {"GetDetectThreshold", [](CCommunication& c) { uint8_t v; c.GetDetectThreshold(&v); }, 0x10D, {}},
      {"AdjustBrightness", [](CCommunication& c) { uint8_t v; c.AdjustBrightness(&v); }, 0x196, {}},
      {"EnterIspMode", [](CCommunication& c) { c.EnterIspMode(); }, 0x250, {}},
      {"SendCommand", [](CCommunication& c) { c.SendCommand(0x217); }, 0x217, {}},
      {"SendCommandParam 0x203", [](CCommunication& c) { c.SendCommandParam(0x203, 0x0A0B0C0D); }, 0x203,
       {0x0D, 0x0C, 0x0B, 0x0A}},
      {"SendCommandParam 0x206", [](CCommunication& c) { c.SendCommandParam(0x206, 9); }, 0x206, {9, 0, 0, 0}},
      {"SendCommandParam 0x216", [](CCommunication& c) { c.SendCommandParam(0x216, 0x12345); }, 0x216,
       {0x45, 0x23}},
      {"SendCommandParam 0x10C", [](CCommunication& c) { c.SendCommandParam(0x10C, 2); }, 0x10C, {0x02, 0x00}},
  };
  // ASSERT_EQ inside the loop ends the whole test at the first case that sends the wrong number of
  // packets; the trace names that case.
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first leaves only this case's traffic in the log. The size check then proves each
    // method sends exactly one packet.
    Reader().ClearLog();
    c.run(connection);
    ASSERT_EQ(Reader().CommandLog().size(), 1u);
    SimCommand sent = LastCommand();
    EXPECT_EQ(sent.code, c.code);
    // The device id 1 is the one the fixture passed to OpenLink, and every command must carry it.
    EXPECT_EQ(sent.deviceId, 1);
    EXPECT_EQ(sent.params, c.params);
  }
}

TEST_P(Commands, WriteTemplateAnnouncesThenSendsTheDataPacket) {
  FingerTemplate written;
  // The i*7+1 pattern (wrapping mod 256) makes a shifted, reversed or truncated copy visible in
  // the byte comparisons below.
  for (size_t i = 0; i < TEMPLATE_SIZE; ++i) written.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  // User 42, finger slot 2, level 1: the checks against the reader's record below read these
  // values back from slot 2.
  ASSERT_EQ(connection.WriteTemplate(42, 2, 1, written), RESULT_OK);

  SimCommand sent = LastCommand();
  EXPECT_EQ(sent.code, 0x207);
  // 498 = 0x01F2, sent low byte first.
  EXPECT_EQ(sent.params, (Bytes{0xF2, 0x01}));  // 498 announced
  ASSERT_EQ(sent.data.size(), 504u);             // a 514-byte packet with header and checksum
  // The data opens with the user id as four little-endian bytes, then the slot and the level. 504
  // = 6 + 498, so the announced 498 bytes follow this six-byte prefix.
  EXPECT_EQ(Bytes(sent.data.begin(), sent.data.begin() + 6), (Bytes{42, 0, 0, 0, 2, 1}));

  auto user = Reader().User(42);
  ASSERT_TRUE(user.has_value());
  EXPECT_TRUE(user->hasTemplate[2]);
  EXPECT_EQ(user->level[2], 1);
  EXPECT_EQ(std::memcmp(user->templates[2].data(), written.bytes, TEMPLATE_SIZE), 0);

  // Reading the template back through ReadTemplate proves the two commands agree on the layout,
  // not just that the simulator stored it.
  FingerTemplate readBack{};
  ASSERT_EQ(connection.ReadTemplate(42, 2, &readBack), RESULT_OK);
  EXPECT_EQ(std::memcmp(readBack.bytes, written.bytes, TEMPLATE_SIZE), 0);
}

// The block must match the simulator's bytes exactly, so the struct layout is checked as well as
// the transfer.
TEST_P(Commands, DeviceInfoRoundTrip) {
  DeviceInfoBlock block{};
  ASSERT_EQ(connection.GetDeviceInfo(&block), RESULT_OK);
  SimInfoBlock simBlock = Reader().DeviceInfo();
  EXPECT_EQ(std::memcmp(&block, simBlock.data(), DEVICE_INFO_SIZE), 0);

  // operationMode sits at offset 4 and reserved[9] at offset 19, which are the indexes checked in
  // the reader's block below.
  block.operationMode = 2;
  block.reserved[9] = 0x5C;  // the reader's own bytes travel back as they are
  ASSERT_EQ(connection.SetDeviceInfo(block), RESULT_OK);
  SimCommand sent = LastCommand();
  // Length 20 is announced little-endian. The later refusal test shows DEVICE_INFO_SIZE data bytes
  // go out for SetDeviceInfo, so this is the whole block.
  EXPECT_EQ(sent.params, (Bytes{20, 0}));
  EXPECT_EQ(sent.data, Bytes(reinterpret_cast<uint8_t*>(&block), reinterpret_cast<uint8_t*>(&block) + 20));
  EXPECT_EQ(Reader().DeviceInfo()[4], 2);
  EXPECT_EQ(Reader().DeviceInfo()[19], 0x5C);
}

TEST_P(Commands, OutputsOfSuccessfulReads) {
  FingerTemplate fingerTemplate;
  ASSERT_EQ(connection.ReadTemplate(2, 1, &fingerTemplate), RESULT_OK);
  EXPECT_EQ(std::memcmp(fingerTemplate.bytes, Reader().User(2)->templates[1].data(), TEMPLATE_SIZE), 0);

  uint32_t version = 0;
  ASSERT_EQ(connection.GetFirmwareVersion(&version), RESULT_OK);
  EXPECT_EQ(version, Reader().FirmwareVersion());

  // The counts come from the fixture's three standard users.
  EnrollCounts counts{};
  ASSERT_EQ(connection.GetEnrollCounts(&counts), RESULT_OK);
  EXPECT_EQ(counts.userCount, 3);
  EXPECT_EQ(counts.secondCount, 3);
  EXPECT_EQ(counts.fingerprintCount, 6);
  EXPECT_EQ(counts.cardCount, 3);

  // Setting before reading makes the value read back come from the reader rather than from a
  // default.
  ASSERT_EQ(connection.SetDetectThreshold(4), RESULT_OK);
  uint8_t threshold = 0;
  ASSERT_EQ(connection.GetDetectThreshold(&threshold), RESULT_OK);
  EXPECT_EQ(threshold, 4);

  // The 0xEE sentinel shows the command really wrote its output: the reader's answer is 0.
  uint8_t brightness = 0xEE;
  ASSERT_EQ(connection.AdjustBrightness(&brightness), RESULT_OK);
  EXPECT_EQ(brightness, 0);

  std::vector<uint8_t> image(IMAGE_SIZE, 0);
  ASSERT_EQ(connection.ReadImage(image.data()), RESULT_OK);
  EXPECT_EQ(image, MakeFingerImage(1, 0));
}

TEST_P(Commands, UserInfoBitsLandInTheirFields) {
  // User 9 with card 0x00C0FFEE and templates in slots 0 and 2. The reader already holds users 1
  // to 3, so this record is read at index 4.
  SimUser user = SimReader::MakeUser(9, 0x00C0FFEE, {0, 2});
  user.level = {0, 0, 1};
  user.cardLevel = 1;
  Reader().AddUser(user);  // index 4 after users 1..3

  DeviceUserInfo info;
  // Filling with 0xEE makes any byte GetUserInfo leaves unwritten fail the whole-struct memcmp
  // below.
  std::memset(&info, 0xEE, sizeof info);
  ASSERT_EQ(connection.GetUserInfo(4, &info), RESULT_OK);
  DeviceUserInfo expected{};
  expected.userId = 9;
  expected.cardId = 0x00C0FFEE;
  expected.levelBytes[2] = 1;
  // Beside the per-slot fields, two flag bits are set for this user. The plain user below, with
  // card 0 and no levels, has neither.
  expected.levelBit3 = 1;
  expected.hasTemplate[0] = 1;
  expected.hasTemplate[2] = 1;
  expected.templateBit10 = 1;
  EXPECT_EQ(std::memcmp(&info, &expected, sizeof info), 0);

  SimUser plain = SimReader::MakeUser(10, 0, {1});
  Reader().AddUser(plain);
  // `info` still holds user 9's fields, so this also checks that GetUserInfo clears the fields the
  // plain user lacks.
  ASSERT_EQ(connection.GetUserInfo(5, &info), RESULT_OK);
  DeviceUserInfo expectedPlain{};
  expectedPlain.userId = 10;
  expectedPlain.hasTemplate[1] = 1;
  EXPECT_EQ(std::memcmp(&info, &expectedPlain, sizeof info), 0);
}

TEST_P(Commands, EnrolmentReadsCardAndDuplicateFromTheLastReply) {
  // The last argument of EnrollCard and EnrollFinger is the step. EnrolledCardId is taken from the
  // reply to the final step.
  Reader().PresentCard(0x00ABCDEF);
  ASSERT_EQ(connection.EnrollCard(20, 0, 0), RESULT_OK);
  ASSERT_EQ(connection.EnrollCard(20, 0, 1), RESULT_OK);
  EXPECT_EQ(connection.EnrolledCardId(), 0x00ABCDEFu);

  // Presenting user 2's card makes the final step report a duplicate, and DuplicateUserId names
  // the owner.
  Reader().PresentCard(Reader().User(2)->card);
  ASSERT_EQ(connection.EnrollCard(21, 0, 0), RESULT_OK);
  EXPECT_EQ(connection.EnrollCard(21, 0, 1), RESULT_DUPLICATE);
  EXPECT_EQ(connection.DuplicateUserId(), 2u);

  ASSERT_EQ(connection.EnrollFinger(22, 0, 0, 0), RESULT_OK);
  // After the finger of user 3, slot 1 is placed, the last finger step is a duplicate. The reply
  // names both the user and the slot.
  Reader().PlaceFingerOf(3, 1);
  ASSERT_EQ(connection.DetectFinger(), RESULT_OK);
  ASSERT_EQ(connection.EnrollFinger(22, 0, 0, 1), RESULT_OK);
  ASSERT_EQ(connection.EnrollFinger(22, 0, 0, 2), RESULT_OK);
  EXPECT_EQ(connection.EnrollFinger(22, 0, 0, 3), RESULT_DUPLICATE);
  EXPECT_EQ(connection.DuplicateUserId(), 3u);
  EXPECT_EQ(connection.DuplicateFinger(), 1u);
}

TEST_P(Commands, PasswordAndUserCommands) {
  EXPECT_EQ(connection.VerifyDevicePassword(PASSWORD_1234), RESULT_OK);
  const uint8_t other[DEVICE_PASSWORD_SIZE] = {'9'};
  // A wrong password returns the reader's refusal code unchanged, not a generic failure.
  EXPECT_EQ(connection.VerifyDevicePassword(other), 36);
  ASSERT_EQ(connection.SetDevicePassword(other), RESULT_OK);
  EXPECT_EQ(connection.VerifyDevicePassword(other), RESULT_OK);

  ASSERT_EQ(connection.WriteCard(30, 777, 1), RESULT_OK);
  EXPECT_EQ(Reader().User(30)->card, 777u);
  EXPECT_EQ(connection.DeleteUser(30), RESULT_OK);
  // The second delete finds no user, and that refusal has its own result.
  EXPECT_EQ(connection.DeleteUser(30), RESULT_NO_SUCH_USER);
  EXPECT_EQ(connection.DeleteAllUsers(), RESULT_OK);
  EXPECT_TRUE(Reader().Users().empty());
  EXPECT_EQ(connection.InitDevice(), RESULT_OK);
  // EnterIspMode returns the reply's word as is: 0 here, and the refusal code when refused, as the
  // polling test shows.
  EXPECT_EQ(connection.EnterIspMode(), 0);
  EXPECT_TRUE(Reader().InIspMode());
}

TEST_P(Commands, PresencePollsReturnTheWordAtOffsetTen) {
  // The DetectFinger refusal returns 1 rather than a code.
  EXPECT_EQ(connection.DetectFinger(), 1);       // refused: no finger
  Reader().PlaceFinger(5);
  EXPECT_EQ(connection.DetectFinger(), RESULT_OK);
  // Release polling returns 0 while the finger is still down and nonzero once it is lifted.
  EXPECT_EQ(connection.DetectFingerRelease(), 0);
  Reader().LiftFinger();
  EXPECT_NE(connection.DetectFingerRelease(), 0);

  EXPECT_EQ(connection.DetectCard(), 1);         // result word 0, 1 at offset 10: keep waiting
  Reader().PresentCard(99);
  EXPECT_EQ(connection.DetectCard(), 0);

  // Refusals of these three commands pass the scripted error code straight through.
  RefuseNext(0x113, 55);
  EXPECT_EQ(connection.DetectFingerRelease(), 55);
  RefuseNext(0x20F, 56);
  EXPECT_EQ(connection.DetectCard(), 56);
  RefuseNext(0x250, 57);
  EXPECT_EQ(connection.EnterIspMode(), 57);
}

TEST_P(Commands, TestConnectionReturnsTheResultWordItself) {
  EXPECT_EQ(connection.TestConnection(), 0);
  RefuseNext(0x251, 97);
  // Unlike most commands, a refused connection test returns 1, not the scripted 97.
  EXPECT_EQ(connection.TestConnection(), 1);
}

// A refusal gives the code at offset 10 and leaves every output as it was.
TEST_P(Commands, RefusalGivesTheErrorCodeAndKeepsOutputs) {
  // Any value will do, as long as it differs from the 1 that a few commands return instead of the
  // code.
  constexpr uint16_t ERROR = 97;
  struct RefusalCase {
    const char* name;
    uint16_t code;
    std::function<int(CCommunication&, uint8_t*)> run;  // output into the sentinel-filled area
    size_t outputSize;
    // GetDetectThreshold and AdjustBrightness return 1 on refusal instead of the code, like
    // TestConnection.
    int expected;
  };
  const RefusalCase cases[] = {
      {"ReadTemplate", 0x206, [](CCommunication& c, uint8_t* o) {
         return c.ReadTemplate(1, 0, reinterpret_cast<FingerTemplate*>(o)); }, TEMPLATE_SIZE, ERROR},
      {"GetDeviceInfo", 0x20C, [](CCommunication& c, uint8_t* o) {
         return c.GetDeviceInfo(reinterpret_cast<DeviceInfoBlock*>(o)); }, DEVICE_INFO_SIZE, ERROR},
      {"GetFirmwareVersion", 0x112, [](CCommunication& c, uint8_t* o) {
         return c.GetFirmwareVersion(reinterpret_cast<uint32_t*>(o)); }, 4, ERROR},
      {"GetEnrollCounts", 0x205, [](CCommunication& c, uint8_t* o) {
         return c.GetEnrollCounts(reinterpret_cast<EnrollCounts*>(o)); }, sizeof(EnrollCounts), ERROR},
      {"GetUserInfo", 0x216, [](CCommunication& c, uint8_t* o) {
         return c.GetUserInfo(1, reinterpret_cast<DeviceUserInfo*>(o)); }, sizeof(DeviceUserInfo), ERROR},
      {"ReadImage", 0x20D, [](CCommunication& c, uint8_t* o) { return c.ReadImage(o); }, IMAGE_SIZE, ERROR},
      {"GetDetectThreshold", 0x10D, [](CCommunication& c, uint8_t* o) { return c.GetDetectThreshold(o); }, 1, 1},
      {"AdjustBrightness", 0x196, [](CCommunication& c, uint8_t* o) { return c.AdjustBrightness(o); }, 1, 1},
      {"WriteCard", 0x211, [](CCommunication& c, uint8_t*) { return c.WriteCard(1, 2, 0); }, 0, ERROR},
      {"EnrollFinger", 0x200, [](CCommunication& c, uint8_t*) { return c.EnrollFinger(8, 0, 0, 0); }, 0, ERROR},
      {"DetectFinger", 0x125, [](CCommunication& c, uint8_t*) { return c.DetectFinger(); }, 0, ERROR},
      {"InitDevice", 0x217, [](CCommunication& c, uint8_t*) { return c.InitDevice(); }, 0, ERROR},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EVERY_CALL refuses every packet of the code, including any retry the command might send.
    Reader().ScriptError(c.code, EVERY_CALL, ERROR);
    // One spare sentinel byte past the output catches a write just beyond it. Commands with no
    // output still get that byte checked.
    std::vector<uint8_t> output(c.outputSize + 1, 0xEE);
    EXPECT_EQ(c.run(connection, output.data()), c.expected);
    EXPECT_EQ(output, std::vector<uint8_t>(c.outputSize + 1, 0xEE));
    // Without clearing, the refusal would carry over to later cases that use the same code.
    Reader().ClearScript();
  }
}

// A refused announcement ends a write before its data packet.
TEST_P(Commands, RefusedAnnouncementSendsNoData) {
  // The reader refuses the 0x207 announcement with 135, so WriteTemplate must stop there and
  // return that code.
  RefuseNext(0x207, 135);
  FingerTemplate fingerTemplate{};
  EXPECT_EQ(connection.WriteTemplate(1, 2, 0, fingerTemplate), 135);
  EXPECT_TRUE(LastCommand().data.empty());
  // User 1's slot 2 stays empty, so nothing was stored.
  EXPECT_FALSE(Reader().User(1)->hasTemplate[2]);

  // The reader's verdict on the data packet decides the write.
  DeviceInfoBlock block{};
  // Reading the block first means the write sends the reader's own contents; the data packet alone
  // decides the outcome.
  ASSERT_EQ(connection.GetDeviceInfo(&block), RESULT_OK);
  // The 0x20B announcement is accepted, and only the answer to its data packet carries 112.
  ScriptNext(0x20B, Fault::Error(112).OnData());
  EXPECT_EQ(connection.SetDeviceInfo(block), 112);
  // The full data packet still went out before the reader's verdict.
  EXPECT_EQ(LastCommand().data.size(), DEVICE_INFO_SIZE);
}

TEST_P(Commands, UnusableLinkModeTouchesNoPort) {
  // Mode 2 is neither link. OpenLink closes the link SetUp opened and leaves none open.
  EXPECT_EQ(connection.OpenLink(2, 0, 4, 1, false), LINK_UNUSABLE);
  // The log is cleared after the failed open, so the empty-log check at the end covers only the
  // calls below.
  Reader().ClearLog();
  uint32_t version = 0xEEEEEEEE;
  EXPECT_EQ(connection.TestConnection(), RESULT_LINK_FAILURE);
  EXPECT_EQ(connection.GetFirmwareVersion(&version), RESULT_LINK_FAILURE);
  // A command that never reached the reader leaves its output untouched.
  EXPECT_EQ(version, 0xEEEEEEEEu);
  EXPECT_EQ(connection.DetectCard(), RESULT_LINK_FAILURE);
  EXPECT_FALSE(connection.SendCommand(0x217));
  EXPECT_FALSE(connection.SendCommandParam(0x203, 1));
  FingerTemplate fingerTemplate{};
  EXPECT_EQ(connection.WriteTemplate(1, 0, 0, fingerTemplate), RESULT_LINK_FAILURE);
  EXPECT_TRUE(Reader().CommandLog().empty());
}

// LinkName turns the parameter into the "Serial" or "Usb" suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Links, Commands, ::testing::Values(Link::Serial, Link::Usb), LinkName);

}  // namespace
