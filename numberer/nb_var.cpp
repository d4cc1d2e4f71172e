#include "numberer/nb_var.h"

#include "numberer/nb_build.h"
#include "numberer/nb_counter.h"
#include "numberer/nb_error.h"
#include "numberer/nb_run.h"
#include "numberer/nb_table.h"
#include "numberer/nb_warn.h"

namespace tallix {

namespace {

void keep(std::string& into, int ch) {
    if (into.size() < MAXVARTEXT) into += static_cast<char>(ch);
}

// Whether the separator at `pos` joins the alphanumeric after it to the
// number text. One outside the counter font does not join a counter-font
// character: that begins the next variable, as it did when the number text
// before the separator was still empty and has since been written.
bool joinsNext(const VarText& text, long pos) {
    long next = text.skip(pos);
    if (!isAlnum(text.charAt(next))) return false;
    return text.fontAt(pos) == counterFont || text.fontAt(next) != counterFont;
}

// One or more alphanumerics, then groups of a separator and alphanumerics;
// a separator not followed by an alphanumeric ends the number text.
long readNumberText(const VarText& text, long pos, std::string& number) {
    number.clear();
    for (;;) {
        int ch = text.charAt(pos);
        if (isAlnum(ch)) {
            keep(number, ch);
            pos = text.skip(pos);
        } else if (!number.empty() && isNumberSeparator(ch) && ch != 0 && joinsNext(text, pos)) {
            keep(number, ch);
            pos = text.skip(pos);
        } else {
            return pos;
        }
    }
}

// Whether an "=" follows `pos`, directly or after marks that pass 2 removes.
bool eqFollows(const VarText& text, long pos) {
    while (text.charAt(pos) == '?' && text.fontAt(pos) == counterFont)
        pos = text.skip(pos);
    return text.charAt(pos) == '=';
}

long readLabel(const VarText& text, long pos, std::string& label) {
    label.clear();
    bool any = false;
    while (isLetter(text.charAt(pos))) {
        keep(label, text.charAt(pos));
        any = true;
        pos = text.skip(pos);
    }
    return any ? pos : -1;
}

} // namespace

const char* recogniseVar(const VarText& text, long start, CounterVar& var) {
    var = CounterVar();
    var.start = start;
    int first = text.charAt(start);
    long pos = text.skip(start);
    var.afterFirst = pos;
    if (first == '?') {
        var.kind = CV_MARK;
    } else if (first == '<') {
        var.kind = CV_LABELREF;
        pos = readLabel(text, pos, var.label);
        if (pos < 0) return "Letter expected";
        if (text.charAt(pos) == '=') {
            var.eqPos = pos;
            var.afterEq = text.skip(pos);
            pos = readNumberText(text, var.afterEq, var.numberText);
            if (var.numberText.empty()) return "Number expected";
        }
    } else if (first == '>') {
        var.kind = CV_LABELDEF;
        pos = readLabel(text, pos, var.label);
        if (pos < 0) return "Letter expected";
        if (text.charAt(pos) != '=') return "= expected";
        var.eqPos = pos;
        var.afterEq = text.skip(pos);
        int letter = text.charAt(var.afterEq);
        if (!isLetter(letter)) return "Letter expected";
        var.letter = toUpper(letter);
        pos = text.skip(var.afterEq);
    } else if (isLower(first)) {
        var.kind = CV_REF;
        var.letter = toUpper(first);
        pos = readNumberText(text, pos, var.numberText);
    } else if (isUpper(first)) {
        var.letter = static_cast<char>(first);
        if (text.charAt(pos) == '=') {
            var.kind = CV_SET;
            var.eqPos = pos;
            var.afterEq = text.skip(pos);
            pos = readNumberText(text, var.afterEq, var.numberText);
            if (var.numberText.empty()) return "Number expected";
        } else {
            var.kind = CV_STEP;
            pos = readNumberText(text, pos, var.numberText);
        }
    } else {
        return "Unexpected character";
    }
    var.end = pos;
    var.eqAfter = eqFollows(text, pos);
    return nullptr;
}

namespace {

// A counter of depth 0 or less writes its own current number as empty.
bool elidesOwnLevel(const Counter& c) {
    return c.depth <= 0;
}

// The old number that a numbered variable carries in `oldCounters`.
bool advanceOld(const CounterVar& var) {
    Counter& old = oldCounters[var.letter];
    if (!var.numberText.empty()) {
        old.setFromText(var.numberText);
        return true;
    }
    // A counter whose own level is never written carries no number text on
    // later runs either; its old counter follows the document's structure.
    if (build().stepsOldWithoutNumber || elidesOwnLevel(counters[var.letter])) {
        old.step();
        return true;
    }
    return false;
}

void applySetting(const CounterVar& var) {
    counters[var.letter].setFromText(var.numberText);
    oldCounters[var.letter].setFromText(var.numberText);
    // Also for P: pages numbered again would give the counters under P the
    // old numbers of earlier pages.
    remapRestart(var.letter);
}

} // namespace

const char* collectVar(const CounterVar& var) {
    switch (var.kind) {
    case CV_LABELDEF:
        refDefine(var.label, var.letter, counters[var.letter].numbers());
        break;
    case CV_STEP:
        if (var.letter == 'P') break;
        counters[var.letter].step();
        if (!advanceOld(var)) break;
        {
            const Counter& old = oldCounters[var.letter];
            const Counter& fresh = counters[var.letter];
            if (remapInsertStep(var.letter, old.value, old.outerNumbers(), fresh.value,
                                fresh.outerNumbers()))
                return "Redefinition of counter";
        }
        break;
    case CV_SET:
        applySetting(var);
        break;
    case CV_REF:
    case CV_LABELREF:
    case CV_MARK:
        break;
    }
    return nullptr;
}

namespace {

// The replacement text of a numbered or counting variable (with its leading
// separator), and whether the variable resolved.
std::string replacementOf(const CounterVar& var, bool& resolved) {
    resolved = true;
    switch (var.kind) {
    case CV_REF: {
        if (var.letter == 'P') return "";
        NumList old = parseOldNumber(oldCounters[var.letter], var.numberText);
        NumList fresh = remapLookup(var.letter, old);
        if (fresh.empty()) {
            resolved = false;
            return "";
        }
        const Counter& c = counters[var.letter];
        return formatNumber(c, fresh, c.depth);
    }
    case CV_STEP: {
        if (var.letter == 'P') return "";
        counters[var.letter].step();
        advanceOld(var);
        if (isTocCounter(var.letter)) tocHit = true;
        return currentNumber(counters[var.letter]);
    }
    case CV_SET:
        applySetting(var);
        if (var.letter != 'P' && isTocCounter(var.letter)) tocHit = true;
        return currentNumber(counters[var.letter]);
    case CV_LABELREF: {
        const RefInfo* ref = refLookup(var.label);
        if (!ref || !isUpper(static_cast<unsigned char>(ref->letter))) {
            resolved = false;
            return "";
        }
        const Counter& c = counters[ref->letter];
        return formatNumber(c, ref->number, c.depth);
    }
    case CV_LABELDEF:
    case CV_MARK:
        break;
    }
    return "";
}

// The innermost level of a number alone, as a number text.
std::string ownLevel(const Counter& c, int16_t v) {
    return formatValue(c.style, c.separator, v).substr(1);
}

// A step or a resolved label reference whose number is left out would meet
// the "=" that follows it (once the marks between are gone) and read as a
// setting, or as a reference lacking its number, on the next run. It keeps
// a number text instead: its innermost level (for a step, the old number
// that later runs read; for P, the page, which P ignores).
bool keepsNumberBeforeEq(const CounterVar& var, bool resolved, VarEdit& edit) {
    if (!var.eqAfter || !resolved || !edit.text.empty()) return false;
    if (var.kind == CV_STEP) {
        const Counter& c = counters[var.letter];
        edit.text = ownLevel(c, c.value);
        edit.from = EditFrom::AfterFirst;
        return true;
    }
    if (var.kind == CV_LABELREF) {
        const RefInfo* ref = refLookup(var.label);
        edit.text = ownLevel(counters[ref->letter], ref->number.head());
        edit.from = var.eqPos >= 0 ? EditFrom::AfterEq : EditFrom::End;
        edit.insertEq = var.eqPos < 0;
        return true;
    }
    return false;
}

} // namespace

VarEdit renumberVar(const CounterVar& var) {
    bool resolved = true;
    std::string replacement = replacementOf(var, resolved);
    VarEdit edit;
    edit.unresolved = !resolved;
    // An unresolved reference keeps its old number text and gains a "?",
    // which the next run removes before it tries again.
    edit.text =
        resolved ? (replacement.empty() ? "" : replacement.substr(1)) : var.numberText + "?";
    if (settings.removeVars || var.kind == CV_MARK) {
        edit.from = EditFrom::Start;
        return edit;
    }
    if (keepsNumberBeforeEq(var, resolved, edit)) return edit;
    switch (var.kind) {
    case CV_STEP:
    case CV_REF:
        edit.from = EditFrom::AfterFirst;
        break;
    case CV_LABELREF:
        if (var.eqPos >= 0) {
            edit.from = resolved && edit.text.empty() ? EditFrom::AtEq : EditFrom::AfterEq;
        } else if (!resolved) {
            edit.from = EditFrom::End;
        } else if (!edit.text.empty()) {
            edit.from = EditFrom::End;
            edit.insertEq = true;
        }
        break;
    case CV_SET:
    case CV_LABELDEF:
    case CV_MARK:
        break;
    }
    return edit;
}

long editStart(const CounterVar& var, EditFrom from) {
    switch (from) {
    case EditFrom::None:
    case EditFrom::End:
        return var.end;
    case EditFrom::Start:
        return var.start;
    case EditFrom::AfterFirst:
        return var.afterFirst;
    case EditFrom::AtEq:
        return var.eqPos;
    case EditFrom::AfterEq:
        return var.afterEq;
    }
    return var.end;
}

void rewriteVar(VarEditText& text, CounterVar& var, const VarEdit& edit, int textFont) {
    if (edit.from == EditFrom::None) return;
    long pos = editStart(var, edit.from);
    if (pos < var.end) text.remove(pos, var.end);
    if (edit.insertEq) pos = text.insertChar(pos, '=', counterFont);
    for (char ch : edit.text)
        pos = text.insertChar(pos, static_cast<unsigned char>(ch),
                              ch == '?' ? counterFont : textFont);
    var.end = pos;
}

int insertedFont(const VarEditText& text, const CounterVar& var) {
    long pos = var.kind == CV_LABELREF && var.eqPos >= 0 ? var.afterEq : var.afterFirst;
    int font = text.fontAt(pos);
    return font == counterFont ? 1 : font;
}

namespace {

// A reference as the document writes it: "<label", or the counter's letter
// in lower case and the number ("e12").
std::string referenceText(const CounterVar& var) {
    if (var.kind == CV_LABELREF) return "<" + var.label;
    return std::string(1, char(var.letter - 'A' + 'a')) + var.numberText;
}

} // namespace

int VarEditText::insertionFont(const CounterVar& var, const VarEdit&) const {
    return insertedFont(*this, var);
}

void applyVar(int pass, VarEditText& text, CounterVar& var,
              const std::function<std::string()>& where) {
    if (pass == 1) {
        if (const char* fault = collectVar(var)) error(fault, where());
        return;
    }
    VarEdit edit = renumberVar(var);
    if (edit.unresolved) noteUnresolved(referenceText(var), where());
    rewriteVar(text, var, edit, text.insertionFont(var, edit));
}

} // namespace tallix
