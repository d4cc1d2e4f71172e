#include "screen/gr_call.h"

#include <vector>

#include "platform/pl_keys.h"
#include "screen/dv_driver.h"

FarPtr sc_driver;

namespace {

FarPtr registerEntry;
const unsigned char* imageStart = nullptr;
size_t imageSize = 0;
DisplayDriver* chosen = nullptr; // the driver the image names, once asked
bool chosenKnown = false;

// The driver serving a call through `entry`: the one the image's signature
// names, when the entry is the loaded image's first byte.
DisplayDriver* servingAt(FarPtr entry) {
    const unsigned char* at = pl_near(entry);
    if (!at || at != imageStart) return nullptr;
    if (!chosenKnown) {
        chosen = dv_serving(imageStart, imageSize);
        chosenKnown = true;
    }
    return chosen;
}

} // namespace

void gr_setImage(const unsigned char* image, size_t size) {
    imageStart = image;
    imageSize = size;
    chosenKnown = false;
}

void gr_init(FarPtr entry) {
    registerEntry = entry;
}

void gr_go(int function, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t si, uint16_t di,
           uint16_t ds) {
    DriverRegs regs;
    regs.ax = static_cast<uint16_t>((function & 0xFF) << 8);
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    regs.si = si;
    regs.di = di;
    regs.ds = ds;
    if (DisplayDriver* d = servingAt(registerEntry)) d->callRegisters(regs);
}

void sc_call(std::initializer_list<uint16_t> words) {
    std::vector<uint16_t> stack(words);
    if (DisplayDriver* d = servingAt(sc_driver)) d->callStack(stack.data(), stack.size());
}

void beep() {
    pl_bell();
}
