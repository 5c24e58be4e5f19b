/*
 * Builds the program's folders from the XDG variables, falling back to HOME and then /tmp, and
 * creates them before returning. Every directory path it returns ends with '/', so callers append
 * names directly.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/tmp";
}

std::string XdgDirectory(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  std::string base = value && *value ? value : HomeDirectory() + fallbackBelowHome;
  if (base.back() != '/') base += '/';
  return base;
}

// mkdir -p, ignoring directories that exist already.
void MakeDirectories(const std::string& path) {
  // For "/a/b/", the loop tries "/", "/a" and "/a/b", and then the final mkdir repeats the whole
  // path. Every mkdir error is ignored, so the folder may still be missing.
  for (size_t pos = 1; pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string part = path.substr(0, pos);
    if (!part.empty()) mkdir(part.c_str(), 0700);
  }
  mkdir(path.c_str(), 0700);
}

std::string Ensured(std::string directory) {
  MakeDirectories(directory);
  return directory;
}

}  // namespace

std::string ConfigDirectory() { return Ensured(XdgDirectory("XDG_CONFIG_HOME", "/.config") + "VeyraControl/"); }

std::string DataDirectory() { return Ensured(XdgDirectory("XDG_DATA_HOME", "/.local/share") + "VeyraControl/"); }

std::string PortMapDirectory() { return Ensured(ConfigDirectory() + "ports/"); }

std::string ExecutablePath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminator, so the string takes its length from n.
  if (n <= 0) return {};
  return std::string(path, static_cast<size_t>(n));
}

std::string ExecutableDirectory() {
  std::string path = ExecutablePath();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string ResolvePortName(const std::string& name) {
  // Only "COM" followed by digits alone is mapped. COM3 becomes ports/COM3 if that entry exists,
  // otherwise /dev/ttyS2. COM0 comes back unchanged.
  if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return name;
  for (size_t i = 3; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return name;
  int number = std::atoi(name.c_str() + 3);
  if (number < 1) return name;
  std::string link = PortMapDirectory() + name;
  struct stat info;
  if (lstat(link.c_str(), &info) == 0) return link;
  return "/dev/ttyS" + std::to_string(number - 1);
}
