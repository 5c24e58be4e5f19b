/*
 * Hands out the VEYRA_VERSION macro's text as a C string.
 */
#include "platform/product_version.h"

const char* ProductVersion() { return VEYRA_VERSION; }
