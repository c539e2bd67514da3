// kestrel-check on the evidence of a contest run:
//
//   kestrel-check INSTANCE_DIR EVIDENCE   (or model.pnml in that folder)
//
// The evidence names its examination; the net is the folder's model.pnml
// and the questions those of the examination's file there. Every answered
// question's evidence is checked (contest_check.h).
#pragma once

#include <functional>
#include <string>

// Whether the model argument names a contest instance (a folder, or a
// .pnml file).
bool is_contest_model(const std::string& model);

// Exit status: 0 every answer's evidence holds, 2 one does not, 1 a file
// cannot be read.
int check_contest_main(const char* program, const std::string& model, const std::string& evidence,
                       const std::function<bool()>& stop);
