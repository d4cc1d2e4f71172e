/*
 * Gives both hooks empty bodies, so calling them changes nothing.
 */
#include "screen/he_help.h"

void he_lp(const char*) {}

void ed_refresh() {}
