#pragma once
// A private home (port map, settings, record files, lock) for veyractl runs,
// simulated readers on COM1, and the record store read between runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/veyractl_runner.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "reader-sim/reader_sim.h"
#include "store/record_store.h"
#include "support/temp_home.h"

class VeyractlTest : public testing::Test {
 protected:
  VeyractlTest() { std::filesystem::create_directories(Scratch()); }

  // veyractl's captured output lives here, apart from its own files.
  std::string Scratch() const { return home.Root() + "/scratch"; }

  VeyractlRun Run(const std::vector<std::string>& args) { return RunVeyractl(args, Scratch()); }

  // Runs and parses stdout as the one JSON document it must be.
  nlohmann::json RunJson(const std::vector<std::string>& args, int expectedExit = 0) {
    VeyractlRun run = Run(args);
    EXPECT_EQ(run.exitCode, expectedExit) << run.err;
    nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << run.out;
    return document;
  }

  void StartBus(std::initializer_list<SimReaderConfig> readers) {
    bus = std::make_unique<PtyBus>("COM1");
    ASSERT_TRUE(bus->Ok());
    for (const SimReaderConfig& config : readers) bus->AddReader(config);
    ASSERT_TRUE(bus->Start());
  }
  SimReader& Reader(size_t index) { return *bus->Readers().at(index); }

  static SimReaderConfig ReaderWith(uint8_t id, const std::string& password, int users = 0) {
    SimReaderConfig config;
    config.id = id;
    config.password = password;
    config.users = users;
    return config;
  }

  // Registers through veyractl itself, as a script would.
  void Add(const std::string& name, int id, const std::string& password = "",
           const std::string& baud = "115200") {
    std::vector<std::string> args = {"add",    "--name", name,     "--id", std::to_string(id),
                                     "--port", "COM1",   "--baud", baud};
    if (!password.empty()) args.insert(args.end(), {"--password", password});
    VeyractlRun run = Run(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }

  // Runs with Ctrl-C pressed as `reader` takes its `nth` packet of `code`.
  VeyractlRun RunInterruptedAt(SimReader& reader, uint16_t code, int nth,
                               const std::vector<std::string>& args) {
    std::atomic<VeyractlProcess*> child{nullptr};
    std::atomic<int> seen{0};
    reader.SetCommandHook([&](const SimCommand& command) {
      if (command.code != code || ++seen != nth) return;
      if (VeyractlProcess* process = child.load()) process->Signal(SIGINT);
    });
    VeyractlProcess process(args, Scratch());
    child = &process;
    VeyractlRun run = process.Wait();
    reader.SetCommandHook(nullptr);
    return run;
  }

  // The store is opened only between runs: the files have no guard against
  // two processes at once (that is what the lock is for).
  void WithStore(const std::function<void(CRecordStore&)>& work) {
    CRecordStore store;
    ASSERT_EQ(store.Open(FromUtf8(DataDirectory())), 0);
    work(store);
  }

  ScopedTempHome home;
  std::unique_ptr<PtyBus> bus;  // after the home: its link goes first
};
