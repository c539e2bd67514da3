/*
 * Reads a run's evidence and the instance it is about, checks the evidence block by block and
 * turns the outcome into an exit status. The order of reading is fixed: the evidence comes first
 * because the examination it names selects the question file, and the net comes before the
 * questions because their reader takes it. Reading failures arrive as exceptions and a rejected
 * block as a non-empty reason, which keeps statuses 1 and 2 apart.
 */
#include "check/contest_main.h"

#include "check/contest_check.h"
#include "mcc/mcc_property_reader.h"
#include "pnml/pnml_error.h"
#include "pnml/pnml_reader.h"
#include "spec/file_text.h"

#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

std::string folder_of(const std::string& model)
{
    // A bare "model.pnml" has no parent path; without the "." the callers, which append "/" and a
    // file name, would look in the root folder.
    const std::filesystem::path p(model);
    if (p.extension() == ".pnml")
        return p.has_parent_path() ? p.parent_path().string() : ".";
    return model;
}

std::string model_path(const std::string& model)
{
    return std::filesystem::path(model).extension() == ".pnml" ? model : model + "/model.pnml";
}

} // namespace

contest_instance_t read_contest_instance(const std::string& model, const contest_witness_t& w,
                                         const std::function<bool()>& stop)
{
    contest_instance_t in;
    const std::optional<mcc_examination_t> e = mcc_examination_named(w.examination);
    if (!e)
        throw std::runtime_error("the evidence names no examination this checker knows: " + w.examination);
    in.examination = *e;
    in.net = read_pnml_file(model_path(model), stop);
    const std::string_view file = mcc_examination_file(*e);
    if (file.empty())
        return in;
    mcc_read_options_t options;
    options.stop = stop;
    mcc_property_set_t set = mcc_read_property_file(folder_of(model) + "/" + std::string(file), in.net, options);
    // An error ends the reading only when it left no question at all; otherwise the questions that
    // were read are kept and the error text is dropped.
    if (!set.ok() && set.questions.empty())
        throw std::runtime_error(set.error);
    in.questions = std::move(set.questions);
    return in;
}

std::string contest_model_path(const std::string& model)
{
    return model_path(model);
}

std::string contest_question_path(const std::string& model, mcc_examination_t e)
{
    const std::string_view file = mcc_examination_file(e);
    return file.empty() ? std::string() : folder_of(model) + "/" + std::string(file);
}

bool is_contest_model(const std::string& model)
{
    // A .pnml path counts by its extension alone, whether or not it exists, while a folder must
    // exist.
    return std::filesystem::path(model).extension() == ".pnml" || std::filesystem::is_directory(model);
}

int check_contest_main(const char* program, const std::string& model, const std::string& evidence,
                       const std::function<bool()>& stop)
{
    contest_witness_t w;
    contest_instance_t in;
    try {
        std::string text;
        // "-" is read through /dev/stdin, while the error message below still names the argument
        // as it was given.
        const std::string path = evidence == "-" ? "/dev/stdin" : evidence;
        if (const std::string reason = read_text_file(path, text, stop); !reason.empty())
            throw std::runtime_error(unreadable_file_message(evidence, reason));
        std::istringstream lines(text);
        w = read_contest_witness(lines);
        in = read_contest_instance(model, w, stop);
    } catch (const pnml_error& e) {
        std::cerr << program << ": " << e.what() << std::endl;
        return 1;
    } catch (const std::runtime_error& e) {
        std::cerr << program << ": " << e.what() << std::endl;
        return 1;
    }
    for (const contest_block_t& b : w.blocks)
        if (const std::string why = check_contest_block(in, b); !why.empty()) {
            std::cout << "evidence rejected: " << b.question << " " << b.answer << " (evidence line " << b.line
                      << "): " << why << std::endl;
            return 2;
        }
    std::cout << "evidence confirmed: " << w.blocks.size() << " answer(s) of " << w.examination << std::endl;
    return 0;
}
