#pragma once
// Command line of veyra-reader-sim.
#include <cstdint>
#include <string>
#include <vector>

#include "reader-sim/reader_model.h"

struct SimOptions {
  std::string port = "COM1";
  std::vector<SimReaderConfig> readers;  // one reader with id 1 when none is given
  uint32_t baud = 0;                     // 0: readers keep their baud code, pacing follows the host
  bool pace = false;
  int autoPolls = 3;                     // the demo operator puts a finger or card on after 3 polls
  bool verbose = false;
  bool help = false;
};

// "id=1,password=1234,users=20,firmware=1.2.3.4,threshold=3,auto=2,flipuser=7".
bool ParseReaderSpec(const std::string& text, SimReaderConfig& config, std::string& error);
bool ParseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);
// 9600 .. 115200 -> 1 .. 5; 0 for any other rate.
uint8_t BaudCode(uint32_t baud);
const char* SimUsage();
