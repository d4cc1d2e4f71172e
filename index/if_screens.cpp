/*
 * Drives the interactive display: if_startup registers the drivers, if_init opens the screen, and
 * if_getfiles repeats a dialog pass until names are accepted or the user quits. Each pass redraws
 * all areas through if_screen, asks its fields in the file area and puts the matching instruction
 * in the menu area. Two statics are shared: screenOpen, which makes repeated opening or closing
 * harmless, and mutedReporter, which closing unmutes. A signal goes through the same if_term as a
 * normal end.
 */
#include "index/if_screens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/dv_picture.h"
#include "drivers/dv_terminal.h"
#include "index/cd_driver.h"
#include "index/cd_report.h"
#include "index/if_checks.h"
#include "index/ms_messages.h"
#include "index/wd_entry.h"
#include "platform/pl_signals.h"
#include "screen/dr_config.h"
#include "screen/dr_sysdir.h"
#include "screen/fi_names.h"
#include "screen/ft_fonts.h"
#include "screen/me_menu.h"
#include "screen/sc_screen.h"

namespace vorlex {

Window titleArea, fileArea, wordArea, typeArea, menuArea;

namespace {

bool screenOpen = false;
Reporter* mutedReporter = nullptr;

// The widest classification name: the type area is that wide plus two.
int typeNameWidth() {
    size_t widest = 0;
    for (const char* name : ms_types)
        widest = std::max(widest, std::strlen(name));
    return static_cast<int>(widest);
}

const char* messageOf(ScreenFault fault) {
    switch (fault) {
    case ScreenFault::MemoryError:
        return ms_memoryError;
    case ScreenFault::PositionConflict:
        return ms_positionError;
    default:
        return ms_openError;
    }
}

// Before a signal ends the run: the terminal as it was, the user's
// directory.
void closeForSignal(int) {
    // The action is installed in if_startup, before any screen is open; if_term then returns at
    // once and only the directory and the output are dealt with.
    if_term();
    dr_sysdir(0);
    std::fflush(stdout);
}

// Asks one field; false when the user gave up with Esc.
bool askField(const char* instruction, const char* prompt, std::string& text, int size,
              FieldCheck check) {
    wn_clear(menuArea);
    wn_putstring(menuArea, instruction);
    return wn_getinput(fileArea, prompt, text, size, check) == 1;
}

// One pass of the dialog: the number of input names, or 0 when it ended
// by Esc or without a name.
int dialogPass(std::vector<std::string>& names, std::string& indexFile, std::string& boringFile,
               std::string& firstPage) {
    if_screen();
    wn_putstring(menuArea, ms_inputFile);
    int count = 0;
    // count ends as the index of the first empty field, which is also the number of names before
    // it. With every slot filled the loop ends by its bound, so ten slots never ask for an
    // eleventh.
    for (; count < static_cast<int>(names.size()); ++count) {
        if (count == 1) wn_putstring(menuArea, ms_inputDone);
        char prompt[32];
        std::snprintf(prompt, sizeof prompt, ms_inputPrompt, count + 1);
        if (!wn_getinput(fileArea, prompt, names[static_cast<size_t>(count)], NAMEFIELDSIZE,
                         infilecheck))
            return 0;
        if (names[static_cast<size_t>(count)].empty()) break;
    }
    if (names[0].empty()) return 0;
    // Derived only while empty: book/CHAP1.QMK gives book/CHAP1.NDX. A name already given is
    // offered as it stands.
    if (indexFile.empty()) indexFile = fi_formName(".NDX", names[0]);
    if (!askField(ms_outputFile, ms_outputPrompt, indexFile, NAMEFIELDSIZE, outfilecheck) ||
        !askField(ms_boringFile, ms_boringPrompt, boringFile, BORINGFIELDSIZE, borfilecheck) ||
        !askField(ms_pagePrompt, ms_pageNum, firstPage, PAGENUMSIZE, pagenumcheck))
        return 0;
    wn_clear(menuArea);
    return count;
}

} // namespace

void if_startup() {
    if (!dv_terminalUsable()) {
        std::puts(ms_noTerminal);
        std::fflush(stdout);
        std::exit(1);
    }
    // Static, so the driver is still there after this function returns.
    static PictureDriver picture(&dv_terminal());
    dv_register(dv_terminal());
    dv_register(picture);
    pl_setInterruptAction(closeForSignal);
    ScreenFailure failure;
    if (dr_startup(failure) != 0)
        error(failure.where, messageOf(failure.fault),
              failure.hasArgument ? failure.argument.c_str() : nullptr);
}

void if_init() {
    if (screenOpen) return;
    sc_init();
    sc_graph();
    screenOpen = true;
}

void if_term() {
    if (!screenOpen) return;
    // The reverse of if_init: back to text before the driver is ended.
    sc_text();
    sc_term();
    screenOpen = false;
    pl_setInterruptAsKey(false);
    if (mutedReporter) mutedReporter->muted = false;
    mutedReporter = nullptr;
}

void if_muteWhileOpen(Reporter& reporter) {
    reporter.muted = true;
    // Only the address is kept, so the reporter must live until if_term writes through it.
    mutedReporter = &reporter;
}

bool if_isOpen() {
    return screenOpen;
}

void if_screen() {
    // With bot 45 and a widest name of 7, the file area spans 7 to 22, the type and word areas
    // share 23 to 40, split after column 8, and the menu area takes 41 to 45.
    int rgt = psc_rgt, bot = psc_bot, l = typeNameWidth();
    sc_bot = static_cast<int16_t>(bot - 5);
    wn_open(titleArea, 0, 6, 0, rgt);
    wn_open(fileArea, 7, bot / 2, 0, rgt);
    wn_open(wordArea, bot / 2 + 1, bot - 5, l + 2, rgt);
    wn_open(typeArea, bot / 2 + 1, bot - 5, 0, l + 1);
    wn_open(menuArea, bot - 4, bot, 0, rgt);
    wn_putstring(titleArea, ms_title);
    wn_putstring(titleArea, ms_copyright());
    wn_putstring(titleArea, ms_designers());
}

int if_getfiles(std::vector<std::string>& inputFiles, int maxFiles, std::string& indexFile,
                std::string& boringFile, std::string& firstPage) {
    if (maxFiles < 1) return 0;
    // The names are edited in a copy, so quitting leaves inputFiles untouched; the other three
    // strings are edited in place. The copy outlives each pass, so a No brings the typed names
    // back.
    std::vector<std::string> names = inputFiles;
    names.resize(static_cast<size_t>(maxFiles));
    for (;;) {
        if (int count = dialogPass(names, indexFile, boringFile, firstPage)) {
            names.resize(static_cast<size_t>(count));
            inputFiles = names;
            return count;
        }
        if (if_quit()) return 0;
    }
}

int if_quit() {
    me_disp(nullptr, ms_quit);
    // Item 1 is No, so a plain Return does not quit.
    int16_t choice = 1;
    return me_list(ms_yesno, choice) == 1 && choice == 0 ? 1 : 0;
}

} // namespace vorlex
