// Counter variables: short marks in the counter font (a counter letter with
// an optional number, a setting, a label definition or reference, a "?")
// that the numberer numbers, resolves or removes. This module knows the
// grammar and what each kind does in either pass; a document pass shows it
// the document's characters through `VarText` and applies the edits.
#pragma once

#include <functional>
#include <string>

namespace tallix {

enum CounterVarKind {
    CV_STEP = 0,     // E, E12
    CV_REF = 1,      // e12
    CV_SET = 2,      // E=4
    CV_LABELREF = 3, // <label, <label=2.3
    CV_LABELDEF = 4, // >label=E
    CV_MARK = 5,     // ?
};

// Number texts and labels longer than this belong to their variable whole;
// only their first MAXVARTEXT characters are used.
constexpr std::size_t MAXVARTEXT = 99;

// Positions in a document's text as a document pass presents it. A position
// is opaque to this module: it only reads characters and moves on.
class VarText {
  public:
    virtual ~VarText() = default;
    // The character at `pos`, or 0 where there is none (the end, or an
    // element that is not a character).
    virtual int charAt(long pos) const = 0;
    // The position after the character at `pos`.
    virtual long skip(long pos) const = 0;
    // The font at `pos`.
    virtual int fontAt(long pos) const = 0;
};

struct CounterVar;
struct VarEdit;

// A document text that can also be changed (the run of a paragraph, a row).
class VarEditText : public VarText {
  public:
    // Removes the text from `from` up to `to`.
    virtual void remove(long from, long to) = 0;
    // Inserts one character in a font at `pos`; returns the position after it.
    virtual long insertChar(long pos, int ch, int font) = 0;
    // The font of the characters an edit inserts for a variable (all but a
    // "?" or an "="): `insertedFont` unless the format has its own rule.
    virtual int insertionFont(const CounterVar& var, const VarEdit& edit) const;
};

struct CounterVar {
    CounterVarKind kind = CV_MARK;
    long start = 0;       // its first character (the one in the counter font)
    long afterFirst = 0;  // the position after the first character
    long eqPos = -1;      // the "=" after a label (CV_LABELREF), else -1
    long afterEq = -1;    // the position after the "=" (CV_SET, CV_LABELREF, CV_LABELDEF), else -1
    long end = 0;         // one past its last character
    char letter = 0;      // the counter letter, upper-case (none for labels and marks)
    bool eqAfter = false; // an "=" follows the variable (directly, or after marks)
    std::string numberText;
    std::string label;
};

// Recognises the variable that begins at `start`. Returns null, or the
// message of the syntax error ("Letter expected", "= expected",
// "Number expected", "Unexpected character").
const char* recogniseVar(const VarText& text, long start, CounterVar& var);

// Pass 1: what the variable does to the counters and tables. Returns null,
// or "Redefinition of counter".
const char* collectVar(const CounterVar& var);

// How the text of a variable changes in pass 2.
enum class EditFrom {
    None,       // the variable stays as it is
    Start,      // the whole variable is replaced
    AfterFirst, // everything after the letter (the number text)
    AtEq,       // the "=" and the number text after it
    AfterEq,    // everything after the "="
    End,        // nothing is removed; the text goes after the variable
};

struct VarEdit {
    EditFrom from = EditFrom::None;
    bool insertEq = false;   // an "=" in the counter font goes before the text
    std::string text;        // "?" in the counter font, the rest in the text font
    bool unresolved = false; // a reference whose number is not known
};

// Pass 2: advances the counters exactly as collectVar did and tells how the
// variable's text changes.
VarEdit renumberVar(const CounterVar& var);

// The position where an edit's removal begins (the variable's end when it
// removes nothing).
long editStart(const CounterVar& var, EditFrom from);

// Applies an edit to a text: removes the part from the edit's start to the
// variable's end and inserts the new characters, "?" in `counterFont` and
// the rest in `textFont`. Leaves `var.end` after the new text, where the
// scan goes on.
void rewriteVar(VarEditText& text, CounterVar& var, const VarEdit& edit, int textFont);

// The font that inserted characters take for a variable in a run: the font
// after its first character, or after its "=" for a label reference with
// one; font 1 where that is the counter font.
int insertedFont(const VarEditText& text, const CounterVar& var);

// The counters and tables through one variable, as a document pass calls it:
// pass 1 collects (and ends the run on a redefinition, with `where` as its
// location), pass 2 renumbers and rewrites.
void applyVar(int pass, VarEditText& text, CounterVar& var,
              const std::function<std::string()>& where);

} // namespace tallix
