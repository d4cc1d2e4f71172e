// The call into the display driver, in both conventions, and the bell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/pl_farmem.h"

// Register form: gr_init records the entry point, gr_go puts the function
// number in AH and the arguments in their registers and calls it. The
// registers the driver may change (SI, DI, DS, ES, the direction flag) are
// the caller's again afterwards; here they are values, so nothing leaks.
void gr_init(FarPtr entry);
void gr_go(int function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t si = 0,
           uint16_t di = 0, uint16_t ds = 0);

// Stack form: the entry point stays null until a driver is loaded; the
// words are stacked with the function number first.
extern FarPtr sc_driver;
void sc_call(std::initializer_list<uint16_t> words);

// The driver's image, as dr_load recorded it, so that the entry point's
// signature can be read; the entry is its first byte.
void gr_setImage(const unsigned char* image, size_t size);

// Sounds the bell.
void beep();
