// The hooks a menu calls around its help key: the help text display and
// the redrawing of the caller's screen afterwards. This program shows no
// help, so both do nothing.
#pragma once

void he_lp(const char* text);
void ed_refresh();
