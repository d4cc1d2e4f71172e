// The library's function-like macros (erase, move, ...) would clash with
// the driver's operations of the same names.
#define NCURSES_NOMACROS 1

#include "drivers/dv_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <string>

#include "platform/pl_signals.h"
#include "screen/ft_fonts.h"

namespace {

constexpr int ESC_DELAY_MS = 25;
// Reads that find nothing although the input says it is readable: the
// terminal has gone.
constexpr int MAX_EMPTY_READS = 100;

const char TOO_SMALL[] = "The terminal is too small for this screen:";
const char NEEDED[] = "%d columns by %d rows are needed.";

void ring() {
    ::beep();
}

} // namespace

struct TerminalDriver::State {
    ScreenGrid grid;
    SCREEN* screen = nullptr;
    locale_t locale = nullptr;
    bool unicode = false;
    bool started = false;
    bool fullScreen = false;
    bool dirty = false;
    std::deque<BiosKey> keys; // read ahead by waiting()
    std::deque<TermInput> inputs;
};

namespace {

// The terminal library works in the user's character set; the rest of the
// program keeps the C locale, so the library's calls switch to it.
class LocaleScope {
  public:
    explicit LocaleScope(locale_t l) : saved_(l ? uselocale(l) : nullptr) {}
    ~LocaleScope() {
        if (saved_) uselocale(saved_);
    }

  private:
    locale_t saved_;
};

} // namespace

TerminalDriver::TerminalDriver() : s_(new State) {}

TerminalDriver::~TerminalDriver() {
    delete s_;
}

void TerminalDriver::start(uint16_t, uint16_t, uint16_t) {
    s_->grid.reset(psc_bot, psc_rgt);
    s_->started = true;
    pl_setKeySource(this);
    pl_setSounder(ring);
    // Noted before the library starts, so that it leaves them to us.
    pl_noteSignals({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH});
}

void TerminalDriver::finish() {
    textMode();
    if (s_->screen) {
        LocaleScope scope(s_->locale);
        delscreen(s_->screen);
        s_->screen = nullptr;
    }
    if (s_->locale) {
        freelocale(s_->locale);
        s_->locale = nullptr;
    }
    if (pl_keySource() == this) pl_setKeySource(nullptr);
    pl_setSounder(nullptr);
    pl_restoreSignals();
    s_->started = false;
}

void TerminalDriver::textMode() {
    if (!s_->fullScreen) return;
    LocaleScope scope(s_->locale);
    endwin();
    s_->fullScreen = false;
}

namespace {

void paintCell(const ScreenGrid& grid, bool unicode, int line, int col) {
    GridCell cell = grid.shown(line, col);
    char32_t ch = dv_cellChar(cell);
    if (!unicode && ch >= 0x80) ch = cell.isRule() ? U'-' : U'?';
    wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, cell.reverse ? A_REVERSE : A_NORMAL, 0, nullptr);
    mvadd_wch(line, col, &cc);
}

} // namespace

void TerminalDriver::graphicsMode() {
    if (!s_->started) return;
    if (!s_->screen) {
        s_->locale = newlocale(LC_CTYPE_MASK, "", nullptr);
        if (!s_->locale) s_->locale = newlocale(LC_CTYPE_MASK, "C", nullptr);
        LocaleScope scope(s_->locale);
        s_->unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        s_->screen = newterm(nullptr, stdout, stdin);
        if (!s_->screen) return;
        set_term(s_->screen);
        cbreak();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        set_escdelay(ESC_DELAY_MS);
        curs_set(0);
    } else {
        LocaleScope scope(s_->locale);
        reset_prog_mode();
    }
    s_->fullScreen = true;
    s_->dirty = true;
    LocaleScope scope(s_->locale);
    clearok(curscr, TRUE);
}

void TerminalDriver::glyph(GlyphOp op, int row, int col, const unsigned char* bitmap, int top,
                           int bot) {
    if (s_->grid.glyph(op, row, col, bitmap, top, bot)) s_->dirty = true;
}

void TerminalDriver::erase(int r1, int c1, int r2, int c2) {
    if (s_->grid.erase(r1, c1, r2, c2)) s_->dirty = true;
}

void TerminalDriver::move(int r1, int c1, int r2, int c2, int dr, int dc) {
    if (s_->grid.move(r1, c1, r2, c2, dr, dc)) s_->dirty = true;
}

namespace {

bool fits(const ScreenGrid& grid) {
    return LINES >= grid.lines() && COLS >= grid.cols();
}

// Shows the grid, or says that the terminal is too small for it.
void show(TerminalDriver::State& s) {
    if (!s.fullScreen || !s.screen || !s.dirty) return;
    LocaleScope scope(s.locale);
    if (fits(s.grid)) {
        for (int line = 0; line < s.grid.lines(); ++line)
            for (int col = 0; col < s.grid.cols(); ++col)
                paintCell(s.grid, s.unicode, line, col);
    } else {
        erase();
        char needed[sizeof NEEDED + 16];
        std::snprintf(needed, sizeof needed, NEEDED, s.grid.cols(), s.grid.lines());
        mvaddnstr(0, 0, TOO_SMALL, COLS);
        mvaddnstr(1, 0, needed, COLS);
    }
    refresh();
    s.dirty = false;
}

// Everything is drawn afresh at the next show.
void repaintAll(TerminalDriver::State& s) {
    LocaleScope scope(s.locale);
    erase();
    clearok(curscr, TRUE);
    s.dirty = true;
}

// The terminal's new size for the library, which then also reports it as a
// key (taken by takeInput, without resizing again).
void resized(TerminalDriver::State& s) {
    LocaleScope scope(s.locale);
    winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    repaintAll(s);
}

// Takes what the terminal has sent, without waiting; false when nothing.
bool takeInput(TerminalDriver::State& s) {
    LocaleScope scope(s.locale);
    nodelay(stdscr, TRUE);
    wint_t c;
    int got = wget_wch(stdscr, &c);
    if (got == ERR) return false;
    if (got == KEY_CODE_YES && c == KEY_RESIZE) {
        repaintAll(s);
        return true;
    }
    s.inputs.push_back({got == KEY_CODE_YES, static_cast<uint32_t>(c)});
    // An Esc with a character right behind it is one key (Alt).
    if (got == OK && c == 27 && wget_wch(stdscr, &c) != ERR)
        s.inputs.push_back({false, static_cast<uint32_t>(c)});
    return true;
}

void decodeInputs(TerminalDriver::State& s) {
    while (!s.inputs.empty()) {
        TermInput in[2] = {s.inputs[0], s.inputs.size() > 1 ? s.inputs[1] : TermInput()};
        BiosKey key;
        bool valid;
        size_t used = dv_decodeKey(in, s.inputs.size() > 1 ? 2 : 1, key, valid);
        s.inputs.erase(s.inputs.begin(), s.inputs.begin() + static_cast<long>(used));
        // Keys typed while the screen cannot be seen are dropped.
        if (valid && fits(s.grid)) s.keys.push_back(key);
    }
}

// Acts on the signals noted: a resize redraws, an interrupt the program
// reads as a key becomes Ctrl+Break, the others end the program.
void takeSignals(TerminalDriver::State& s) {
    while (int sig = pl_takeSignal()) {
        if (sig == SIGWINCH)
            resized(s);
        else if (sig == SIGINT && pl_interruptAsKey())
            s.keys.push_back(BIOS_BREAK);
        else
            pl_interrupt(sig);
    }
}

} // namespace

bool TerminalDriver::read(BiosKey& key) {
    if (!s_->screen) return false;
    int emptyReads = 0;
    bool readable = false;
    for (;;) {
        takeSignals(*s_);
        bool took = false;
        while (s_->keys.empty() && takeInput(*s_)) {
            decodeInputs(*s_);
            took = true;
        }
        emptyReads = readable && !took ? emptyReads + 1 : 0;
        if (emptyReads > MAX_EMPTY_READS) pl_interrupt(SIGHUP);
        show(*s_);
        if (!s_->keys.empty()) {
            key = s_->keys.front();
            s_->keys.pop_front();
            return true;
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {pl_signalFd(), POLLIN, 0}};
        int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
        readable = n > 0 && (fds[0].revents & POLLIN);
        if (n > 0 && !readable && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            pl_interrupt(SIGHUP);
    }
}

bool TerminalDriver::waiting() {
    if (!s_->screen) return false;
    while (s_->keys.empty() && takeInput(*s_))
        decodeInputs(*s_);
    return !s_->keys.empty();
}

TerminalDriver& dv_terminal() {
    static TerminalDriver driver;
    return driver;
}

// Last: the terminal description's header defines macros of common words
// (lines, columns, ...).
#include <term.h>

bool dv_terminalUsable() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return false;
    // A screen needs a cursor that can be put anywhere.
    char* cup = tigetstr(const_cast<char*>("cup"));
    bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return addressable;
}
