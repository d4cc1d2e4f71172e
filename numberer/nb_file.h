// File access of the numberer: whole text files, kinds of names.
#pragma once

#include <string>

// Reads a file in text mode (a carriage return before a line feed is
// dropped, Ctrl-Z ends the text). False when it cannot be opened or is not
// a file.
bool readTextFile(const std::string& name, std::string& text);

// True if the name stands for a directory.
bool isDirectory(const std::string& name);
