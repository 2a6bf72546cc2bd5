// zarn-check's pictures of a grammar: --railroad=OUT writes every rule's syntax diagram into one
// SVG or HTML file, --states prints the parser's states (text or JSON) from the generator's
// listing, made in a private folder as every check is.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "CheckerOptions.h"
#include "SourceBytes.h"

struct TPictureContext {
  QString GeneratorDir;
  // Reads a source as zarn-check reads every file (its text and how it was decoded); false
  // with Why when it cannot be read.
  std::function<bool(const std::string& File, std::string& Text, TTextEncoding& Encoding,
                     std::string& Why)>
      Read;
};

// Whether the command line asks for a picture (then RunPictures does the work).
bool WantsPictures(const TCheckerOptions& Options);
// Does what the options ask; returns the exit status (0 done, 1 a grammar with errors, 2 a
// file that could not be read or written, a listing that could not be read, a wrong request).
int RunPictures(const TCheckerOptions& Options, const TPictureContext& Context);
