/*
 * Gives the app this process and the connection its port and packet buffer.
 */
#include "app/veyra_process.h"

CVeyraProcess::CVeyraProcess() : app(*this), connection(serial, packetBuffer) {}
