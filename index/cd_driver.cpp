#include "index/cd_driver.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <set>

#include "index/cd_build.h"
#include "index/cd_collect.h"
#include "index/cd_dict.h"
#include "index/cd_run.h"
#include "index/cd_write.h"
#include "index/if_checks.h"
#include "index/if_review.h"
#include "index/if_screens.h"
#include "index/ms_messages.h"
#include "index/rd_ahead.h"
#include "platform/pl_files.h"
#include "platform/pl_memory.h"
#include "platform/pl_replace.h"
#include "platform/pl_signals.h"
#include "screen/dr_collate.h"
#include "screen/dr_sysdir.h"
#include "screen/fi_names.h"
#include "screen/ft_fonts.h"

namespace vorlex {

namespace {

void (*fatalIndexWriter)() = nullptr;

// The run of this process: the fatal path writes its index. Never
// destroyed: the end of the process returns its memory at once, where
// freeing the page references of a large index one by one took a sixth of
// the run.
Run* processRun = nullptr;

// Whether the run's index has begun to be written: a fault while it is
// written ends the run without starting it again.
bool indexBegun = false;

// Whether a fault now would leave the previous index read in part: an
// index written from such a table would replace it by what was read of it,
// and with an index named like its own backup nothing else would keep it.
bool readingPreviousIndex = false;

// Writes the index from the word table as it stands, with the words the
// review still holds, once.
bool writeIndex() {
    if (indexBegun || !processRun || readingPreviousIndex) return false;
    processRun->reviewer->keep(*processRun);
    indexBegun = true;
    return cd_write(*processRun, processRun->settings.indexFile);
}

// The end of both fatal paths, after their report: nothing half written
// stays, the index is written from the words collected so far, exit code 1.
[[noreturn]] void endRun() {
    rd_stopReadingAhead();
    pl_abandonReplacements();
    if (fatalIndexWriter) fatalIndexWriter();
    fflush(stdout);
    std::exit(1);
}

// The format libraries' report of memory running out, after the screen is
// closed so that it can be read.
void memoryExhausted(const char* report) {
    if_term();
    dr_sysdir(0);
    if (processRun)
        processRun->reporter.text(report);
    else
        std::fputs(report, stdout);
    endRun();
}

// Memory that a throwing allocation could not get ends the run through the
// fatal path; anything else thrown and never caught is a fault of ours,
// which still leaves no temporary file behind.
void uncaught() {
    std::exception_ptr thrown = std::current_exception();
    try {
        if (thrown) std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        error("operator new", ms_memoryError, nullptr);
    } catch (...) {
    }
    pl_abandonReplacements();
    std::abort();
}

void installFatalPath() {
    indexBegun = false;
    readingPreviousIndex = false;
    cd_setFatalIndexWriter([] { writeIndex(); });
    pl_setOutOfMemoryHandler(memoryExhausted);
    std::set_terminate(uncaught);
}

// A signal that ends an interactive run (termination, hang-up) keeps the
// words read so far: the screen closes and the index is written before the
// signal ends the program.
void endInterruptedRun(int) {
    if_term();
    dr_sysdir(0);
    writeIndex();
    std::fflush(stdout);
}

constexpr const char* DOCUMENT_EXTENSION = ".QMK";
constexpr const char* INDEX_EXTENSION = ".NDX";

bool isOptionArgument(const std::string& arg) {
    if (arg.empty()) return false;
    if (arg[0] == '-') return true;
    return arg[0] == '/' && !fi_isPathArgument(arg, DOCUMENT_EXTENSION);
}

// Takes the value of option letter `letter` into the settings.
void setValue(char letter, const std::string& value, RunSettings& settings) {
    switch (letter) {
    case 'b': // an empty value: no dictionary at all
        settings.boringFile = value.empty() ? "" : fi_formName(value, INDEX_EXTENSION);
        break;
    case 'i':
        settings.indexFile = fi_formName(value, INDEX_EXTENSION);
        break;
    case 'p':
        settings.firstPage = value;
        break;
    case 'r':
        settings.rightMargin = cd_leadingInt(value);
        break;
    case 'c':
        settings.pageColumn = cd_leadingInt(value);
        break;
    }
}

// The option letters of args[i]; a value taken from the next argument moves i
// on. Returns false for the usage text.
bool takeOptions(const std::vector<std::string>& args, size_t& i, RunSettings& settings) {
    const std::string& arg = args[i];
    for (size_t j = 1; j < arg.size(); ++j) {
        char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[j])));
        switch (letter) {
        case 'a':
            settings.automatic = true;
            break;
        case 'f':
            settings.flipPhrases = true;
            break;
        case 'b':
        case 'i':
        case 'p':
        case 'r':
        case 'c':
            if (j + 1 < arg.size()) {
                setValue(letter, arg.substr(j + 1), settings);
            } else {
                if (i + 1 >= args.size()) return false;
                setValue(letter, args[++i], settings);
            }
            return true;
        default:
            return false;
        }
    }
    return true;
}

// Where the word processor's own files are, as this build finds them.
void locateSystemDirectory() {
    const IndexBuild& b = build();
    if (b.sysdirSource == SysdirSource::Marker) {
        std::string dir;
        dr_findSysdir(pl_selfExe(), b.sysdirMarker, dir);
        dr_useSysdir(dir);
    } else {
        dr_useSysdirVariable(b.sysdirVariable);
    }
}

} // namespace

ArgsStatus cd_parseArgs(const std::vector<std::string>& args, RunSettings& settings) {
    settings.boringFile = fi_formName("BORING.NDX", "");
    for (size_t i = 0; i < args.size(); ++i) {
        if (isOptionArgument(args[i])) {
            if (!takeOptions(args, i, settings)) return ArgsStatus::Usage;
            continue;
        }
        if (settings.inputFiles.size() >= MAXINPUTFILES) return ArgsStatus::Usage;
        settings.inputFiles.push_back(fi_formName(args[i], DOCUMENT_EXTENSION));
    }
    if (!settings.inputFiles.empty() && settings.indexFile.empty())
        settings.indexFile = fi_formName(INDEX_EXTENSION, settings.inputFiles[0]);
    return ArgsStatus::Ok;
}

bool cd_checkSettings(RunSettings& settings, CheckFailure& failure) {
    for (std::string& name : settings.inputFiles) {
        if (!infilecheck(name)) {
            failure = {ms_openError, name};
            return false;
        }
    }
    if (!outfilecheck(settings.indexFile)) {
        failure = {ms_openError, settings.indexFile};
        return false;
    }
    if (!borfilecheck(settings.boringFile)) {
        failure = {ms_openError, settings.boringFile};
        return false;
    }
    if (!pagenumcheck(settings.firstPage)) {
        failure = {ms_pageNumber, settings.firstPage};
        return false;
    }
    return cd_checkDistinct(settings, failure);
}

bool cd_checkDistinct(const RunSettings& settings, CheckFailure& failure) {
    std::set<std::string> read;
    for (const std::string& name : settings.inputFiles)
        read.insert(pl_fileIdentity(name));
    if (!settings.boringFile.empty()) read.insert(pl_fileIdentity(settings.boringFile));
    const std::string backup = cd_backupName(settings.indexFile);
    for (const std::string* written : {&settings.indexFile, &backup}) {
        if (read.count(pl_fileIdentity(*written))) {
            failure = {ms_usedTwice, *written};
            return false;
        }
    }
    return true;
}

int16_t cd_leadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint16_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    if (negative) value = static_cast<uint16_t>(-value);
    return static_cast<int16_t>(value);
}

LineEnd cd_indexLineEnd(const RunSettings& settings) {
    return settings.inputFiles.empty() ? LineEnd::LF : tx_lineEnd(settings.inputFiles[0]);
}

void getargs(RunSettings& settings, int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (cd_parseArgs(args, settings) == ArgsStatus::Usage) usage();
    if (!settings.automatic) return; // the file dialog checks the names
    CheckFailure failure;
    if (!cd_checkSettings(settings, failure))
        error("getargs", failure.message, failure.argument.c_str());
}

void usage() {
    fputs(ms_usage, stdout);
    fflush(stdout);
    std::exit(1);
}

void cd_report(const char* where, const char* message, const char* argument) {
    if (processRun) {
        processRun->reporter.report(where, message, argument);
    } else {
        Reporter console;
        console.report(where, message, argument);
    }
}

void cd_setFatalIndexWriter(void (*writeIndex)()) {
    fatalIndexWriter = writeIndex;
}

void error(const char* where, const char* message, const char* argument) {
    if_term();
    dr_sysdir(0);
    cd_report(where, message, argument);
    endRun();
}

namespace {

int runOnce(int argc, char** argv) {
    installFatalPath();
    // Every document's input blocks, chunks and read-ahead thread are freed
    // and taken again for the next one.
    pl_keepFreedMemory();
    delete processRun; // a run before this one in the same process
    processRun = nullptr;
    processRun = new Run;
    Run& run = *processRun;
    RunSettings& settings = run.settings;
    getargs(settings, argc, argv);
    run.reporter.progress = settings.automatic;
    locateSystemDirectory();
    dr_sort("VORLEX.SOR");
    if (!settings.automatic) {
        if_startup();
        if_init();
        int count = if_getfiles(settings.inputFiles, MAXINPUTFILES, settings.indexFile,
                                settings.boringFile, settings.firstPage);
        if (count == 0) {
            if_term();
            return 0;
        }
        CheckFailure failure;
        if (!cd_checkDistinct(settings, failure))
            error("if_getfiles", failure.message, failure.argument.c_str());
    }
    if (settings.inputFiles.empty()) return 0;
    settings.indexLineEnd = cd_indexLineEnd(settings);
    squiggle[1] = symbolFont;
    if (!settings.automatic) {
        if_beginReview(run);
        pl_setInterruptAction(endInterruptedRun);
    }
    cd_readDict(run, settings.boringFile, DICT_BORING);
    readingPreviousIndex = true;
    cd_readDict(run, settings.indexFile, DICT_PREVIOUS);
    readingPreviousIndex = false;
    cd_readFiles(run);
    if_term();
    bool written = writeIndex();
    run.reporter.flush();
    return written ? 0 : 1;
}

} // namespace

int cd_main(int argc, char** argv) {
    int code = runOnce(argc, argv);
    // The run is over: a fault after it (in a test that goes on in the
    // same process) has no index of it to write.
    indexBegun = true;
    return code;
}

} // namespace vorlex
