// Log channels and message prefixes shared by every part of kestrel.
//
// Each channel writes into standard output's stream buffer, so its text
// interleaves with direct writes to std::cout in program order. A channel is
// switched off by detaching its buffer (`silence`); writes to a silenced
// channel are no-ops, and formatters test `has_buffer` to skip their work.
// Multi-line output from concurrent threads is serialised by
// `shared_cout_mutex`; it is the only lock besides the hand-over list's and
// the kept-shared-state cache's.
#pragma once

#include <boost/thread/mutex.hpp>
#include <ostream>
#include <string>

extern std::ostream statsout; // problem summary and statistics blocks (--stats)
extern std::ostream fwinfo;   // forward search notes (--fw-info)
extern std::ostream preinf;   // predecessor computation notes (--pre-info)
extern std::ostream bout;     // backward search notes (--bw-info)
extern std::ostream dout;     // orchestration notes, always on

extern boost::mutex shared_cout_mutex;

// Detaches the channel's buffer: every later write to it does nothing.
void silence(std::ostream& channel);
inline bool has_buffer(const std::ostream& os) { return os.rdbuf() != nullptr; }

std::string info(std::string msg);
std::string warning(std::string msg);
std::string fatal(std::string msg);
