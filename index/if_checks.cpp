#include "index/if_checks.h"

#include "index/wd_entry.h"
#include "platform/tx_text.h"
#include "screen/fi_names.h"

namespace vorlex {

namespace {

// Accepts `formed` as the field's text: 1 when it is the text as typed, 2 when
// the text had to change.
int acceptAs(std::string& text, std::string formed) {
    if (formed == text) return 1;
    text = std::move(formed);
    return 2;
}

} // namespace

int infilecheck(std::string& name) {
    if (name.empty()) return 1;
    std::string held = fi_resolve(name);
    if (search(held)) return acceptAs(name, held);
    std::string withExtension = fi_resolve(name + ".QMK");
    if (search(withExtension)) return acceptAs(name, withExtension);
    return 0;
}

int outfilecheck(std::string& name) {
    if (!goodfnam(name)) return 0;
    bool hasDot = name.find('.') != std::string::npos;
    std::string formed = fi_resolve(hasDot ? name : name + ".NDX");
    // Left out unread, its classifications would vanish from the new index.
    TextInput previous;
    if (!previous.open(formed) && !previous.absent()) return 0;
    return acceptAs(name, std::move(formed));
}

int borfilecheck(std::string& name) {
    if (name.empty()) return 1;
    std::string held = fi_resolve(name);
    return search(held) ? acceptAs(name, held) : 0;
}

int pagenumcheck(std::string& text) {
    if (text.size() >= PAGENUMSIZE) return 0;
    return wd_style(text.c_str()) != CS_BAD ? 1 : 0;
}

} // namespace vorlex
