// The word collection pass: reading the input documents in order, numbering
// their pages, recognising known phrases through a read-ahead queue, and
// handing every word to the run's reviewer, which puts it into the table.
#pragma once

#include <string>
#include <vector>

namespace vorlex {

class Document;
class Run;
class TokenReplay;

// Reads the run's input documents into its table, numbering pages from the
// first page setting. Index documents (".NDX") among them are read with
// their page references and take no chapter. Errors are fatal.
void cd_readFiles(Run& run);

// Collects the words of the text `doc` is scanning (a paragraph and the
// cells of its boxes, or a whole line-format document). 0 when the user quit
// in the word review, 1 at its end.
int cd_readWords(Document& doc, Run& run);
// The same for the tokens of a text without boxes, cut ahead.
int cd_readWords(TokenReplay& words, Run& run);

} // namespace vorlex
