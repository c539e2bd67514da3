// kestrel-check on the evidence of a contest run:
//
//   kestrel-check INSTANCE_DIR EVIDENCE   (or model.pnml in that folder)
//
// The evidence names its examination; the net is the folder's model.pnml
// and the questions those of the examination's file there. Every answered
// question's evidence is checked (contest_check.h).
#pragma once

#include "check/contest_check.h"

#include <functional>
#include <string>

// Whether the model argument names a contest instance (a folder, or a
// .pnml file).
bool is_contest_model(const std::string& model);

// The model.pnml of an instance given as its folder or as that file, and
// the examination's question file beside it (empty for OneSafe and
// QuasiLiveness, which have none).
std::string contest_model_path(const std::string& model);
std::string contest_question_path(const std::string& model, mcc_examination_t e);

// The instance the evidence is about: the net and the questions of the
// examination it names; throws std::runtime_error (pnml_error among them)
// when it cannot be read.
contest_instance_t read_contest_instance(const std::string& model, const contest_witness_t& w,
                                         const std::function<bool()>& stop);

// Exit status: 0 every answer's evidence holds, 2 one does not, 1 a file
// cannot be read.
int check_contest_main(const char* program, const std::string& model, const std::string& evidence,
                       const std::function<bool()>& stop);
