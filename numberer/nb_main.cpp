/*
 * Drives a numbering run that reads the documents twice: pass 1 gathers labels and changes no
 * document, pass 2 rewrites the text. The steps communicate through shared state, namely the
 * settings, two counter tables, the label table and the current position, so it is cleared first
 * and the order of the steps matters. Output goes through Replacement objects that take effect at
 * commit, so a fault before that leaves the target as it was.
 */
#include "numberer/nb_main.h"

#include <cstdio>
#include <new>

#include "numberer/nb_args.h"
#include "numberer/nb_build.h"
#include "numberer/nb_counter.h"
#include "numberer/nb_error.h"
#include "numberer/nb_reffile.h"
#include "numberer/nb_run.h"
#include "numberer/nb_style.h"
#include "numberer/nb_table.h"
#include "numberer/nb_warn.h"
#include "platform/pl_files.h"
#include "platform/pl_memory.h"
#include "platform/pl_replace.h"
#include "platform/tx_text.h"

namespace tallix {

namespace {

// The prefix of the temporary files of the run's replacements.
constexpr const char* TEMPORARY = ".tallix-";

void memoryExhausted() {
    // Removed first, so that an allocation made while reporting fails plainly instead of entering
    // this handler again.
    std::set_new_handler(nullptr);
    outOfMemory("operator new");
}

void openInput(TextInput& in, const std::string& name) {
    if (pl_isDirectory(name) || !in.open(name)) error("Can't open file", name);
}

// Both passes start alike, so that they advance the counters identically.
void startPass() {
    // These are globals that pass 1 leaves changed; without setting them again, pass 2 would start
    // from where pass 1 ended.
    firstPgstart = true;
    counterFont = NOFONT;
    tocHit = false;
    remapResetGenerations();
}

// A read that failed part-way looks like the end of the document: the pass
// must not go on as if the document were complete.
void checkRead(const TextInput& in, const std::string& name) {
    if (in.failed()) error("Error reading file", name);
}

void startDocument(const std::string& name) {
    curFile = name;
    curPage = 1;
    curLine = 1;
}

} // namespace

void runClear() {
    runStateClear();
    tablesClear();
    counters.clear();
    oldCounters.clear();
}

RunFiles prepareRun(int argc, const char* const* argv) {
    std::vector<std::string> args = expandArguments(argc, argv);
    std::vector<std::string> words;
    // The words must be parsed before names are formed, because nameFiles consults the settings
    // that the options fill in.
    if (!parseArguments(args, words)) usage();
    RunFiles files = nameFiles(words);
    std::string later;
    if (const char* fault = findCollision(files, later)) error(fault, later);
    return files;
}

void readRunInputs(const RunFiles& files) {
    // Both tables start from the same styles, but they are separate objects and advance separately
    // afterwards.
    readStyles(oldCounters, files.styleFile);
    readStyles(counters, files.styleFile);
    readRefFile(files.refFile);
}

void collectPass(const RunFiles& files) {
    startPass();
    for (const std::string& name : files.documents) {
        startDocument(name);
        TextInput in;
        openInput(in, name);
        // Pass 1 gets no output and no table of contents, so a document pass must not write while
        // pass is 1.
        build().documentPass(1, DocumentIO{name.c_str(), &in, nullptr, nullptr});
        checkRead(in, name);
        stepPage();
    }
}

void writeReferenceFile(const RunFiles& files) {
    // Without labels an existing reference file is left alone and no new one is made.
    if (refEmpty()) return;
    Replacement out;
    if (!out.create(files.refFile, tx_lineEnd(files.documents.front()), files.refFile, TEMPORARY))
        error("Can't open file", files.refFile);
    writeRefs(out.text());
    if (!out.commit()) error("Error writing file", files.refFile);
}

namespace {

void renumberDocument(std::size_t i, const RunFiles& files, TextOutput* toc) {
    const std::string& name = files.documents[i];
    const std::string& backup = files.outputs[i];
    // A directory where the backup or copy must go is found before
    // anything of this document is written.
    if (pl_isDirectory(backup)) error("Can't open file", backup);
    startDocument(name);
    TextInput in;
    openInput(in, name);
    // With removeVars the result goes to the copy and the document stays; otherwise the document
    // itself is replaced and its old text goes to the backup.
    const std::string& target = settings.removeVars ? backup : name;
    Replacement out;
    if (!out.create(target, tx_lineEnd(name), name, TEMPORARY)) error("Can't open file", target);
    build().documentPass(2, DocumentIO{name.c_str(), &in, &out.text(), toc});
    checkRead(in, name);
    stepPage();
    // The input is closed before the commit, which may move or replace the very file it was
    // reading.
    in.close();
    if (!out.commit(settings.removeVars ? "" : backup)) error("Error writing file", target);
}

} // namespace

void renumberPass(const RunFiles& files) {
    Replacement toc;
    if (!files.tocFile.empty() &&
        !toc.create(files.tocFile, tx_lineEnd(files.documents.front()), files.tocFile, TEMPORARY))
        error("Can't open file", files.tocFile);
    // Pass 1 has moved the counters on. Both tables go back to their start so that pass 2 arrives
    // at the same numbers pass 1 recorded for the labels.
    counters.resetAll();
    oldCounters.resetAll();
    startPass();
    TextOutput* tocText = files.tocFile.empty() ? nullptr : &toc.text();
    // Tells the document pass that the opening of the table is still to be written; whoever writes
    // it sets this to null. It points into the local toc, so it must be null again before this
    // function returns.
    tocPending = tocText;
    for (std::size_t i = 0; i < files.documents.size(); ++i)
        renumberDocument(i, files, tocText);
    // Still pending here when no document had a block: the closing then
    // writes the opening first.
    if (tocText) {
        if (build().tocClose) build().tocClose(*tocText);
        tocPending = nullptr;
        if (!toc.commit()) error("Error writing file", files.tocFile);
    }
}

int runNumberer(int argc, const char* const* argv) {
    // Both handlers come before the first real work, so that running out of memory is reported
    // from the start of the run.
    std::set_new_handler(memoryExhausted);
    pl_setOutOfMemoryHandler(libraryOutOfMemory);
    runClear();
    printBanner();
    RunFiles files = prepareRun(argc, argv);
    readRunInputs(files);
    if (!build().documentPass)
        error("Document processing is not available in", build().programName);
    collectPass(files);
    writeReferenceFile(files);
    renumberPass(files);
    reportUnresolved();
    std::printf("Renumbering complete.\n");
    return 0;
}

} // namespace tallix
