/*
 * Prints the counters of the running search as a table with one row per interval, and the bucket
 * sizes of a state set as labelled lines. The reporter writes the header once, then takes the
 * shared output mutex for each row, and looks at the engines' done flags both before and after it
 * sleeps.
 */
#include "run/progress.h"

#include "core/types.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/limits.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <stdexcept>
#include <unistd.h>

std::string stats_label(const std::string& text)
{
    std::string s = text;
    // Longer text is kept whole, which moves its colon to the right.
    if (s.size() < 32)
        s.resize(32, ' ');
    return s + ": ";
}

namespace {

struct column_t {
    const char* header; // padded with underscores to the column width
    int width;
};

// The order must match `values` in `write_row`: the assertion there compares the number of
// entries, not their meaning.
const column_t columns[] = {
    {"BCDep", 5},   {"BCWid", 5},   {"BDept", 5},   {"BWidt", 5},   {"BItrs__", 7}, {"BPrun__", 7},
    {"BCycF", 5},   {"BCycB", 5},   {"BNode__", 7}, {"osz____", 7}, {"dsz____", 7}, {"wdsz___", 7},
    {"WNode__", 7}, {"GNode__", 7}, {"LMin___", 7}, {"GMin___", 7}, {"FDept", 5},   {"FWidt", 5},
    {"FItrs__", 7}, {"FAccs__", 7}, {"FNode__", 7}, {"FWNod__", 7}, {"MemMB__", 7},
};

std::uint64_t memory_mb()
{
    // Pages times page size gives bytes, and the shift by 20 turns them into MiB, rounded down:
    // 2560 pages of 4096 bytes give 10.
    return (memReadStat() * static_cast<std::uint64_t>(getpagesize())) >> 20;
}

void write_row(std::ostream& os)
{
    // The counters are read one after another while the engines may still run, so a row need not
    // show a single moment.
    const std::uint64_t values[] = {
        ctr_bw_curdepth, ctr_bw_curwidth, ctr_bw_maxdepth, ctr_bw_maxwidth, witeration,
        piteration,      fpcycles,        bpcycles,        std::uint32_t(msz + nsz), osz,
        dsz,             wdsz,            wsz,             gsz,             ctr_locally_minimal,
        ctr_globally_minimal, ctr_fw_maxdepth, ctr_fw_maxwidth, f_its,     accelerations,
        fw_qsz,          fw_wsz,          memory_mb(),
    };
    static_assert(std::size(values) == std::size(columns));
    // The width is a minimum: a value with more digits is printed in full and shifts the rest of
    // its row.
    for (std::size_t i = 0; i < std::size(columns); ++i)
        os << std::right << std::setw(columns[i].width) << values[i] << ",";
    os << std::endl;
}

} // namespace

void print_bw_stats(unsigned interval, std::string target)
{
    if (interval == 0)
        return;
    // A stream of its own on the buffer of std::cout, so that the alignment set in `write_row`
    // does not change the format state of std::cout.
    std::ostream console(std::cout.rdbuf());
    std::ofstream file;
    if (target != "stdout") {
        file.open(target, std::ios::out | std::ios::trunc);
        if (!file)
            throw std::runtime_error("cannot write to file " + target);
    }
    std::ostream& os = target != "stdout" ? static_cast<std::ostream&>(file) : console;

    for (const column_t& c : columns)
        os << c.header << ",";
    os << std::endl;

    // At least one row, also when the search ended before this thread ran.
    do {
        {
            boost::mutex::scoped_lock lock(shared_cout_mutex);
            write_row(os);
        }
        // Checked before the sleep too, so that a finished search does not hold this thread for
        // another interval.
        if (shared_bw_done || shared_fw_done)
            break;
        boost::this_thread::sleep(boost::posix_time::microsec_clock::universal_time() +
                                  boost::posix_time::milliseconds(interval));
    } while (!shared_bw_done && !shared_fw_done);
}

void print_hash_stats(std::ostream& os, const ostate_set_t& set)
{
    std::map<std::size_t, std::size_t> sizes;
    // The sizes are entered beforehand, so that one without buckets still prints its line with 0.
    for (std::size_t k = 0; k <= 9; ++k)
        sizes[k] = 0;
    std::size_t largest = 0;
    for (std::size_t b = 0; b < set.bucket_count(); ++b) {
        const std::size_t k = set.bucket_size(b);
        largest = std::max(largest, k);
        ++sizes[std::min<std::size_t>(k, 9)];
    }
    os << stats_label("Maximum bucket size") << largest << std::endl;
    os << stats_label("Hash load factor")
             << static_cast<float>(set.size()) / static_cast<float>(set.bucket_count()) << std::endl;
    os << stats_label("Max collisions") << largest << std::endl;
    for (const auto& [k, count] : sizes) {
        if (k < 9)
            os << stats_label("Buckets of size " + std::to_string(k)) << count << std::endl;
        else
            os << stats_label("Buckets of size >" + std::to_string(k)) << count << std::endl;
    }
}
