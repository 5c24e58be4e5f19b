#pragma once
// The system calls through which every change to a record file or its undo
// journal reaches the disk. The store never calls them directly, so a test
// can stand between the store and the disk: fail writes as a full disk does,
// or drop what was not yet flushed as a power cut does.
#include <sys/types.h>

#include <cstddef>

struct StoreFileCalls {
  ssize_t (*write)(int fd, const void* data, size_t length);
  ssize_t (*pwrite)(int fd, const void* data, size_t length, off_t offset);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
};

// The calls in force; the system's own until a test replaces them.
StoreFileCalls& StoreFileIo();
const StoreFileCalls& SystemFileCalls();

// Whole transfers through StoreFileIo(); false on an error (errno set).
bool StoreWriteAll(int fd, const void* data, size_t length);
bool StoreWriteAllAt(int fd, const void* data, size_t length, off_t offset);
