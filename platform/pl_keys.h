// The keyboard service of a PC BIOS: keys as the pair of scan code and
// character that a PC keyboard gives. Whoever owns the input (the terminal,
// or a test's script) installs a key source; the keyboard module reads
// through it.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string_view>

struct BiosKey {
    uint8_t scan = 0;
    uint8_t ch = 0;
    friend bool operator==(BiosKey, BiosKey) = default;
};

// What the BIOS stores for Ctrl+Break: no scan code, no character.
constexpr BiosKey BIOS_BREAK{0, 0};

class KeySource {
  public:
    virtual ~KeySource() = default;
    // Waits for the next key; false when no key can come any more.
    virtual bool read(BiosKey& key) = 0;
    // Whether a key is waiting to be read.
    virtual bool waiting() = 0;
    // The shift flags (low byte of the BIOS shift state).
    virtual uint8_t shiftFlags() { return 0; }
};

// The source keys are read from; none at start.
void pl_setKeySource(KeySource* source);
KeySource* pl_keySource();

// A key from the installed source; false without a source or when it has
// no more keys.
bool pl_readKey(BiosKey& key);
bool pl_keyWaiting();
uint8_t pl_shiftFlags();

// Keys given beforehand, for tests and tools: they are read in order, and
// reading past the last one fails.
class ScriptedKeys : public KeySource {
  public:
    ScriptedKeys() = default;
    ScriptedKeys(std::initializer_list<BiosKey> keys) : keys_(keys) {}
    void add(BiosKey key) { keys_.push_back(key); }
    // Each byte as the key that types it on a PC keyboard (letters, digits,
    // punctuation, the blank; "\r" is Enter, "\x1b" Esc, "\b" Backspace).
    void type(std::string_view text);
    bool read(BiosKey& key) override;
    bool waiting() override { return !keys_.empty(); }
    size_t left() const { return keys_.size(); }

  private:
    std::deque<BiosKey> keys_;
};

// The scan code of the key that types an ASCII character on a PC keyboard
// (US layout), 0 for characters no single key gives.
uint8_t pl_scanOfChar(unsigned char ch);

// The speaker: the bell sounds through the sounder the owner of the
// terminal installs (none: silent). Every bell is counted.
void pl_setSounder(void (*sounder)());
void pl_bell();
long pl_bellCount();
