/*
 * Defines the run-wide settings with the values they hold until the run's own settings are
 * applied.
 */
#include "run/settings.h"

int kfw = -1;
int fw_weight = 0;
int bw_weight = 0;
graph_type_t graph_type = none;
std::atomic<unsigned> max_fw_width(0);
unsigned fw_threshold = 0;
bool print_hash_info = false;
bool defer = false;
bool writetrace = false;
bool readtrace = false;
std::uint64_t random_seed = 1;
bool run_consistency_checks = false;
