/*
 * Logs each incoming call before the base class decodes it, so even a function number that no
 * operation serves stays in `calls`.
 */
#include "screen/dv_headless.h"

#include "screen/ft_fonts.h"

void HeadlessDriver::start(uint16_t co1, uint16_t co2, uint16_t gm) {
    started_ = true;
    mode_[0] = co1;
    mode_[1] = co2;
    mode_[2] = gm;
    // The size comes from psc_bot and psc_rgt, not from the arguments.
    grid_.reset(psc_bot, psc_rgt);
}

void HeadlessDriver::callRegisters(const DriverRegs& regs) {
    Call call;
    call.regs = regs;
    calls.push_back(call);
    DisplayDriver::callRegisters(regs);
}

void HeadlessDriver::callStack(const uint16_t* words, size_t count) {
    Call call;
    call.stacked = true;
    call.words.assign(words, words + count);
    calls.push_back(call);
    DisplayDriver::callStack(words, count);
}
