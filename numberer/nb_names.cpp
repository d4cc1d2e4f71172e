/*
 * Turns the document words and settings into the full set of file names for a run, then looks for
 * two names that mean one file. nameFiles must run after the options are parsed, and findCollision
 * works on its result before anything is written. Comparison goes by file identity and not by
 * spelling.
 */
#include "numberer/nb_names.h"

#include <map>

#include "numberer/nb_run.h"
#include "platform/pl_files.h"
#include "screen/fi_names.h"

namespace tallix {

RunFiles nameFiles(const std::vector<std::string>& words) {
    RunFiles files;
    for (const std::string& word : words) {
        // The second argument fills in what the first lacks. CH1 becomes CH1.QMK, and the backup
        // name then takes its extension from ".OLD" and the rest from CH1.QMK, giving CH1.OLD.
        std::string doc = fi_formName(word, ".QMK");
        files.documents.push_back(doc);
        files.outputs.push_back(fi_formName(settings.removeVars ? ".NEW" : ".OLD", doc));
    }
    // The words must hold at least one document, since front on an empty vector is undefined.
    const std::string& first = files.documents.front();
    files.refFile = settings.refFileName.empty() ? fi_formName(".NUM", first)
                                                 : fi_formName(settings.refFileName, ".NUM");
    if (!settings.tocCounters.empty()) files.tocFile = fi_formName(".TBL", first);
    files.styleFile = fi_resolve(settings.styleFileName);
    return files;
}

const char* findCollision(const RunFiles& files, std::string& later) {
    enum Role { DOCUMENT, OUTPUT, OTHER };
    struct Seen {
        Role role;
        std::size_t index;
    };
    std::map<std::string, Seen> seen;
    auto check = [&](const std::string& name, Role role, std::size_t index) -> const char* {
        // emplace leaves an existing entry alone, so on a clash the iterator gives the earlier use
        // of the file.
        auto [it, fresh] = seen.emplace(pl_fileIdentity(name), Seen{role, index});
        if (fresh) return nullptr;
        later = name;
        const Seen& earlier = it->second;
        if (role == DOCUMENT && earlier.role == DOCUMENT) return "Document named twice";
        // The index separates a document's own backup from another's: X.OLD alone is its own
        // backup, while A followed by A.OLD is a file used twice.
        if (role == OUTPUT && earlier.role == DOCUMENT && earlier.index == index)
            return "Document would be its own backup";
        return "File used twice";
    };
    for (std::size_t i = 0; i < files.documents.size(); ++i) {
        if (const char* fault = check(files.documents[i], DOCUMENT, i)) return fault;
        if (const char* fault = check(files.outputs[i], OUTPUT, i)) return fault;
    }
    if (const char* fault = check(files.refFile, OTHER, 0)) return fault;
    if (!files.tocFile.empty())
        if (const char* fault = check(files.tocFile, OTHER, 0)) return fault;
    // Written or moved by the run, the style file would be lost to the next
    // one. A style file that is not there is reported as such when it is read.
    if (pl_isFile(files.styleFile))
        if (const char* fault = check(files.styleFile, OTHER, 0)) return fault;
    return nullptr;
}

} // namespace tallix
