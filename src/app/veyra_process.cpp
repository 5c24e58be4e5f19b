#include "app/veyra_process.h"

// The connection keeps a reference to the serial port declared after it:
// it is only used once everything exists.
CVeyraProcess::CVeyraProcess() : app(*this), connection(serial, packetBuffer) {}
