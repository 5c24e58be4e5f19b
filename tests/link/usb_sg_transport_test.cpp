// The SG_IO transport as the kernel sees it: a stand-in for ioctl(SG_IO)
// records every sg_io_hdr and serves it from the simulated drive, so the real
// transport and the real USB exchanges run against the firmware's checks.
#include <fcntl.h>
#include <scsi/sg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "link/sg_scsi_transport.h"
#include "link/usb_exchange.h"
#include "usb_commands.h"
#include "protocol/reader_commands.h"
#include "reader-sim/sim_scsi_transport.h"

namespace {

constexpr uint8_t SAM_CHECK_CONDITION = 0x02;

// One SG_IO request as the kernel received it.
struct SgRequest {
  int interfaceId = 0;
  int direction = 0;
  std::vector<uint8_t> cdb;
  uint32_t transferLength = 0;
  bool hasBuffer = false;
  uint32_t timeoutMs = 0;
  uint8_t senseRoom = 0;
  bool nonBlocking = false;
  bool closeOnExec = false;
};

// Stands in for the kernel's SG_IO: hands the request to the simulated drive
// and fills in what the sg driver would (status, info, resid, sense).
class KernelStandIn {
 public:
  explicit KernelStandIn(SimUsbDrive* simulated = nullptr) : drive(simulated) {}

  SgIoFunction Function() {
    return [this](int fd, sg_io_hdr_t& request) { return Serve(fd, request); };
  }
  std::vector<SgRequest> Of(uint8_t opcode) const {
    std::vector<SgRequest> picked;
    for (const SgRequest& r : requests)
      if (r.cdb.size() > 1 && r.cdb[1] == opcode) picked.push_back(r);
    return picked;
  }

  std::vector<SgRequest> requests;
  // The call (from 1) that the drive serves but whose caller a signal
  // interrupts, as the kernel reports it: -1 with EINTR.
  size_t interruptedCall = 0;
  // Rewrites the driver's verdict after the drive answered.
  std::function<void(sg_io_hdr_t&)> verdict;

 private:
  int Serve(int fd, sg_io_hdr_t& request) {
    SgRequest seen;
    seen.interfaceId = request.interface_id;
    seen.direction = request.dxfer_direction;
    seen.cdb.assign(request.cmdp, request.cmdp + request.cmd_len);
    seen.transferLength = request.dxfer_len;
    seen.hasBuffer = request.dxferp != nullptr;
    seen.timeoutMs = request.timeout;
    seen.senseRoom = request.mx_sb_len;
    seen.nonBlocking = (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
    seen.closeOnExec = (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
    requests.push_back(seen);

    bool ok = true;
    uint32_t length = request.dxfer_len;
    if (drive && request.cmd_len == 6) {
      uint8_t cdb[6];
      std::memcpy(cdb, request.cmdp, 6);
      ScsiDirection direction = request.dxfer_direction == SG_DXFER_FROM_DEV ? ScsiDirection::In : ScsiDirection::Out;
      ok = drive->Execute(cdb, direction, static_cast<uint8_t*>(request.dxferp), length, request.timeout / 1000);
    }
    request.status = ok ? 0 : SAM_CHECK_CONDITION;
    request.masked_status = ok ? 0 : SAM_CHECK_CONDITION >> 1;
    request.host_status = 0;
    request.driver_status = 0;
    request.info = ok ? SG_INFO_OK : SG_INFO_CHECK;
    request.resid = request.dxfer_direction == SG_DXFER_FROM_DEV ? static_cast<int>(request.dxfer_len - length) : 0;
    if (!ok && request.sbp && request.mx_sb_len >= 14) {
      request.sbp[0] = 0x70;
      request.sbp[2] = 0x05;   // ILLEGAL REQUEST
      request.sbp[12] = 0x24;  // invalid field in CDB
      request.sb_len_wr = 14;
    }
    if (verdict) verdict(request);
    if (requests.size() == interruptedCall) {
      errno = EINTR;
      return -1;
    }
    return 0;
  }

  SimUsbDrive* drive;
};

// The real transport on a real descriptor (opened as the sg node would be),
// its SG_IO answered by the stand-in.
class SgTransport : public ::testing::Test {
 protected:
  SgTransport() : kernel(&drive) {
    int error = -1;
    transport = CSgScsiTransport::Open("/dev/null", &error, kernel.Function());
    EXPECT_EQ(error, 0);
  }

  SimUsbDrive drive{SimReaderConfig{.id = 1, .users = 2}};
  KernelStandIn kernel;
  std::unique_ptr<CSgScsiTransport> transport;
  PacketBuffer buffer;
};

TEST_F(SgTransport, EveryVendorBlockAsTheKernelReceivesIt) {
  ASSERT_NE(transport, nullptr);
  uint8_t record[USB_IDENTIFY_RECORD_SIZE] = {};
  ASSERT_EQ(UsbIdentify(transport.get(), record), 0);
  ASSERT_TRUE(IsReaderRecord(record));
  UsbCommands commands(*transport, buffer, UsbPolling{5, 0});
  ASSERT_EQ(commands.TestConnection(), 0);
  DeviceInfoBlock block{};
  ASSERT_EQ(commands.GetDeviceInfo(&block), RESULT_OK);
  FingerTemplate fingerTemplate{};
  ASSERT_EQ(commands.WriteTemplate(5, 0, 1, fingerTemplate), RESULT_OK);
  std::vector<uint8_t> image(IMAGE_SIZE);
  ASSERT_EQ(commands.ReadImage(image.data()), RESULT_OK);

  struct Expected {
    const char* block;
    std::vector<uint8_t> cdb;
    int direction;
    uint32_t length;
    uint32_t timeoutMs;
  };
  const Expected table[] = {
      {"identify request", {0xEF, 0x01, 0x04, 0, 0, 0}, SG_DXFER_NONE, 0, 300000},
      {"identify status", {0xEF, 0x02, 0, 0, 0, 0}, SG_DXFER_FROM_DEV, 4, 300000},
      {"identify record", {0xEF, 0x03, 0, 0, 0, 0}, SG_DXFER_FROM_DEV, 32, 300000},
      {"command packet", {0xEF, 0x11, 0, 0, 0x1A, 0}, SG_DXFER_TO_DEV, 26, 300000},
      {"command reply (connection test)", {0xEF, 0x12, 0, 0, 0, 0}, SG_DXFER_FROM_DEV, 26, 1500000},
      {"data header", {0xEF, 0x15, 0, 0, 0, 0}, SG_DXFER_FROM_DEV, 8, 15000000},
      {"data body (device information)", {0xEF, 0x14, 0, 0, 0, 0}, SG_DXFER_FROM_DEV, 26, 300000},
      {"data packet (template)", {0xEF, 0x13, 0, 0, 0x02, 0x02}, SG_DXFER_TO_DEV, 514, 300000},
      {"image", {0xEF, 0x16, 0, 0, 0, 0}, SG_DXFER_FROM_DEV, IMAGE_SIZE, 300000},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.block);
    auto seen = kernel.Of(e.cdb[1]);
    ASSERT_FALSE(seen.empty());
    const SgRequest& r = seen.front();
    EXPECT_EQ(r.interfaceId, 'S');
    EXPECT_EQ(r.cdb, e.cdb);
    EXPECT_EQ(r.direction, e.direction);
    EXPECT_EQ(r.transferLength, e.length);
    EXPECT_EQ(r.hasBuffer, e.length != 0);
    EXPECT_EQ(r.timeoutMs, e.timeoutMs);
    EXPECT_GT(r.senseRoom, 0);
    EXPECT_TRUE(r.nonBlocking);
    EXPECT_TRUE(r.closeOnExec);
  }
  // Replies of commands other than the connection test wait 300 s.
  EXPECT_EQ(kernel.Of(0x12).back().timeoutMs, 300000u);
  for (const ScsiCall& call : drive.Calls()) EXPECT_FALSE(call.refused) << "block EF " << int(call.cdb[1]);
}

// The driver's verdict on a transfer that reached the device: only a clean
// SG_INFO_OK with SCSI status 0 is a success.
TEST_F(SgTransport, SuccessNeedsInfoOkAndStatusZero) {
  struct Case {
    const char* name;
    unsigned info;
    uint8_t status;
    uint16_t hostStatus;
    uint16_t driverStatus;
    bool success;
  };
  const Case cases[] = {
      {"clean", SG_INFO_OK, 0, 0, 0, true},
      {"check condition", SG_INFO_CHECK, SAM_CHECK_CONDITION, 0, 0, false},
      {"host lost the device", SG_INFO_CHECK, 0, 0x01 /* DID_NO_CONNECT */, 0, false},
      {"host time-out", SG_INFO_CHECK, 0, 0x03 /* DID_TIME_OUT */, 0, false},
      {"driver error", SG_INFO_CHECK, 0, 0, 0x08 /* DRIVER_SENSE */, false},
      {"status without the check flag", SG_INFO_OK, 0x18 /* RESERVATION CONFLICT */, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.verdict = [&](sg_io_hdr_t& r) {
      r.info = c.info;
      r.status = c.status;
      r.host_status = c.hostStatus;
      r.driver_status = c.driverStatus;
    };
    const uint8_t cdb[6] = {0xEF, 0x12, 0, 0, 0, 0};
    uint8_t data[26];
    uint32_t length = sizeof data;
    EXPECT_EQ(transport->Execute(cdb, ScsiDirection::In, data, length, 300), c.success);
  }
}

TEST_F(SgTransport, DataInLengthIsWhatResidLeaves) {
  struct Case {
    int resid;
    uint32_t moved;
  };
  // A resid outside 0..length is the driver's nonsense and is bounded.
  for (Case c : {Case{0, 26}, Case{10, 16}, Case{26, 0}, Case{40, 0}, Case{-5, 26}}) {
    kernel.verdict = [&](sg_io_hdr_t& r) { r.resid = c.resid; };
    const uint8_t cdb[6] = {0xEF, 0x12, 0, 0, 0, 0};
    uint8_t data[26];
    uint32_t length = sizeof data;
    EXPECT_TRUE(transport->Execute(cdb, ScsiDirection::In, data, length, 300)) << c.resid;
    EXPECT_EQ(length, c.moved) << c.resid;
  }
}

// Short transfers of framed data fail the exchange; the image has no frame,
// so a short one must fail too.
TEST_F(SgTransport, ShortBodyOrImageFailsTheExchange) {
  UsbCommands commands(*transport, buffer, UsbPolling{5, 0});
  kernel.verdict = [](sg_io_hdr_t& r) {
    if (r.cmdp[1] == 0x14 || r.cmdp[1] == 0x16) r.resid = 1;
  };
  DeviceInfoBlock block{};
  EXPECT_EQ(commands.GetDeviceInfo(&block), RESULT_LINK_FAILURE);
  std::vector<uint8_t> image(IMAGE_SIZE, 0xEE);
  EXPECT_EQ(commands.ReadImage(image.data()), RESULT_LINK_FAILURE);
}

TEST_F(SgTransport, FailedIoctlFails) {
  auto broken = std::make_unique<CSgScsiTransport>(open("/dev/null", O_RDWR | O_CLOEXEC), [](int, sg_io_hdr_t&) {
    errno = EIO;
    return -1;
  });
  const uint8_t cdb[6] = {0xEF, 0x12, 0, 0, 0, 0};
  uint8_t data[26];
  uint32_t length = sizeof data;
  EXPECT_FALSE(broken->Execute(cdb, ScsiDirection::In, data, length, 300));
}

// The device already took the command when a signal interrupted the wait, so
// sending it again would hand the reader the same packet twice.
TEST_F(SgTransport, InterruptedCommandPacketIsNotSentAgain) {
  UsbCommands commands(*transport, buffer, UsbPolling{5, 0});
  kernel.interruptedCall = 1;
  EXPECT_EQ(commands.TestConnection(), RESULT_LINK_FAILURE);
  EXPECT_EQ(kernel.requests.size(), 1u);
  EXPECT_EQ(drive.Reader().CallCount(0x251), 1);
}

TEST_F(SgTransport, InterruptedDataPacketIsNotSentAgain) {
  UsbCommands commands(*transport, buffer, UsbPolling{5, 0});
  kernel.verdict = [this](sg_io_hdr_t& r) {
    if (r.cmdp[1] == 0x13) kernel.interruptedCall = kernel.requests.size();
  };
  FingerTemplate fingerTemplate{};
  EXPECT_EQ(commands.WriteTemplate(5, 0, 1, fingerTemplate), RESULT_LINK_FAILURE);
  EXPECT_EQ(kernel.Of(0x13).size(), 1u);
  EXPECT_TRUE(kernel.Of(0x15).empty());
}

// An interrupted fetch has already taken the answer off the reader; asking
// again would only read filler or a later answer.
TEST_F(SgTransport, InterruptedReplyFetchEndsTheExchange) {
  UsbCommands commands(*transport, buffer, UsbPolling{5, 0});
  kernel.interruptedCall = 2;  // the first reply fetch
  EXPECT_EQ(commands.TestConnection(), RESULT_LINK_FAILURE);
  EXPECT_EQ(kernel.Of(0x11).size(), 1u);
  EXPECT_EQ(kernel.Of(0x12).size(), 1u);
}

TEST(SgScsiTransportOpen, ReportsWhyANodeCannotBeOpened) {
  int error = 0;
  EXPECT_EQ(CSgScsiTransport::Open("/nonexistent/sg0", &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
