#pragma once
// Runs reader commands chosen by the fuzzer over whichever exchange the
// target builds, so every reply parser meets the peer's bytes.
#include "fuzz_input.h"
#include "protocol/reader_commands.h"

class FuzzReaderCommands : public CReaderCommands {
 public:
  FuzzReaderCommands(PacketBuffer& buffer, IExchange& link) : CReaderCommands(buffer), exchange(link) {}

 protected:
  IExchange* ExchangeForLinkMode() override { return &exchange; }

 private:
  IExchange& exchange;
};

// A few commands, each picked by one byte of the input. Commands with a data
// phase towards the reader are left out (their pause would slow every run);
// their receiving half is the exchange's own ReceiveDataPacket, called
// directly here.
void RunCommandMix(FuzzInput& input, IExchange& exchange, PacketBuffer& buffer);
