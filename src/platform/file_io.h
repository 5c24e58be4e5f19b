#pragma once
// Whole transfers on a file descriptor: short reads and writes are continued
// until everything moved; false on an error or an early end of file.
#include <sys/types.h>

#include <cstddef>

bool ReadAllAt(int fd, void* data, size_t length, off_t offset);
bool WriteAllAt(int fd, const void* data, size_t length, off_t offset);
// At the descriptor's current position.
bool WriteAll(int fd, const void* data, size_t length);
