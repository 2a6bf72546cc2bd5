// What the Free Pascal compiler prints, turned into messages:
// "file(line,col) Error: ...", "Warning:", "Note:", "Hint:", "Fatal:".
#pragma once

#include <string_view>

#include "Messages.h"

// Fatal and Error are errors, Warning a warning, Note and Hint notes; File is the file named
// on the line, as fpc printed it. Lines that are no message are skipped. A message without a
// place ("Fatal: Compilation aborted") has Line 0, one with a line only ("f.pas(9) Fatal: ...")
// Column 0. The summaries are messages of no place (no file, Line 0), though the compiler names
// the module's last line on "There were 2 errors compiling module, stopping". The code is the
// message number fpc prints with -vq ("Error: (4001) ..."), else the kind ("Error").
TMessageList ParseFpcOutput(std::string_view Output);
