#pragma once
// Whether a file lies on a CD or DVD: the console refuses to run from one
// (its settings and records must live on a writable disk). Other read-only
// mounts are fine.
#include <string>

// True when `path` is on an iso9660 or UDF file system. A path that cannot be
// examined counts as not optical, so an odd mount never locks the operator out.
bool IsOnOpticalMedia(const std::string& path);
