#pragma once
// Where the console keeps its files on Linux, and how COMn names reach a tty.
#include <string>

// Directories end with '/' and are created when missing (mode 0700).
std::string ConfigDirectory();   // $XDG_CONFIG_HOME/VeyraControl/ (default ~/.config/...)
std::string DataDirectory();     // $XDG_DATA_HOME/VeyraControl/ (default ~/.local/share/...)
std::string PortMapDirectory();  // ConfigDirectory() + "ports/"

std::string ExecutablePath();       // the running program, from /proc/self/exe
std::string ExecutableDirectory();  // its directory, ending with '/'

// "COM3" -> the symlink ports/COM3 when it exists, otherwise /dev/ttyS2.
// Names that are not COMn are returned unchanged.
std::string ResolvePortName(const std::string& name);
