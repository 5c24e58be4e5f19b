#pragma once
#include <cstdint>

// Milliseconds on the monotonic clock: deadlines never jump with the wall clock.
uint64_t TickMs();
void SleepMs(uint32_t ms);
